#pragma once

#include <QColor>
#include <QString>

// A reference rhythm band.
struct RhythmRef
{
    QString name;
    QString symbol;    // the rhythm's Greek letter
    QString colorName; // colour as text, e.g. "#7C2"
    QColor color;      // parsed from colorName; invalid when it names no colour
    float from = 0;    // lower band edge, Hz
    float to = 0;      // upper band edge, Hz

    RhythmRef() = default;
    RhythmRef(const QString &name, const QString &symbol, float from, float to,
              const QString &colorName);

    bool operator==(const RhythmRef &other) const = default;
};
