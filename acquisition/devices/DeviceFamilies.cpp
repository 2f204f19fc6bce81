/*
 * Builds fixed lists of channel names and name prefixes, a new list on each call, so a caller may
 * change its copy. Position in a headband list is the channel index the decoder fills, which makes
 * the order part of the data format. The headband driver's own constants repeat the ZV and KL
 * lists, so both places have to change together.
 */
#include "DeviceFamilies.h"

namespace DeviceFamilies {

QStringList ZV_ChanNames1()
{
    return {QStringLiteral("O1")};
}

QStringList ZV_ChanNames2()
{
    return {QStringLiteral("O1"), QStringLiteral("O2")};
}

QStringList ZV_ChanNames4()
{
    // In the default layout DravisoneDataGrabber fills these four from x0, x3, x4 and x7 of each
    // set, in this order.
    return {QStringLiteral("O1"), QStringLiteral("Fp1"), QStringLiteral("Fp2"), QStringLiteral("O2")};
}

QStringList ZV_ChanNames6()
{
    // The default layout fills these from x0, x2, x3, x4, x5 and x7.
    return {QStringLiteral("O1"), QStringLiteral("T3"),  QStringLiteral("Fp1"),
            QStringLiteral("Fp2"), QStringLiteral("T4"), QStringLiteral("O2")};
}

QStringList ZV_ChanNames8()
{
    return {QStringLiteral("O1"), QStringLiteral("P3"), QStringLiteral("C3"), QStringLiteral("F3"),
            QStringLiteral("F4"), QStringLiteral("C4"), QStringLiteral("P4"), QStringLiteral("O2")};
}

QStringList KL_ChanNames1()
{
    return {QStringLiteral("ECG")};
}

QStringList KL_ChanNames2()
{
    return {QStringLiteral("ECG"), QStringLiteral("ECG2")};
}

QStringList TW_ChanNames16()
{
    return {QStringLiteral("Fp1"), QStringLiteral("Fp2"), QStringLiteral("F3"), QStringLiteral("F4"),
            QStringLiteral("C3"),  QStringLiteral("C4"),  QStringLiteral("P3"), QStringLiteral("P4"),
            QStringLiteral("O1"),  QStringLiteral("O2"),  QStringLiteral("T7"), QStringLiteral("T8"),
            QStringLiteral("Fz"),  QStringLiteral("Cz"),  QStringLiteral("Pz"), QStringLiteral("Aux")};
}

QStringList TW_ChanNames21()
{
    return {QStringLiteral("Fp1"), QStringLiteral("Fp2"), QStringLiteral("F3"), QStringLiteral("F4"),
            QStringLiteral("C3"),  QStringLiteral("C4"),  QStringLiteral("P3"), QStringLiteral("P4"),
            QStringLiteral("O1"),  QStringLiteral("O2"),  QStringLiteral("F7"), QStringLiteral("F8"),
            QStringLiteral("T3"),  QStringLiteral("T4"),  QStringLiteral("T5"), QStringLiteral("T6"),
            QStringLiteral("A1"),  QStringLiteral("A2"),  QStringLiteral("Fz"), QStringLiteral("Cz"),
            QStringLiteral("Pz")};
}

QStringList TW_ChanNames21Opt()
{
    // Removal by name keeps the order of the rest: Fz, at index 18 in the full list, moves to 16.
    QStringList names = TW_ChanNames21();
    names.removeAll(QStringLiteral("A1"));
    names.removeAll(QStringLiteral("A2"));
    return names;
}

QStringList beltValidNames()
{
    return {QStringLiteral("TW2"), QStringLiteral("EMG-VIRA"), QStringLiteral("ECG-VIRA"),
            QStringLiteral("ZV16")};
}

} // namespace DeviceFamilies
