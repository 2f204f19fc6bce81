/*
 * Produces small EDF+ and BDF+ files through the layer under test and then handles them as plain
 * bytes. writeFile runs the whole sequence of openWriter, start time, writeRecords and close. A
 * test that needs further setters calls the steps itself and places those setters before the first
 * record, which puts the header on disk. The byte helpers take a path, and annotationOffset works
 * on bytes already read.
 */
#include "EdfTestFiles.h"

#include "EdfFileLayer.h"

#include <QFile>

namespace edftest {

Signal plain(const QByteArray &label, int samplesPerRecord)
{
    Signal s;
    s.label = label;
    s.samplesPerRecord = samplesPerRecord;
    return s;
}

int openWriter(const QString &path, int kind, const QList<Signal> &channels)
{
    const int handle = edf_open_for_writing(QFile::encodeName(path).constData(), kind, int(channels.size()));
    if (handle < 0)
        return handle;
    for (int i = 0; i < channels.size(); ++i) {
        const Signal &s = channels[i];
        edf_set_signal_label(handle, i, s.label.constData());
        edf_set_signal_sample_rate(handle, i, s.samplesPerRecord);
        edf_set_signal_physical_min(handle, i, s.physicalMin);
        edf_set_signal_physical_max(handle, i, s.physicalMax);
        edf_set_signal_digital_min(handle, i, s.digitalMin);
        edf_set_signal_digital_max(handle, i, s.digitalMax);
        edf_set_signal_unit(handle, i, s.unit.constData());
        edf_set_signal_prefilter(handle, i, s.prefilter.constData());
    }
    return handle;
}

int writeRecords(int handle, const QList<Signal> &channels, int records,
                 const std::function<double(int, long long)> &value)
{
    for (int r = 0; r < records; ++r) {
        for (int i = 0; i < channels.size(); ++i) {
            // The index handed to value runs on across records: in record 2 a channel of 10
            // samples asks for 20 to 29.
            QList<double> samples(channels[i].samplesPerRecord);
            for (int k = 0; k < samples.size(); ++k)
                samples[k] = value(i, qint64(r) * samples.size() + k);
            const int result = edf_write_signal_record(handle, samples.constData());
            if (result != 0)
                return result;
        }
    }
    return 0;
}

bool writeFile(const QString &path, int kind, const QList<Signal> &channels, int records,
               const std::function<double(int, long long)> &value)
{
    const int handle = openWriter(path, kind, channels);
    if (handle < 0)
        return false;
    edf_set_start_date_time(handle, 2020, 3, 5, 10, 20, 30);
    const bool written = writeRecords(handle, channels, records, value) == 0;
    // The close stands first in the condition, so the handle is released even after a failed
    // record.
    return edf_close_handle(handle) == 0 && written;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool patch(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    // ReadWrite keeps the existing content, where WriteOnly alone would empty the file first.
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
}

qint64 annotationOffset(const QByteArray &file, int record)
{
    const int signalCount = file.mid(252, 4).trimmed().toInt();
    const qint64 header = 256 * qint64(signalCount + 1);
    const int sampleBytes = file.startsWith('\xff') ? 3 : 2;
    qint64 recordBytes = 0;
    qint64 beforeLast = 0;
    for (int i = 0; i < signalCount; ++i) {
        const int samples = file.mid(256 + signalCount * 216 + i * 8, 8).trimmed().toInt();
        // Taken before the last signal's bytes are added: a 4-sample EDF channel and 60 annotation
        // samples give 768 + 128 + 8 = 904 for record 1.
        if (i == signalCount - 1)
            beforeLast = recordBytes;
        recordBytes += qint64(samples) * sampleBytes;
    }
    return header + record * recordBytes + beforeLast;
}

} // namespace edftest
