#include "RecordsRRExport.h"

#include "AppHelper.h"
#include "BaseItem.h"
#include "DravisoneSettings.h"
#include "EDFDataProvider.h"
#include "Experiment.h"
#include "ExportNotice.h"
#include "KavrolinthCommon.h"
#include "OverallTable.h"
#include "RRExport.h"
#include "RecordAnalysisOpening.h"
#include "RecordExportNames.h"
#include "RecordsDialogs.h"
#include "RecordsTableWidget.h"
#include "SegmentItem.h"
#include "XLSXHelper.h"
#include "XlsxDocument.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Work shorter than this passes without a progress window.
constexpr int kQuietMs = 300;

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

// The analyses of the records being exported: the page's open one for its
// record, else one read here (auto-save off, so nothing is written) and kept
// for the record's further segments. The record is opened and, when its
// peaks are not stored, analysed on workers while the window goes on; the
// page may close its record meanwhile, which is then read here like any
// other. A record that could not be opened gives the analysis of its
// settings file alone, with the reason.
class Analyses
{
public:
    explicit Analyses(Experiment *open) : m_open(open) {}

    Experiment *open() const { return m_open.data(); }

    Experiment *of(const QString &recordPath)
    {
        if (m_open && sameFile(m_open->recordPath(), recordPath))
            return waitUntilReady(m_open) ? m_open.data() : of(recordPath);
        const QString key = QFileInfo(recordPath).absoluteFilePath();
        auto found = m_read.find(key);
        if (found == m_read.end()) {
            RecordAnalysisOpening opening(recordPath);
            if (!opening.isFinished()) {
                // A day-long record takes a second or more to open, and
                // seconds more when its peaks are to be found.
                QProgressDialog progress(RecordsRRExport::tr("Reading %1").arg(QFileInfo(recordPath).fileName()),
                                         QString(), 0, 0);
                progress.setWindowModality(Qt::ApplicationModal);
                progress.setMinimumDuration(kQuietMs);
                QObject::connect(&opening, &RecordAnalysisOpening::detectionProgress, &progress, [&](int percent) {
                    progress.setRange(0, 100);
                    progress.setValue(percent);
                });
                QEventLoop loop;
                QObject::connect(&opening, &RecordAnalysisOpening::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
            m_reasons.insert(key, opening.errorText());
            found = m_read.emplace(key, opening.takeAnalysis()).first;
        }
        return found->second.get();
    }

    // Why the record could not be opened here; empty when it was, or when
    // it is the page's.
    QString reasonOf(const QString &recordPath) const
    {
        return m_reasons.value(QFileInfo(recordPath).absoluteFilePath());
    }

private:
    // False when the analysis went away while it was waited for.
    static bool waitUntilReady(Experiment *analysis)
    {
        const QPointer<Experiment> guard(analysis);
        if (guard && !guard->isReady()) {
            QEventLoop loop;
            QObject::connect(analysis, &Experiment::ready, &loop, &QEventLoop::quit);
            QObject::connect(analysis, &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return guard;
    }

    QPointer<Experiment> m_open;
    std::map<QString, std::unique_ptr<Experiment>> m_read;
    QHash<QString, QString> m_reasons;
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

void RecordsRRExport::exportRRIntervals(const QList<BaseItem *> &segmentItems, const Context &context)
{
    exportRRIntervals(itemsOf(segmentItems), context);
}

void RecordsRRExport::waitUntilFilled(OverallTable *table)
{
    if (!table || !table->isFilling())
        return;
    QPointer<OverallTable> guard(table);
    QEventLoop loop;
    QObject::connect(table, &OverallTable::filled, &loop, &QEventLoop::quit);
    QObject::connect(table, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (guard && guard->isFilling())
        loop.exec();
}

void RecordsRRExport::exportRRIntervals(const QList<Item> &givenItems, const Context &context)
{
    if (givenItems.isEmpty())
        return;
    DravisoneSettings *settings = context.settings;

    // 1-2. The file.
    const QString recordForName = context.currentFile.isEmpty() ? givenItems.first().recordPath
                                                                 : context.currentFile;
    QString selected = preselectedFilter(settings ? settings->getExportRRFormat() : QString());
    const QString chosen = RecordsDialogs::current().saveFileNameFiltered(
        tr("Save RR-intervals"), proposedName(recordForName, selected), filters().join(QStringLiteral(";;")),
        &selected);
    if (chosen.isEmpty())
        return;
    QStringList records{context.currentFile};
    for (const Item &item : givenItems)
        records.append(item.recordPath);
    if (RecordExportNames::refuseRecordFile(records, chosen))
        return;

    // 3. The format follows the name, not the filter.
    const bool csv = chosen.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (settings)
        settings->setExportRRFormat(csv ? QStringLiteral("CSV") : QStringLiteral("XLSX"));

    Analyses analyses(context.openAnalysis);
    const KavrolinthCommon::DimensionRR unit = KavrolinthCommon::CurrentDimensionRR;

    // 4. The band list of the first record that exists.
    QList<SpectrumBand> bands;
    bool anyRecord = false;
    for (const Item &item : givenItems) {
        if (QFileInfo::exists(item.recordPath)) {
            bands = KavrolinthCommon::instance()->bands(analyses.of(item.recordPath)->getECGTemplate());
            anyRecord = true;
            break;
        }
    }
    if (!anyRecord) {
        AppHelper::warningMessage(tr("Export error") + QStringLiteral(":\n ") + tr("No valid experiment"));
        return;
    }

    const QString s = RRExport::separator();
    const QString e = RRExport::lineEnd();
    XlsxDocument doc;
    QString text;

    // 6. Several segments open with the overall table.
    if (givenItems.size() > 1) {
        std::unique_ptr<OverallTable> own;
        // The page's table may go while it is waited for; then one of our own.
        QPointer<OverallTable> overall = context.overallTable;
        waitUntilFilled(overall);
        if (!overall) {
            QList<OverallStatistics::Segment> segments;
            for (const Item &item : givenItems)
                segments.append({QFileInfo(item.recordPath).completeBaseName(), item.segmentName,
                                 item.recordPath, item.index});
            own = std::make_unique<OverallTable>(nullptr);
            own->fill(std::move(segments));
            overall = own.get();
            waitUntilFilled(overall);
        }
        const QString overallName = tr("Overall");
        if (csv) {
            text += overallName + e + XLSXHelper::tableToCSVString(overall, true, s, e) + e;
            RRExport::appendDefinitionsCsv(text, bands, analyses.open());
        } else {
            int rows = 0;
            XLSXHelper::tableToXLSX(&doc, overall, overallName, false, &rows);
            doc.autosizeColumnWidth();
            RRExport::writeBandRangesXlsx(&doc, bands, rows, 1);
        }
    }

    // 7-8. Every segment, in the export's order.
    QList<Item> items = givenItems;
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return itemOrderLess(a, b); });
    const auto listNameFormat = settings ? settings->getExportFormatListName()
                                         : KavrolinthCommon::ExportList_Filename;
    for (const Item &item : std::as_const(items)) {
        if (!QFileInfo::exists(item.recordPath)) {
            AppHelper::warningMessage(tr("File does not exist") + quotedPath(item.recordPath));
            continue;
        }
        Experiment *analysis = analyses.of(item.recordPath);
        const bool isOpen = analysis == analyses.open();
        const int previousSegment = analysis->currentSegment;
        analysis->currentSegment = segmentIndexIn(*analysis, item);
        analysis->recalculate(unit);
        if (analysis->dataProvider() && analysis->dataProvider()->isValid()) {
            if (csv) {
                text += analysis->toCsvTable(s, e) + e;
                if (givenItems.size() == 1)
                    RRExport::appendDefinitionsCsv(text, bands, analyses.open());
            } else {
                analysis->toXlsx(&doc, listNameFormat);
                RRExport::writeBandRangesXlsx(&doc, bands, 32, 4);
            }
        } else {
            const QString reason = analyses.reasonOf(item.recordPath);
            AppHelper::warningMessage(tr("Something wrong with") + quotedPath(item.recordPath)
                                      + (reason.isEmpty() ? QString()
                                                          : QLatin1Char('\n') + tr("Reason: %1").arg(reason)));
        }
        // The page shows its open record at the segment ticked there.
        if (isOpen && analysis->currentSegment != previousSegment) {
            analysis->currentSegment = previousSegment;
            analysis->recalculate(unit);
        }
    }

    // 9-10. Written, then opened.
    bool written = false;
    QString error;
    if (csv) {
        written = RRExport::writeCsvFile(chosen, text, &error);
    } else {
        RRExport::addDefinitionsSheet(&doc, tr("Definitions"), bands, analyses.open());
        const QStringList sheets = doc.sheetNames();
        if (!sheets.isEmpty())
            doc.selectSheet(sheets.first());
        written = doc.saveAs(chosen);
    }
    if (!written) {
        AppHelper::warningMessage(tr("Cannot save file") + QStringLiteral(" '") + QDir::toNativeSeparators(chosen)
                                  + QLatin1Char('\''));
        return;
    }
    ExportNotice::announce(chosen);
}
