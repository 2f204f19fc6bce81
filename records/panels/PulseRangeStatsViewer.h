#pragma once

#include "BaseDataSequenceWidget.h"
#include "PulseRangeSample.h"

#include <QDateTime>

class QMenu;

// Pulse ranges as a bar chart: per period a bar up to the highest pulse with
// a bar up to the lowest drawn over it, values written on wide bars and the
// period numbers below; the tooltip lists every range. On the records page
// it shows the open record's pulse-range file; the live button hands it its
// ranges through setSamples.
class PulseRangeStatsViewer : public BaseDataSequenceWidget
{
    Q_OBJECT
public:
    explicit PulseRangeStatsViewer(QWidget *parent = nullptr);

    QString getTitle() const override;

    void setSamples(const QList<PulseRangeSample> &samples);
    QList<PulseRangeSample> samples() const { return m_samples; }
    // Why the shown analysis has no pulse-range file; empty when it has one.
    QString failure() const { return m_failure; }

    // Gives the panel (a PulseRangeStatsViewer) a context menu with "Recalc",
    // which rewrites its analysis' pulse-range file.
    static void enableRecalcMenu(QWidget *viewer);
    // That menu, or null when the panel shows no analysis.
    static QMenu *recalcMenu(PulseRangeStatsViewer *viewer);

    void paintChart(QPainter *painter, const QRect &rect);

protected:
    void onExperimentChanged() override;
    void paintReport(QPainter *painter) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reloadFromFile();
    void updateToolTip();

    // The file the samples were read from, as it was then.
    struct FileState
    {
        const Experiment *experiment = nullptr;
        QString path;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileState &other) const = default;
    };
    FileState fileState() const;

    QList<PulseRangeSample> m_samples;
    // The tooltip's table and the samples it was made of: a day's table has
    // thousands of rows, and a new analysis asks for it more than once.
    QString m_table;
    QList<PulseRangeSample> m_tableOf;
    QString m_failure;
    FileState m_readFile;
};
