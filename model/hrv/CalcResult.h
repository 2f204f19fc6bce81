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

    // The value as tables show it: "-" when it is not a number, infinite,
    // negative or at least 2^31 in magnitude; an integer row rounded half
    // away from zero; otherwise a value above 1000 rounded down to a whole
    // number, anything else with `precision` decimals.
    QString valueText(int precision) const;
};
