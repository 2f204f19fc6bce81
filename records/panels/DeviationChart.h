#pragma once

#include "BaseDataSequenceWidget.h"

// The deviation chart: a bar per distinct RR value of the analysis window
// (display unit, whole numbers), its height its share of the intervals, with
// a per-cent axis and a tooltip table of every value's share and count.
class DeviationChart : public BaseDataSequenceWidget
{
    Q_OBJECT
public:
    explicit DeviationChart(QWidget *parent = nullptr);

    QString getTitle() const override;

protected:
    void onExperimentChanged() override;
    void paintReport(QPainter *painter) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintChart(QPainter *painter, const QRect &rect);
};
