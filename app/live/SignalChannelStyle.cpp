#include "SignalChannelStyle.h"

#include <array>

SignalChannelStyle::SignalChannelStyle(const QString &name, const QColor &color)
    : name(name)
    , color(color)
    , pen(color, 1.0)
{
}

QColor SignalChannelStyle::defaultColor(const QString &name, int &otherIndex)
{
    // The ECG and the accelerometer axes keep colours of their own so they
    // read the same whatever the montage puts next to them.
    if (name == QLatin1String("ECG"))
        return QColor(0xCC, 0x44, 0x44);
    if (name == QLatin1String("X"))
        return QColor(0xBD, 0x14, 0x14);
    if (name == QLatin1String("Y"))
        return QColor(0x20, 0xBD, 0x14);
    if (name == QLatin1String("Z"))
        return QColor(0x00, 0x19, 0xD6);
    static const std::array<QColor, 6> cycle{QColor(0x11, 0x55, 0x99), QColor(0x11, 0x99, 0x99),
                                             QColor(0x11, 0x99, 0x44), QColor(0x88, 0x55, 0x44),
                                             QColor(0x99, 0x11, 0x55), QColor(0x66, 0x11, 0x99)};
    const QColor color = cycle[static_cast<size_t>(otherIndex) % cycle.size()];
    ++otherIndex;
    return color;
}
