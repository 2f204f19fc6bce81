#pragma once

#include "FrameRateCounter.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// Shows a counter's rate as a number with one decimal and a suffix. Values
// that arrive while the widget is hidden are dropped; the next one after it
// is shown appears. The counter is not owned; one that is destroyed leaves
// the widget without a counter.
class FPSWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(FrameRateCounter *counter READ getCounter WRITE setCounter NOTIFY counterChanged)
public:
    explicit FPSWidget(FrameRateCounter *counter = nullptr, QWidget *parent = nullptr);

    void setCounter(FrameRateCounter *counter);
    FrameRateCounter *getCounter() const { return counter; }

    // Shows from the next value on, right after the number.
    void setSuffix(QString suffix);

public slots:
    void frameRateChanged(double value);

signals:
    void counterChanged(FrameRateCounter *value);

private:
    QPointer<FrameRateCounter> counter;
    QLabel *label = nullptr;
    QString suffix;
};
