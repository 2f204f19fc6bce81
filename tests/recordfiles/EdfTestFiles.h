#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Small files written and patched through the EDF file layer for its tests.
namespace edftest {

struct Signal
{
    QByteArray label;
    int samplesPerRecord = 10;
    double physicalMin = -2000.0;
    double physicalMax = 2000.0;
    int digitalMin = -32768;
    int digitalMax = 32767;
    QByteArray unit = "uV";
    QByteArray prefilter;
};

// A signal of the default ranges.
Signal plain(const QByteArray &label, int samplesPerRecord);

// Opens path for writing and sets every signal's fields; the handle, or the
// layer's error code.
int openWriter(const QString &path, int kind, const QList<Signal> &channels);

// Writes records of value(signal, sample index within the signal) samples.
int writeRecords(int handle, const QList<Signal> &channels, int records,
                 const std::function<double(int, long long)> &value);

// A closed EDF+ file of the given channels and records, start 2020-03-05 10:20:30.
bool writeFile(const QString &path, int kind, const QList<Signal> &channels, int records,
               const std::function<double(int, long long)> &value);

QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);
bool patch(const QString &path, qint64 offset, const QByteArray &bytes);

// The bytes of the first annotation signal of a record, for files with one
// annotation signal after the ordinary channels.
qint64 annotationOffset(const QByteArray &file, int record);

} // namespace edftest
