#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class BaseDataSequenceWidget;
class ExportJob;
class Experiment;
class QFont;
class QFontMetricsF;
class QPaintDevice;
class QPainter;
class QWidget;

// The one-page A2 portrait report of the record open on the records page: a
// header with the record's file name and the subject's name and comment
// (where it has either), then every HRV
// panel painting itself into its own region of the page
// (BaseDataSequenceWidget::renderForReport).
//
// The save dialog goes through RecordsDialogs, warnings through the
// application's message boxes, and the written file is handed to the desktop
// (QDesktopServices). The report never writes over the record's own files.
// GUI thread; the file is written on a worker.
class RecordReportPdf
{
    Q_DECLARE_TR_FUNCTIONS(RecordReportPdf)
public:
    RecordReportPdf() = delete;

    // The header's rectangle in device units: the band at the report margin
    // above the intervallogram's plot, as wide as the page is in millimetres
    // less two margins.
    static QRect headerRect();
    // The report page's size in device units: A2 portrait at the printer's
    // own resolution for PDF output.
    static QSize pageSize();
    // "<record without .edf/.bdf>.pdf".
    static QString proposedName(const QString &recordPath);

    // A line of the header where it is drawn; subject: a line of the
    // subject's name and comment (grey), else of the file name.
    struct HeaderLine
    {
        QRectF rect;
        QString text;
        bool subject = false;
    };
    // The header laid out in the header's font on the device, every line
    // inside headerRect(), the band above the intervallogram's plot: the
    // file name at the top left (wrapped only where it is wider than the
    // header; a name longer than the band's lines keeps its beginning and
    // its end), the subject right-aligned in the room the name leaves on
    // each line (where that room holds a few words); a name that leaves no
    // such room gives up its last line (cut in its middle) to the subject,
    // so the header always names both. The subject's name and
    // each line of its comment start a line of their own while lines
    // remain, the comment taking the lines its name leaves; the rest share
    // the last line (shareLine), so each is named. Text that does not fit ends with an ellipsis after its
    // last whole word.
    static QList<HeaderLine> headerLines(const QFont &font, QPaintDevice *device, const QString &fileName,
                                         const QString &subject);

    // The words of text in lines of the given widths, as many as they
    // take; where they do not all fit, the last line ends with an ellipsis
    // after its last whole word (inside a word only where one word alone is
    // wider than its line).
    static QStringList fitWords(const QString &text, const QList<qreal> &widths, const QFontMetricsF &metrics);
    // The texts on one line of that width, separated by ", ": whole where
    // they fit, else each given an equal share (a text narrower than its
    // share leaves the rest to the others) and cut as fitWords cuts.
    static QString shareLine(const QStringList &texts, qreal width, const QFontMetricsF &metrics);

    // Paints the report onto the painter's device, which the panels take as
    // the page: the header, then the panels that are not hidden, in the
    // order given. experiment may be null (no subject text).
    static void paint(QPainter *painter, const QString &recordPath, const Experiment *experiment,
                      const QList<BaseDataSequenceWidget *> &panels);
    // The report as a one-page A2 PDF, made in memory; empty when the PDF
    // could not be made.
    static QByteArray render(const QString &recordPath, const Experiment *experiment,
                             const QList<BaseDataSequenceWidget *> &panels);

    // Asks for the file, draws the report of the open record here (the
    // panels paint themselves, in some tens of milliseconds) and writes it
    // on a worker, then opens it; a failure is named with the reason. The
    // job, a child of parent, or null when nothing was started: no record,
    // no file chosen, a file of the record chosen, or a record without
    // signal channels (refused with a warning before any file is asked for).
    static ExportJob *exportReportPdf(const QString &currentFile, const Experiment *experiment,
                                      const QList<BaseDataSequenceWidget *> &panels, QWidget *parent = nullptr);
};
