#pragma once

#include "ConnectionHelper.h"
#include "MenuButton.h"

class PulseRangeCalculator;
class PulseRangeStatsViewer;
class QLabel;

// The live pulse range of the running device, "max/min" in beats per minute,
// as a flat menu button whose menu lists the ten newest ranges and charts
// them. Follows the calculator's history, also when it is cleared.
class PulseRangeViewer : public MenuButton
{
    Q_OBJECT
public:
    explicit PulseRangeViewer(PulseRangeCalculator *calculator, QWidget *parent = nullptr);
    ~PulseRangeViewer() override;

    QLabel *historyLabel() const { return m_history; }
    PulseRangeStatsViewer *chart() const { return m_chart; }
    // True while the icon says a range is available.
    bool showsRange() const { return m_hasRange; }

    static QIcon onIcon();
    static QIcon offIcon();

public slots:
    void showRange(int min, int max);
    void updateHistory();

private:
    PulseRangeCalculator *m_calculator = nullptr;
    PulseRangeStatsViewer *m_chart = nullptr;
    QLabel *m_history = nullptr;
    bool m_hasRange = false;
    ConnectionHelper m_connections;
};
