#pragma once

#include "OverallStatistics.h"

#include <QElapsedTimer>
#include <QTableWidget>

#include <functional>
#include <memory>

class Experiment;
class QProgressBar;
class QTreeWidgetItem;

// Compares the ticked segments: a row per segment, a column per HRV
// indicator and two for the subject's name and comment, then the mean,
// variance and standard deviation of every indicator column.
//
// Each segment's indicators come from a short-lived analysis of its record
// (auto-save off, nothing is written), opened once for all its segments. The
// records are taken one per turn of the event loop, and peaks that are not
// stored are detected in the background, so the window stays live over many
// or long records; a progress bar shows when the work takes longer than a
// moment, and `filled` tells when the table is complete. A new fill drops
// the one under way.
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
    // The segments of the open record's analysis, then the next record.
    void takeRecord();
    void showProgress();
    void finish();
    void placeProgress();
    void setCell(int row, int column, const QString &text, bool value);

    RecordPathOf m_recordPathOf;
    QList<OverallStatistics::Segment> m_segments;
    OverallStatistics m_statistics;
    QList<Subject> m_subjects;
    QList<int> m_widths;
    int m_next = -1; // the next segment to analyse; -1 when idle
    std::unique_ptr<Experiment> m_experiment; // of the record being taken
    int m_generation = 0;
    QElapsedTimer m_clock;
    QProgressBar *m_progress = nullptr;
};
