/*
 * Analyses the chosen segments record by record and builds the whole table once the last one is
 * done. fill() resets the state and queues step(); step() opens the record at m_next, takeRecord()
 * has its RR series made, and addRecord() recalculates that record's segments, moves m_next on and
 * queues step() again, until finish() writes the cells. m_next is both the row being worked on and
 * the busy flag. A new fill reuses the same members, so a queued step carries the generation it
 * was made for and does nothing once that has changed.
 */
#include "OverallTable.h"

#include "Experiment.h"
#include "FreeTextCellDelegate.h"
#include "KavrolinthCommon.h"
#include "RRSeries.h"
#include "RecordAnalysisOpening.h"
#include "ShownText.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidgetItem>

#include <memory>
#include <utility>

namespace {

// Work shorter than this passes without a progress bar.
constexpr qint64 kQuietMs = 300;
// In pixels: no column is made narrower than this, and kPadding is added to the measured width of
// a text.
constexpr int kLeastWidth = 50;
constexpr int kPadding = 8;

} // namespace

OverallTable::OverallTable(RecordPathOf recordPathOf, QWidget *parent)
    : QTableWidget(parent), m_recordPathOf(std::move(recordPathOf))
{
    // The analyses must find the band lists on this thread's object.
    KavrolinthCommon::instance();
    horizontalHeader()->setDefaultSectionSize(kLeastWidth);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The theme's sort arrows have no height set, and a vertical header takes
    // their full height off each section's label, which leaves the row labels
    // two pixels tall: the arrows get no height here.
    setStyleSheet(QStringLiteral("QHeaderView::section { text-align: center }"
                                 " QHeaderView::up-arrow, QHeaderView::down-arrow { height: 0px; }"));
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(true);
    m_progress->hide();
    m_freeText = new FreeTextCellDelegate(this);
}

// Defined here because the header only declares RecordAnalysisOpening and Experiment, and the
// unique_ptr members need the complete types to delete them.
OverallTable::~OverallTable() = default;

void OverallTable::fill(const QList<QTreeWidgetItem *> &items)
{
    QList<OverallStatistics::Segment> segments;
    for (QTreeWidgetItem *item : items) {
        // Only an item with a parent counts as a segment; null entries and top-level record items
        // are passed over.
        QTreeWidgetItem *record = item ? item->parent() : nullptr;
        if (!record)
            continue;
        segments.append({record->text(0), item->text(0), m_recordPathOf ? m_recordPathOf(record) : QString(),
                         record->indexOfChild(item)});
    }
    fill(std::move(segments));
}

void OverallTable::fill(QList<OverallStatistics::Segment> segments)
{
    OverallStatistics::sort(segments);
    m_segments = std::move(segments);
    m_statistics = OverallStatistics();
    // Sized up front, since addRecord() writes to it by row index instead of appending.
    m_subjects = QList<Subject>(m_segments.size());
    m_next = 0;
    // Destroying the opening also ends its signal connections to this table.
    m_opening.reset();
    // Stopped before m_taken goes: the pending result would call addRecord(), which needs that
    // analysis.
    m_seriesWork.stop();
    m_taken.reset();
    m_problems.clear();
    const int generation = ++m_generation;
    m_clock.start();
    // A segment counts for 100, which leaves room for the detection percent: with m_next at 2, 40
    // percent puts the bar at 240.
    m_progress->setRange(0, int(m_segments.size()) * 100);
    m_progress->setValue(0);
    m_progress->hide();
    // Queued, not called directly, so that fill() returns before filled() is emitted, even when
    // there are no segments and step() goes straight to finish().
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            step();
    });
}

void OverallTable::step()
{
    if (m_next < 0)
        return;
    if (m_next >= m_segments.size()) {
        finish();
        return;
    }
    m_opening = std::make_unique<RecordAnalysisOpening>(m_segments.at(m_next).recordPath);
    connect(m_opening.get(), &RecordAnalysisOpening::finished, this, &OverallTable::takeRecord);
    connect(m_opening.get(), &RecordAnalysisOpening::detectionProgress, this, [this](int percent) {
        // The record's share of the bar fills as its detection goes on.
        m_progress->setValue(m_next * 100 + percent);
        showProgress();
    });
    if (m_clock.elapsed() > kQuietMs)
        showProgress();
}

void OverallTable::takeRecord()
{
    // Deleted later: this runs inside its finished() signal.
    RecordAnalysisOpening *opening = m_opening.release();
    opening->deleteLater();
    // An analysis is needed for a record with an error too: its peaks are read below and
    // addRecord() still recalculates with it.
    m_taken = opening->takeAnalysis();
    if (!opening->errorText().isEmpty())
        m_problems.append({opening->recordPath(), opening->errorText()});
    m_takenPath = opening->recordPath();
    // A day's series takes the window's thread a noticeable while; the
    // indicators of a segment's window do not.
    m_seriesWork.start(
        this, QStringLiteral("Overall table series"),
        [peaks = m_taken->peaks, unit = KavrolinthCommon::CurrentDimensionRR](const BackgroundWork::Control &) {
            std::pair<RRSeries, RRSeries::PlausibleCounts> made;
            made.first = RRSeries::fromPeaks(peaks, unit, &made.second);
            return made;
        },
        [this](std::pair<RRSeries, RRSeries::PlausibleCounts> made) {
            addRecord(std::move(made.first), std::move(made.second));
        });
}

void OverallTable::addRecord(RRSeries series, RRSeries::PlausibleCounts counts)
{
    // Moved into locals, so this record's analysis is destroyed on return, before the queued step
    // opens the next record.
    const std::unique_ptr<Experiment> experiment = std::move(m_taken);
    const QString path = std::exchange(m_takenPath, QString());
    // The unit the series was made in. CurrentDimensionRR may have been switched while the worker
    // ran, and series and indicators must agree.
    const auto unit = series.unit;
    // The segments of one record sit side by side after sorting.
    while (m_next < m_segments.size() && m_segments.at(m_next).recordPath == path) {
        // Set before recalculate(), because one analysis serves several segments in turn and
        // calcResults is read right after each pass.
        experiment->currentSegment = m_segments.at(m_next).segmentIndex;
        experiment->recalculate(unit, series, counts);
        // A segment past the record's list, or an unreadable record, has no
        // indicators; its row stays empty.
        const bool valid = experiment->currentSegment < experiment->segments.size();
        m_statistics.add(m_next, valid ? experiment->calcResults : QList<CalcResult>());
        m_subjects[m_next] = {experiment->getPatientName(), experiment->getPatientComment()};
        ++m_next;
    }
    // m_next now stands past the rows just done: after rows 2 to 4 it is 5 and the bar goes to
    // 500.
    m_progress->setValue(m_next * 100);
    if (m_clock.elapsed() > kQuietMs)
        showProgress();
    const int generation = m_generation;
    // Going through the event loop lets the window react between records and keeps the calls from
    // nesting deeper with each one.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            step();
    });
}

void OverallTable::showProgress()
{
    if (m_progress->isVisible())
        return;
    placeProgress();
    m_progress->show();
}

void OverallTable::finish()
{
    // Idle before filled() is emitted, so a receiver sees isFilling() as false and can start
    // another fill.
    m_next = -1;
    m_opening.reset();
    m_taken.reset();
    m_progress->hide();
    const QList<OverallStatistics::Column> &columns = m_statistics.columns();
    const int n = int(m_segments.size());
    const int c = int(columns.size()) + 2;

    clear();
    // Below the n segment rows come a blank row, then mean, variance and deviation. With 3
    // segments and 5 indicators that makes 7 rows and 7 columns, the summary in rows 4 to 6.
    setRowCount(n + 4);
    setColumnCount(c);
    QStringList rows = OverallStatistics::rowLabels(m_segments);
    rows << QStringLiteral(" ") << QStringLiteral("M") << QStringLiteral("D") << QStringLiteral("σ");
    setVerticalHeaderLabels(rows);
    const QString tips[] = {tr("Mean (average)"), tr("Dispersion"), tr("Standard deviation")};
    for (int i = 0; i < 3; ++i)
        verticalHeaderItem(n + 1 + i)->setToolTip(tips[i]);

    QStringList headers;
    for (const auto &column : columns)
        headers << column.name;
    headers << QCoreApplication::translate("Generic", "PatientName")
            << QCoreApplication::translate("Generic", "PatientComment");
    setHorizontalHeaderLabels(headers);
    const QFontMetrics metrics(font());
    // Each column needs its starting width before any cell is set: setCell() and setFreeTextCell()
    // only raise existing entries, and the latter indexes the list without a check.
    m_widths.clear();
    for (int i = 0; i < c; ++i) {
        if (i < columns.size())
            horizontalHeaderItem(i)->setToolTip(columns.at(i).description);
        m_widths.append(std::max(kLeastWidth, metrics.horizontalAdvance(headers.at(i)) + kPadding));
    }

    for (int i = 0; i < columns.size(); ++i) {
        const OverallStatistics::Column &column = columns.at(i);
        for (int row = 0; row < n + 4; ++row) {
            // A segment that lacks this indicator gets an empty read-only item, as does the blank
            // row; the three summary rows have no values here and are written after the loop.
            if (column.values.contains(row))
                setCell(row, i, OverallStatistics::valueText(column.values.value(row)), true);
            else if (row < n || row == n)
                setCell(row, i, QString(), false);
        }
        const OverallStatistics::Summary summary = OverallStatistics::summary(column);
        setCell(n + 1, i, OverallStatistics::statisticText(summary.mean), true);
        setCell(n + 2, i, OverallStatistics::statisticText(summary.variance), true);
        setCell(n + 3, i, OverallStatistics::statisticText(summary.deviation), true);
    }
    for (int row = 0; row < n; ++row) {
        setFreeTextCell(row, c - 2, m_subjects.at(row).name);
        setFreeTextCell(row, c - 1, m_subjects.at(row).comment);
    }
    // The name and comment columns move with the number of indicators, so a column that held names
    // in the last fill may hold figures now; nullptr gives it back the table's own delegate.
    for (int i = 0; i < c; ++i)
        setItemDelegateForColumn(i, i >= c - 2 ? m_freeText : nullptr);
    for (int i = 0; i < c; ++i)
        horizontalHeader()->resizeSection(i, m_widths.at(i));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    emit filled();
}

void OverallTable::setCell(int row, int column, const QString &text, bool value)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (value)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The table takes ownership of the item and deletes the one it replaces.
    setItem(row, column, item);
    if (!text.isEmpty() && column < m_widths.size())
        m_widths[column] = std::max(m_widths.at(column), QFontMetrics(font()).horizontalAdvance(text) + kPadding);
}

void OverallTable::setFreeTextCell(int row, int column, const QString &text)
{
    // The cell keeps the whole text, which the RR export writes out.
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const QString shown = ShownText::firstLine(text);
    const int width = QFontMetrics(font()).horizontalAdvance(shown) + kPadding;
    // A tooltip is set only where the cell cannot show everything: there are further lines, or the
    // first one is wider than the cap.
    if (shown != text || width > ShownText::kMostCellWidth)
        item->setToolTip(ShownText::tooltipText(text, this));
    setItem(row, column, item);
    m_widths[column] = std::max(m_widths.at(column), std::min(width, ShownText::kMostCellWidth));
}

void OverallTable::placeProgress()
{
    // Leaves 20 pixels of the viewport free up to a width of 300: a viewport of 200 gives a bar of
    // 180.
    const int width = std::min(300, viewport()->width() - 20);
    m_progress->setGeometry((this->width() - width) / 2, (height() - 24) / 2, std::max(60, width), 24);
}

void OverallTable::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    // A hidden bar can wait, as showProgress() places it before showing it.
    if (m_progress->isVisible())
        placeProgress();
}
