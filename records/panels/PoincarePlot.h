#pragma once

#include "BaseDataSequenceWidget.h"
#include "PoincareRange.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The Poincare plot: a cross for every pair of successive accepted intervals
// of the analysis window, the later interval across and the earlier one up,
// in the display unit. The square plot spans either the data (auto scale) or
// a range the user sets in the header, kept for each unit; both ranges stay
// ordered and on whole steps of 10.
class PoincarePlot : public BaseDataSequenceWidget
{
    Q_OBJECT
public:
    explicit PoincarePlot(QWidget *parent = nullptr);

    QString getTitle() const override;

    void setAutoScale(bool on);
    bool autoScale() const { return m_autoScale; }
    // The range in BPM, whatever the unit on display.
    void setRangeBpm(double minimumBpm, double maximumBpm);
    // The range in the current unit; the other unit's follows. A negative
    // maximum is ignored.
    void setRange(int minimum, int maximum, bool repaint);
    PoincareRange::Range rangeMs() const { return {m_minimumMs, m_maximumMs}; }
    PoincareRange::Range rangeBpm() const { return {m_minimumBpm, m_maximumBpm}; }

    QDoubleSpinBox *minimumMsBox() const { return m_minimumMsBox; }
    QDoubleSpinBox *maximumMsBox() const { return m_maximumMsBox; }
    QDoubleSpinBox *minimumBpmBox() const { return m_minimumBpmBox; }
    QDoubleSpinBox *maximumBpmBox() const { return m_maximumBpmBox; }
    QPushButton *autoScaleButton() const { return m_autoScaleButton; }

signals:
    void autoScaleOnChanged(bool on);
    void rangeMsChanged(double minMs, double maxMs);
    void rangeBpmChanged(double minBpm, double maxBpm);

protected:
    void onDimensionChanged() override;
    void onExperimentChanged() override;
    void paintReport(QPainter *painter) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintPlot(QPainter *painter, const QRect &rect);
    void updateRangeControls();
    void onBoxChanged();
    bool inMs() const;

    bool m_autoScale = false;
    double m_maximumMs = 250;
    double m_maximumBpm = 600;
    double m_minimumMs = 50;
    double m_minimumBpm = 0;
    QDoubleSpinBox *m_maximumMsBox = nullptr;
    QDoubleSpinBox *m_maximumBpmBox = nullptr;
    QDoubleSpinBox *m_minimumMsBox = nullptr;
    QDoubleSpinBox *m_minimumBpmBox = nullptr;
    QLabel *m_rangeSeparator = nullptr;
    QPushButton *m_autoScaleButton = nullptr;
};
