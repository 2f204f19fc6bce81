// The belt's read-once payloads: the calibration record, an impedance
// reading and the firmware revision, from any bytes. The first byte picks the
// channel layout. A calibration gives usable gains for every transmitted
// channel or none at all.
#include "FuzzSupport.h"
#include "QuillotarDevice.h"

#include <QByteArray>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int channelCount = 1 + data[0] % 24;
    const QByteArray value(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QuillotarDevice::Calibration calibration = QuillotarDevice::parseCalibration(value, channelCount);
    const int transmitted = channelCount < 19 ? 16 : 21;
    FuzzSupport::require(calibration.gains.isEmpty() || calibration.gains.size() == transmitted,
                         "a gain for every transmitted channel, or none");
    FuzzSupport::require(calibration.gains.size() == calibration.offsets.size(), "an offset for every gain");
    FuzzSupport::require(!calibration.gains.isEmpty() || value.size() < calibration.neededBytes,
                         "a whole record gives gains");
    for (double gain : calibration.gains)
        FuzzSupport::require(std::isfinite(gain) && gain != 0.0, "a gain scales samples");

    const QList<double> impedances = QuillotarDevice::parseImpedance(value, transmitted, channelCount);
    FuzzSupport::require(impedances.isEmpty() || impedances.size() == transmitted,
                         "an impedance for every transmitted channel, or none");
    const QString revision = QString::fromUtf8(value);
    Q_UNUSED(revision);
    FuzzSupport::inputDone();
    return 0;
}
