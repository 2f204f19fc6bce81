/*
 * Condenses a record's intervals into one pulse range per period and stores them as
 * semicolon-separated lines. periods feeds PulseRangeCalculator and collects the lines, write and
 * writeFile put them out, and readFile and parse bring back the ranges without their times.
 */
#include "PulseRangeFile.h"

#include "PulseRangeCalculator.h"
#include "RRSeries.h"

#include "FileUtilities.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

const QString kEdf = QStringLiteral(".edf");
const QString kPulseRange = QStringLiteral("-bp.csv");
const QString kSettings = QStringLiteral(".settings");

} // namespace

void writePulseRangeLine(QIODevice *device, qint64 elapsedMs, const PulseRangeSample &sample)
{
    if (!device)
        return;
    // Seconds are cut, not rounded: 61500 ms with max 90 and min 70 gives 61;90;70. parse relies
    // on this field order.
    const QString line = QString::number(elapsedMs / 1000) + QLatin1Char(';')
        + QString::number(sample.max) + QLatin1Char(';') + QString::number(sample.min)
        + QStringLiteral("\r\n");
    device->write(line.toUtf8());
}

QString PulseRangeFile::analysisFilePath(const QString &edfPath)
{
    // Only the record's own suffix: ".edf" elsewhere in the path (a folder,
    // the middle of the name) stays as it is.
    const QString base = edfPath.endsWith(kEdf) ? edfPath.chopped(kEdf.size()) : edfPath;
    // rec.edf becomes rec-bp.csv.settings. The suffix match is case-sensitive, so rec.EDF keeps
    // its ending.
    return base + kPulseRange + kSettings;
}

QList<PulseRangeLine> PulseRangeFile::periods(const QList<int> &rrMarkedMs)
{
    QList<PulseRangeLine> lines;
    PulseRangeCalculator calculator;
    qint64 total = 0;
    qint64 elapsed = 0;
    for (int interval : rrMarkedMs) {
        // Negative intervals are skipped entirely, so elapsed does not advance over them either.
        if (interval < 0)
            continue;
        calculator.addValue(float(interval));
        total += interval;
        elapsed += interval;
        // The interval that crosses the limit still belongs to the closing period, and the excess
        // is not carried over. The range must be read before clear.
        if (total > PeriodMs) {
            lines.append({elapsed, calculator.currentRange()});
            calculator.clear();
            total = 0;
        }
    }
    // Writes the unfinished last period; nothing is added when the last interval just closed one.
    if (total > 0)
        lines.append({elapsed, calculator.currentRange()});
    return lines;
}

QList<PulseRangeLine> PulseRangeFile::periods(const RRSeries &series)
{
    return periods(series.rrMarked);
}

void PulseRangeFile::write(QIODevice *device, const QList<PulseRangeLine> &lines)
{
    for (const PulseRangeLine &line : lines)
        writePulseRangeLine(device, line.elapsedMs, line.sample);
}

bool PulseRangeFile::writeFile(const QString &path, const QList<PulseRangeLine> &lines)
{
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer, lines);
    return FileUtilities::replaceFile(path, content);
}

QList<PulseRangeSample> PulseRangeFile::parse(const QByteArray &content)
{
    QList<PulseRangeSample> samples;
    const QStringList lines = QString::fromUtf8(content).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Empty fields are dropped before this count, so a line such as 60;;80 has two and is
        // skipped.
        if (fields.size() < 3)
            continue;
        PulseRangeSample sample;
        sample.max = fields.at(1).toInt();
        sample.min = fields.at(2).toInt();
        samples.append(sample);
    }
    return samples;
}

QList<PulseRangeSample> PulseRangeFile::readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty list as an empty one.
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}
