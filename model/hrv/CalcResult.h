#pragma once

#include <QString>

// One row of the HRV indicator table.
struct CalcResult
{
    QString name;        // shown name, translated
    QString description; // translated
    QString unit;        // translated unit text, empty for none
    float value = 0;
    bool isInteger = false;

    // Whether the indicator has a value to show: not when it is not a
    // number, infinite, negative or at least 2^31 in magnitude, as a window
    // of one interval (SDNN), a VLF of 0 (IC) or an HF of 0 (LF/HF) leaves
    // it. Every table and export shows such a value as "-" and leaves it out
    // of its statistics.
    static bool isDefined(double value);
    bool isDefined() const { return isDefined(value); }

    // The value as tables show it: "-" when it is not defined; an integer
    // row rounded half away from zero; otherwise a value above 1000 rounded
    // down to a whole number, anything else with `precision` decimals.
    QString valueText(int precision) const;
    // What stands for a value that is not defined.
    static QString undefinedText() { return QStringLiteral("-"); }
};
