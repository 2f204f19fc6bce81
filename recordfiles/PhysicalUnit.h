#pragma once

#include <QString>

// The physical dimension of a record signal as its header spells it.
class PhysicalUnit
{
public:
    // The factor that takes a value in `unit` to microvolts: 1 for "uV"
    // ("µV", "μV", "microvolt"), 1000 for "mV" ("millivolt"), 1e6 for "V"
    // ("volt"), blanks around and letter case ignored. Any other unit, and
    // none, gives 1: the values are taken as they are.
    static double microvoltFactor(const QString &unit);
};
