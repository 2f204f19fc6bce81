/*
 * Listens to one counter at a time and turns each rate it emits into label text. The suffix is
 * only stored when set and is read when the next value is formatted.
 */
#include "FPSWidget.h"

#include "FrameRateCounter.h"

#include <QGridLayout>
#include <QLabel>

FPSWidget::FPSWidget(FrameRateCounter *newCounter, QWidget *parent) : QWidget(parent), label(new QLabel)
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, Qt::AlignRight);
    setCounter(newCounter);
    frameRateChanged(0);
}

void FPSWidget::setCounter(FrameRateCounter *newCounter)
{
    // Without this the previous counter would keep writing to the label, and setting the same
    // counter twice would connect it twice.
    if (counter)
        disconnect(counter, &FrameRateCounter::frameRateChanged, this, &FPSWidget::frameRateChanged);
    counter = newCounter;
    emit counterChanged(newCounter);
    if (counter)
        connect(counter, &FrameRateCounter::frameRateChanged, this, &FPSWidget::frameRateChanged);
}

void FPSWidget::setSuffix(QString text)
{
    suffix = std::move(text);
}

void FPSWidget::frameRateChanged(double value)
{
    if (isVisible())
        label->setText(QString::number(value, 'f', 1) + suffix);
}
