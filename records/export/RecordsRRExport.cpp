#include "RecordsRRExport.h"

#include "AppHelper.h"
#include "BaseItem.h"
#include "ConnectionHelper.h"
#include "DravisoneSettings.h"
#include "EDFDataProvider.h"
#include "Experiment.h"
#include "ExportJob.h"
#include "ExportNotice.h"
#include "KavrolinthCommon.h"
#include "OverallTable.h"
#include "RRExport.h"
#include "RecordAnalysisOpening.h"
#include "RecordExportNames.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "SegmentExport.h"
#include "SegmentItem.h"
#include "XLSXHelper.h"
#include "XlsxDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

bool sameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString quotedPath(const QString &path)
{
    return QStringLiteral(":\n\"") + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

// The entry of the analysis's segment list that the item stands for: its
// index, unless the segment there has another name (the list changed since
// the row was made) and one of that name exists.
int segmentIndexIn(const Experiment &analysis, const RecordsRRExport::Item &item)
{
    const QList<Segment> &segments = analysis.segments;
    if (item.segmentName.isEmpty())
        return item.index;
    if (item.index >= 0 && item.index < segments.size() && segments.at(item.index).name == item.segmentName)
        return item.index;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (segments.at(i).name == item.segmentName)
            return int(i);
    }
    return item.index;
}

struct Written
{
    bool ok = false;
    bool stopped = false;
    QString error;
};

// What an export's file is made of, copied on the GUI thread, for the
// worker: the segments' tables, the overall part (its sheet already in the
// workbook, or its CSV block) and the definitions.
struct Contents
{
    bool csv = false;
    // Several segments: the overall part first, the definitions after it.
    bool several = false;
    KavrolinthCommon::ExportListNameFormat listNameFormat = KavrolinthCommon::ExportList_Filename;
    QList<SpectrumBand> bands;
    // The open analysis's indicators, which the definitions name; none
    // without an open analysis.
    std::optional<QList<CalcResult>> indicators;
    QString overall;
    // The rows of the overall sheet + 1, -1 without one.
    int overallRows = -1;
    std::shared_ptr<XlsxDocument> doc;
    QList<SegmentExport> segments;

    // Makes the file and writes it beside chosen, then puts it in place;
    // told each segment, then the saving (done = all), and stopped there
    // without a file left. On the worker.
    Written write(const QString &chosen, const ExportJob::Step &step) const
    {
        Written written;
        const QString s = RRExport::separator();
        const QString e = RRExport::lineEnd();
        const qint64 total = segments.size();
        QString text;
        if (several) {
            if (csv) {
                text += overall;
                RRExport::appendDefinitionsCsv(text, bands, indicators);
            } else if (overallRows >= 0) {
                RRExport::writeBandRangesXlsx(doc.get(), bands, overallRows, 1);
            }
        }
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (!step(i, total)) {
                written.stopped = true;
                return written;
            }
            if (csv) {
                text += segments.at(i).toCsvTable(s, e) + e;
                if (!several)
                    RRExport::appendDefinitionsCsv(text, bands, indicators);
            } else {
                segments.at(i).toXlsx(doc.get(), listNameFormat);
                RRExport::writeBandRangesXlsx(doc.get(), bands, 32, 4);
            }
        }
        if (!step(total, total)) {
            written.stopped = true;
            return written;
        }
        // 9-10. Written beside its place and put there complete
        // (FileUtilities::replaceFile).
        if (csv) {
            written.ok = RRExport::writeCsvFile(chosen, text, &written.error);
        } else {
            RRExport::addDefinitionsSheet(doc.get(), RecordsRRExport::tr("Definitions"), bands, indicators);
            const QStringList sheets = doc->sheetNames();
            if (!sheets.isEmpty())
                doc->selectSheet(sheets.first());
            written.ok = doc->saveAs(chosen);
            if (!written.ok)
                written.error = doc->errorString();
        }
        return written;
    }
};

// One RR export once its file is chosen. The records are read on workers
// (RecordAnalysisOpening, one after another: a day-long record takes a
// second or more, and seconds more when its peaks are to be found), and the
// page's open analysis and overall table are waited for while the window
// goes on; then each segment's tables are copied from its analysis in a
// moment (SegmentExport), and the file is made and written on a worker:
// a day's workbook takes a second. The job's window tells which record is
// read or which segment is written, and its Cancel, or the end of the page,
// ends the export with no file of its own left.
//
// A child of its job, on the GUI thread.
class ExportRun : public QObject
{
public:
    struct Plan
    {
        QList<RecordsRRExport::Item> items;
        QString chosen;
        bool csv = false;
        KavrolinthCommon::ExportListNameFormat listNameFormat = KavrolinthCommon::ExportList_Filename;
        QPointer<Experiment> open;
        QPointer<OverallTable> overall;
    };

    ExportRun(ExportJob *job, Plan plan) : QObject(job), m_job(job), m_plan(std::move(plan))
    {
        connect(job, &ExportJob::cancelRequested, this, [this] {
            m_opening.reset();
            m_waits.clear();
            m_job->finishEarly();
        });
        for (const RecordsRRExport::Item &item : std::as_const(m_plan.items)) {
            if (QFileInfo::exists(item.recordPath) && !m_records.contains(keyOf(item.recordPath)))
                m_records.append(keyOf(item.recordPath));
        }
    }

    // On with what is to be done next; once everything is read, the file.
    void next()
    {
        m_waits.clear();
        if (m_job->cancelled())
            return;
        if (!readNextRecord() && !waitForOverallTable())
            write();
    }

    QString progressText(qint64 done, qint64 total) const
    {
        if (!m_reading.isEmpty())
            return m_detecting >= 0 ? RecordsRRExport::tr("Reading %1: peaks %2 %").arg(m_reading).arg(m_detecting)
                                    : RecordsRRExport::tr("Reading %1").arg(m_reading);
        if (m_writing && done >= total)
            return RecordsRRExport::tr("Saving");
        if (m_writing)
            return RecordsRRExport::tr("Segment %1 of %2").arg(done + 1).arg(total);
        return QString();
    }

private:
    struct Read
    {
        std::unique_ptr<Experiment> analysis;
        QString reason;
    };

    static QString keyOf(const QString &recordPath) { return QFileInfo(recordPath).absoluteFilePath(); }

    bool isOpen(const QString &key) const
    {
        return m_plan.open && sameFile(m_plan.open->recordPath(), key);
    }

    // Starts or waits for the reading of the next record not read yet; false
    // when all are.
    bool readNextRecord()
    {
        for (qsizetype i = 0; i < m_records.size(); ++i) {
            const QString &key = m_records.at(i);
            if (m_read.find(key) != m_read.end())
                continue;
            if (isOpen(key)) {
                if (m_plan.open->isReady())
                    continue;
                // The page's analysis finds its peaks; the page may also let it go.
                m_job->tell(i, m_records.size());
                m_reading = QFileInfo(key).fileName();
                m_waits << connect(m_plan.open, &Experiment::ready, this, &ExportRun::next);
                m_waits << connect(m_plan.open, &QObject::destroyed, this, &ExportRun::next);
                return true;
            }
            m_job->tell(i, m_records.size());
            m_reading = QFileInfo(key).fileName();
            m_detecting = -1;
            m_opening = std::make_unique<RecordAnalysisOpening>(key);
            m_waits << connect(m_opening.get(), &RecordAnalysisOpening::detectionProgress, this,
                               [this](int percent) { m_detecting = percent; });
            if (m_opening->isFinished()) {
                takeOpened();
                continue;
            }
            m_waits << connect(m_opening.get(), &RecordAnalysisOpening::finished, this, [this] {
                takeOpened();
                next();
            });
            return true;
        }
        m_reading.clear();
        return false;
    }

    void takeOpened()
    {
        Read read;
        read.reason = m_opening->errorText();
        read.analysis = m_opening->takeAnalysis();
        m_read.emplace(keyOf(m_opening->recordPath()), std::move(read));
        // It may be telling its end right now.
        m_opening.release()->deleteLater();
    }

    // The overall table heads the file of several segments: the page's while
    // it is filled with them, else one of the export's own. True while it
    // is still filling.
    bool waitForOverallTable()
    {
        if (m_plan.items.size() < 2)
            return false;
        if (!m_plan.overall) {
            QList<OverallStatistics::Segment> segments;
            for (const RecordsRRExport::Item &item : std::as_const(m_plan.items))
                segments.append({QFileInfo(item.recordPath).completeBaseName(), item.segmentName, item.recordPath,
                                 item.index});
            m_ownOverall = std::make_unique<OverallTable>(nullptr);
            m_ownOverall->fill(std::move(segments));
            m_plan.overall = m_ownOverall.get();
        }
        if (!m_plan.overall->isFilling())
            return false;
        m_waits << connect(m_plan.overall, &OverallTable::filled, this, &ExportRun::next);
        m_waits << connect(m_plan.overall, &QObject::destroyed, this, &ExportRun::next);
        return true;
    }

    Experiment *analysisOf(const QString &recordPath)
    {
        const QString key = keyOf(recordPath);
        if (isOpen(key))
            return m_plan.open;
        const auto found = m_read.find(key);
        return found == m_read.end() ? nullptr : found->second.analysis.get();
    }

    // What the worker writes: each segment's tables copied from its analysis
    // (the page's open analysis shown again at the segment it shows), the
    // overall table and the definitions; then the writing.
    void write()
    {
        const QList<RecordsRRExport::Item> &given = m_plan.items;
        // 4. The band list of the first record that exists.
        Experiment *first = nullptr;
        for (const RecordsRRExport::Item &item : given) {
            if (QFileInfo::exists(item.recordPath) && (first = analysisOf(item.recordPath)))
                break;
        }
        if (!first) {
            AppHelper::warningAside(RecordsRRExport::tr("Export error") + QStringLiteral(":\n ")
                                    + RecordsRRExport::tr("No valid experiment"));
            m_job->finishEarly();
            return;
        }
        Contents contents;
        contents.bands = KavrolinthCommon::instance()->bands(first->getECGTemplate());
        if (m_plan.open)
            contents.indicators = m_plan.open->calcResults;
        contents.several = given.size() > 1;
        contents.csv = m_plan.csv;
        contents.listNameFormat = m_plan.listNameFormat;
        contents.doc = std::make_shared<XlsxDocument>();

        // 6. Several segments open with the overall table, read here from
        // the widget.
        if (contents.several && m_plan.overall) {
            const QString overallName = RecordsRRExport::tr("Overall");
            if (m_plan.csv) {
                contents.overall = overallName + RRExport::lineEnd()
                                   + XLSXHelper::tableToCSVString(m_plan.overall, true, RRExport::separator(),
                                                                  RRExport::lineEnd())
                                   + RRExport::lineEnd();
            } else {
                int rows = 0;
                XLSXHelper::tableToXLSX(contents.doc.get(), m_plan.overall, overallName, false, &rows);
                contents.doc->autosizeColumnWidth();
                contents.overallRows = rows;
            }
        }

        // 7-8. Every segment, in the export's order.
        QList<RecordsRRExport::Item> items = given;
        std::stable_sort(items.begin(), items.end(), [](const RecordsRRExport::Item &a, const RecordsRRExport::Item &b) {
            return RecordsRRExport::itemOrderLess(a, b);
        });
        const KavrolinthCommon::DimensionRR unit = KavrolinthCommon::CurrentDimensionRR;
        for (const RecordsRRExport::Item &item : std::as_const(items)) {
            if (!QFileInfo::exists(item.recordPath)) {
                AppHelper::warningAside(RecordsRRExport::tr("File does not exist") + quotedPath(item.recordPath));
                continue;
            }
            Experiment *analysis = analysisOf(item.recordPath);
            if (!analysis || !analysis->dataProvider() || !analysis->dataProvider()->isValid()) {
                const auto read = m_read.find(keyOf(item.recordPath));
                const QString reason = read == m_read.end() ? QString() : read->second.reason;
                AppHelper::warningAside(RecordsRRExport::tr("Something wrong with") + quotedPath(item.recordPath)
                                        + (reason.isEmpty() ? QString()
                                                            : QLatin1Char('\n') + RecordsRRExport::tr("Reason: %1").arg(reason)));
                continue;
            }
            const bool isOpen = analysis == m_plan.open;
            const int previousSegment = analysis->currentSegment;
            analysis->currentSegment = segmentIndexIn(*analysis, item);
            analysis->recalculate(unit);
            contents.segments.append(SegmentExport(*analysis));
            // The page shows its open record at the segment ticked there.
            if (isOpen && analysis->currentSegment != previousSegment) {
                analysis->currentSegment = previousSegment;
                analysis->recalculate(unit);
            }
        }
        // Read for the tables; let go before the writing.
        m_read.clear();
        m_ownOverall.reset();

        m_writing = true;
        m_job->start([contents = std::move(contents), chosen = m_plan.chosen](
                         const ExportJob::Step &step) { return contents.write(chosen, step); },
                     [chosen = m_plan.chosen](Written written) {
                         if (written.ok) {
                             ExportNotice::announce(chosen);
                         } else if (!written.stopped) {
                             AppHelper::warningAside(RecordsRRExport::tr("Cannot save file") + QStringLiteral(" '")
                                                     + QDir::toNativeSeparators(chosen) + QLatin1Char('\'')
                                                     + (written.error.isEmpty()
                                                            ? QString()
                                                            : QLatin1Char('\n')
                                                                  + RecordsRRExport::tr("Reason: %1").arg(written.error)));
                         }
                     });
    }

    ExportJob *m_job;
    Plan m_plan;
    // The records to read, absolute paths, in the order of the items.
    QStringList m_records;
    std::map<QString, Read> m_read;
    std::unique_ptr<RecordAnalysisOpening> m_opening;
    std::unique_ptr<OverallTable> m_ownOverall;
    ConnectionHelper m_waits;
    // What the window tells: the record being read (and its detection in
    // per cent, -1 while none runs), then the writing.
    QString m_reading;
    int m_detecting = -1;
    bool m_writing = false;
};
} // namespace

RecordsRRExport::Item RecordsRRExport::itemOf(const BaseItem *segmentItem)
{
    Item item;
    if (!segmentItem)
        return item;
    if (QTreeWidgetItem *record = segmentItem->parent()) {
        item.recordPath = RecordsTableWidget::itemPath(record);
        item.index = record->indexOfChild(const_cast<BaseItem *>(segmentItem));
    }
    // The row's index in its record's segment list, whatever order the tree shows.
    if (const auto *segment = dynamic_cast<const SegmentItem *>(segmentItem)) {
        item.segmentName = segment->segment().name;
        if (segment->parent())
            item.index = segment->indexInRecord();
    }
    return item;
}

QList<RecordsRRExport::Item> RecordsRRExport::itemsOf(const QList<BaseItem *> &segmentItems)
{
    QList<Item> items;
    items.reserve(segmentItems.size());
    for (const BaseItem *segmentItem : segmentItems) {
        if (segmentItem && segmentItem->parent())
            items.append(itemOf(segmentItem));
    }
    return items;
}

bool RecordsRRExport::itemOrderLess(const Item &a, const Item &b)
{
    return RRExport::itemOrderLess({a.recordPath, a.index}, {b.recordPath, b.index});
}

bool RecordsRRExport::itemOrderLess(const BaseItem *a, const BaseItem *b)
{
    return itemOrderLess(itemOf(a), itemOf(b));
}

QStringList RecordsRRExport::filters()
{
    return {tr("Spreadsheet") + QStringLiteral(" (*.xlsx)"), tr("CSV") + QStringLiteral(" (*.csv)")};
}

QString RecordsRRExport::preselectedFilter(const QString &storedFormat)
{
    const QStringList all = filters();
    if (!storedFormat.isEmpty()) {
        for (const QString &filter : all) {
            if (filter.contains(storedFormat, Qt::CaseSensitive))
                return filter;
        }
    }
    return all.first();
}

QString RecordsRRExport::proposedName(const QString &recordPath, const QString &filter)
{
    const bool csv = filter.endsWith(QStringLiteral("(*.csv)"));
    return RecordExportNames::replaceRecordSuffix(recordPath, QStringLiteral("-RR"))
         + (csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx"));
}

ExportJob *RecordsRRExport::exportRRIntervals(const QList<BaseItem *> &segmentItems, const Context &context)
{
    return exportRRIntervals(itemsOf(segmentItems), context);
}

ExportJob *RecordsRRExport::exportRRIntervals(const QList<Item> &givenItems, const Context &context)
{
    if (givenItems.isEmpty())
        return nullptr;
    DravisoneSettings *settings = context.settings;

    // 1-2. The file.
    const QString recordForName = context.currentFile.isEmpty() ? givenItems.first().recordPath
                                                                 : context.currentFile;
    QString selected = preselectedFilter(settings ? settings->getExportRRFormat() : QString());
    const QString chosen = RecordsDialogs::current().saveFileNameFiltered(
        tr("Save RR-intervals"), proposedName(recordForName, selected), filters().join(QStringLiteral(";;")),
        &selected);
    if (chosen.isEmpty())
        return nullptr;
    QElapsedTimer sinceChosen;
    sinceChosen.start();
    QStringList records{context.currentFile};
    for (const Item &item : givenItems)
        records.append(item.recordPath);
    if (RecordExportNames::refuseRecordFile(records, chosen))
        return nullptr;

    // 3. The format follows the name, not the filter.
    const bool csv = chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (settings)
        settings->setExportRRFormat(csv ? QStringLiteral("CSV") : QStringLiteral("XLSX"));

    ExportRun::Plan plan;
    plan.items = givenItems;
    plan.chosen = chosen;
    plan.csv = csv;
    plan.listNameFormat = settings ? settings->getExportFormatListName() : KavrolinthCommon::ExportList_Filename;
    plan.open = context.openAnalysis;
    plan.overall = context.overallTable;
    // The window asks the export what it is at, which the export, made
    // after it, tells.
    auto run = std::make_shared<QPointer<ExportRun>>();
    auto *job = new ExportJob(
        context.parent, tr("Save RR-intervals"), tr("Exporting to \"%1\"").arg(QFileInfo(chosen).fileName()),
        [run](qint64 done, qint64 total) { return *run ? (*run)->progressText(done, total) : QString(); },
        sinceChosen);
    *run = new ExportRun(job, std::move(plan));
    (*run)->next();
    return job;
}
