#pragma once

#include <QColor>
#include <QPen>
#include <QString>

// How one channel of the live sweep is drawn: its name, colour, pen and a
// per-channel gain applied to every sample before the vertical scale.
class SignalChannelStyle
{
public:
    SignalChannelStyle() = default;
    SignalChannelStyle(const QString &name, const QColor &color);

    // The colour a channel of this name takes by default; `otherIndex` counts
    // the channels before it that took a colour of the general cycle, and is
    // advanced when this one takes one too.
    static QColor defaultColor(const QString &name, int &otherIndex);

    QString name;
    QColor color;
    double scale = 1.0;
    QPen pen;
};
