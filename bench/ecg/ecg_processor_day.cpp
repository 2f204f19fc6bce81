// Time and peak memory of one wavelet analysis of a day-long ECG channel, as
// the record analysis runs it: the shared 30-minute record (360 Hz) resampled
// to the requested rate and repeated to fill the duration, negated, human
// template. Run by hand, one rate per process so the peak belongs to it:
//   /usr/bin/time -v bench_ecg_processor_day [rate = 250] [hours = 24]

#include "ECGProcessor.h"
#include "ProcStatus.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const double rate = argc > 1 ? std::atof(argv[1]) : 250.0;
    const double hours = argc > 2 ? std::atof(argv[2]) : 24.0;
    QFile raw(QStringLiteral(KAV_SHARED_DATA_DIR "/ecg/mitdb-100.i16"));
    if (rate < 1.0 || hours <= 0.0 || !raw.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: %s [rate] [hours]; the shared ECG record must be readable\n", argv[0]);
        return 1;
    }
    const double sourceRate = 360.0;
    QList<float> source;
    {
        const QByteArray bytes = raw.readAll();
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        source.reserve(bytes.size() / 2);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            source.append(float(qint16(data[i] | (data[i + 1] << 8))));
    }

    // Linear interpolation; the record simply starts again after its end.
    const qsizetype count = qsizetype(hours * 3600.0 * rate);
    const qsizetype period = source.size();
    QList<float> samples(count);
    for (qsizetype i = 0; i < count; ++i) {
        const double position = double(i) * sourceRate / rate;
        const qsizetype k = qsizetype(position);
        const double fraction = position - double(k);
        const float a = source[k % period];
        const float b = source[(k + 1) % period];
        samples[i] = -float(a + (b - a) * fraction);
    }
    source = QList<float>();
    const long inputKiB = procStatusKiB("VmRSS");

    ECGProcessor processor;
    QElapsedTimer timer;
    timer.start();
    const float heartRate = processor.analyze(true, std::move(samples), float(rate), 1.0f, 1.0f);
    const qint64 ms = timer.elapsed();

    std::printf("%.0f Hz, %.1f h, %lld samples: %.2f s, heart rate %.1f, %lld R peaks, "
                "input %ld MiB, peak resident %ld MiB\n",
                rate, hours, static_cast<long long>(count), ms / 1000.0, heartRate,
                static_cast<long long>(processor.rPeakTimes().size()), inputKiB / 1024,
                procStatusKiB("VmHWM") / 1024);
    return heartRate > 0.0f ? 0 : 2;
}
