#pragma once

#include <QString>

// One displayed and recorded signal: device channel g1, minus reference
// channel g2 when g2 >= 0, with its own filters (cut-offs in Hz, 0 = off),
// then multiplied by scale and shifted by offset.
struct MontageChannel
{
    int g1 = -1;
    int g2 = -1;
    double lp = 0;
    int lpOrder = 4;
    double hp = 0;
    int hpOrder = 4;
    double bs = 0;
    double bs2 = 0;
    double scale = 1;
    double visualScale = 1;
    double offset = 0;
    QString name;
    QString color; // empty: the display's default colour
    int filterType = 1; // carried and saved, not interpreted

    MontageChannel() = default;
    MontageChannel(QString name, int g1, int g2, double lp, double hp, double bs, double scale,
                   double visualScale, double offset)
        : g1(g1), g2(g2), lp(lp), hp(hp), bs(bs), scale(scale), visualScale(visualScale),
          offset(offset), name(std::move(name))
    {
    }

    friend bool operator==(const MontageChannel &, const MontageChannel &) = default;
};
