#pragma once

#include "BackgroundWork.h"
#include "OverallStatistics.h"
#include "RRSeries.h"

#include <QElapsedTimer>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>
#include <memory>

class Experiment;
class QProgressBar;
class RecordAnalysisOpening;
class QTreeWidgetItem;

// Compares the ticked segments: a row per segment, a column per HRV
// indicator and two for the subject's name and comment, then the mean,
// variance and standard deviation of every indicator column.
//
// Each segment's indicators come from a short-lived analysis of its record
// (auto-save off, nothing is written), opened once for all its segments. The
// records are opened on a worker one after the other (RecordAnalysisOpening),
// and peaks that are not stored are detected in the background, so the
// window stays live over many or long records; a progress bar shows when the
// work takes longer than a moment, and `filled` tells when the table is
// complete. A record that could not be opened keeps an empty row and is
// named with the reason in problems(). A new fill drops the one under way.
class OverallTable : public QTableWidget
{
    Q_OBJECT
public:
    // The ".edf" path of a record's tree item (the parent of its segments).
    using RecordPathOf = std::function<QString(QTreeWidgetItem *)>;

    OverallTable(RecordPathOf recordPathOf, QWidget *parent = nullptr);
    ~OverallTable() override;

    // The ticked segment items (each a child of its record's item). Takes
    // what it needs from the items at once; they may go away afterwards.
    void fill(const QList<QTreeWidgetItem *> &items);
    // The same for segments described directly.
    void fill(QList<OverallStatistics::Segment> segments);
    bool isFilling() const { return m_next >= 0; }
    QProgressBar *progressBar() const { return m_progress; }

    // A record of the last fill that could not be opened, and why.
    struct Problem
    {
        QString recordPath;
        QString reason;
    };
    // Complete once filled() is emitted.
    const QList<Problem> &problems() const { return m_problems; }

signals:
    void filled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Subject
    {
        QString name;
        QString comment;
    };

    void step();
    // The open record's analysis is there: its RR series is made on a worker.
    void takeRecord();
    // The segments of that analysis, with the series made, then the next record.
    void addRecord(RRSeries series, RRSeries::PlausibleCounts counts);
    void showProgress();
    void finish();
    void placeProgress();
    void setCell(int row, int column, const QString &text, bool value);
    void setFreeTextCell(int row, int column, const QString &text);

    RecordPathOf m_recordPathOf;
    QList<OverallStatistics::Segment> m_segments;
    OverallStatistics m_statistics;
    QList<Subject> m_subjects;
    QList<int> m_widths;
    int m_next = -1; // the next segment to analyse; -1 when idle
    std::unique_ptr<RecordAnalysisOpening> m_opening; // of the record being taken
    // The record taken while its RR series is made.
    std::unique_ptr<Experiment> m_taken;
    QString m_takenPath;
    BackgroundWork m_seriesWork;
    QList<Problem> m_problems;
    int m_generation = 0;
    QElapsedTimer m_clock;
    QProgressBar *m_progress = nullptr;
    QStyledItemDelegate *m_freeText = nullptr;
};
