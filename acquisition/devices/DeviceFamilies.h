#pragma once

#include <QStringList>

// What the hub knows of the two Bluetooth device families before a driver
// object exists: the channel lists it names a device's channels by when it
// starts one and the belt family's admitted name prefixes. The drivers take
// their lists from here, so the hub and the drivers always name channels
// alike. The belt family's class-wide rates are the belt driver's own.
namespace DeviceFamilies {

// Headband family.
QStringList ZV_ChanNames1(); // "O1"
QStringList ZV_ChanNames2(); // "O1", "O2"
QStringList ZV_ChanNames4(); // "O1", "Fp1", "Fp2", "O2"
QStringList ZV_ChanNames6(); // "O1", "T3", "Fp1", "Fp2", "T4", "O2"
QStringList ZV_ChanNames8(); // "O1", "P3", "C3", "F3", "F4", "C4", "P4", "O2"
QStringList KL_ChanNames1(); // "ECG"
QStringList KL_ChanNames2(); // "ECG", "ECG2"

// Belt family: the 16-channel belt, and the 21-channel cap without its two
// ear references (19 channels).
QStringList TW_ChanNames16();
QStringList TW_ChanNames21();
QStringList TW_ChanNames21Opt();

// Advertised-name prefixes of the belt family, in the order the hub admits
// them: "TW2", "EMG-VIRA", "ECG-VIRA", "ZV16".
QStringList beltValidNames();

} // namespace DeviceFamilies
