#include "QuillotarDevice.h"

namespace {

// The rates as the settings editor shows them, for the catalogues; looked up
// at run time by enumeration name and key.
[[maybe_unused]] const char *const enumeratorTexts[][2] = {
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_125Hz"),
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_250Hz"),
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_500Hz"),
    QT_TRANSLATE_NOOP("TW2_Frequency", "TW2_Frequency_1000Hz"),
    QT_TRANSLATE_NOOP("EmgVira_Frequency", "EmgVira_Frequency_1000Hz"),
    QT_TRANSLATE_NOOP("EmgVira_Frequency", "EmgVira_Frequency_2000Hz"),
    QT_TRANSLATE_NOOP("EcgVira_Frequency", "EcgVira_Frequency_500Hz"),
    QT_TRANSLATE_NOOP("EcgVira_Frequency", "EcgVira_Frequency_1000Hz"),
    QT_TRANSLATE_NOOP("EcgVira_Frequency", "EcgVira_Frequency_2000Hz"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm2"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm4"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm8"),
    QT_TRANSLATE_NOOP("ExG_Accelerometer", "ExG_Accelerometer_pm16"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm125"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm250"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm500"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm1000"),
    QT_TRANSLATE_NOOP("ExG_Gyro", "ExG_Gyro_pm2000"),
};

} // namespace
