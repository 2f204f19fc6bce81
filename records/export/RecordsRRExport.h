#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class BaseItem;
class DravisoneSettings;
class Experiment;
class ExportJob;
class OverallTable;
class QTableWidget;
class QWidget;

// The RR-interval export of the records page: the RR intervals, indicators,
// deviation histogram and RR spectrum of every ticked segment in one file,
// an XLSX workbook (a sheet with three charts per segment) or a UTF-8 CSV
// text, started with the overall table when several segments are ticked,
// with the band limits and the definitions of bands and indicators.
//
// The save dialog goes through RecordsDialogs, warnings through the
// application's message boxes, and the written file is handed to the
// desktop (QDesktopServices). An export never writes over the files of the
// records it reads. Made on the GUI thread; a day's workbook is made and
// written on a worker.
class RecordsRRExport
{
    Q_DECLARE_TR_FUNCTIONS(RecordsRRExport)
public:
    RecordsRRExport() = delete;

    // One ticked segment: its record file, its index in the record's
    // segment list and its name (empty when unknown).
    struct Item
    {
        QString recordPath;
        int index = 0;
        QString segmentName;
    };

    // What the page lends the export.
    struct Context
    {
        // The record open on the page; the proposed name derives from it
        // (from the first item's record when it is empty).
        QString currentFile;
        // The page's open analysis, or null: its segments are exported from
        // it as they stand, and only with it the definitions name the
        // indicators.
        Experiment *openAnalysis = nullptr;
        // The page's overall table, filled with the same items; waited for
        // while it is still filling. Null: the export fills one of its own.
        OverallTable *overallTable = nullptr;
        // ExportRRFormat is read and written, ExportFormatListName read;
        // null: the first filter and sheets named by file.
        DravisoneSettings *settings = nullptr;
        // The page: the progress window stands over its window, and the
        // export ends with it. Null: a window of its own.
        QWidget *parent = nullptr;
    };

    // The item of a segment row (a child of its record's row).
    static Item itemOf(const BaseItem *segmentItem);
    static QList<Item> itemsOf(const QList<BaseItem *> &segmentItems);

    // The export's order: the record path followed by the segment index as
    // decimal text, compared case-sensitively (so index 10 of a record comes
    // before index 2).
    static bool itemOrderLess(const Item &a, const Item &b);
    static bool itemOrderLess(const BaseItem *a, const BaseItem *b);

    // "Spreadsheet (*.xlsx)" and "CSV (*.csv)", translated.
    static QStringList filters();
    // The first filter containing the stored format (case-sensitive), else
    // the first one.
    static QString preselectedFilter(const QString &storedFormat);
    // "<record without .edf/.bdf>-RR" with the suffix of the filter.
    static QString proposedName(const QString &recordPath, const QString &filter);

    // The whole export: asks for the file and refuses one of the records'
    // own files; then the records are read on workers and the file is
    // written on one behind a progress window with Cancel, and opened. The
    // job, a child of the context's parent, or null when nothing started
    // (an empty list, no file chosen, a record's file chosen).
    static ExportJob *exportRRIntervals(const QList<BaseItem *> &segmentItems, const Context &context);
    static ExportJob *exportRRIntervals(const QList<Item> &items, const Context &context);
};
