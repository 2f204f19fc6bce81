#include "SegmentExport.h"

#include "CsvText.h"
#include "Experiment.h"
#include "TextHelper.h"
#include "XlsxCellRange.h"
#include "XlsxChart.h"
#include "XlsxDocument.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDevice>
#include <QFileInfo>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

// A float as the double of its shortest decimal text, so a cell shows 75.123
// rather than the float's binary neighbourhood 75.12300109863281.
double cellNumber(float value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double number = value;
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, number);
    return number;
}

struct Interval
{
    qint64 timeStamp; // ms from the first accepted interval
    int ms;
};

// The accepted intervals in ms as the peaks gave them, each with the length
// of those before it; rejected (negative) ones are left out. Never taken back
// from the display unit: whole beats per minute would move every interval by
// up to tens of ms and let the time stamps drift away from the peaks. The
// length is taken from the peaks' own times where the intervals are theirs,
// cut to the millisecond at or before it: an interval is cut to whole
// milliseconds, which at rates whose samples are shorter (every other peak
// at 2000 Hz lies on half a millisecond) would add up over a day to a stamp
// a minute early.
QList<Interval> acceptedIntervals(const QList<int> &rrMarkedMs, const QList<double> &peaksMs)
{
    const bool ofPeaks = peaksMs.size() == rrMarkedMs.size() + 1;
    QList<Interval> intervals;
    qint64 timeStamp = 0;
    double rejected = 0;
    for (qsizetype i = 0; i < rrMarkedMs.size(); ++i) {
        const int ms = rrMarkedMs.at(i);
        if (ms <= 0) {
            if (ofPeaks)
                rejected += peaksMs.at(i + 1) - peaksMs.at(i);
            continue;
        }
        if (ofPeaks) {
            const double length = peaksMs.at(i) - peaksMs.first() - rejected;
            // A nanosecond's shortfall is the binary form's, not the peaks'.
            timeStamp = std::isfinite(length) ? qint64(std::clamp(std::floor(length + 1e-6), -4e18, 4e18)) : 0;
        }
        intervals.append({timeStamp, ms});
        if (!ofPeaks)
            timeStamp += ms;
    }
    return intervals;
}

// (frequency, value) of every spectrum bin whose both are finite.
QList<std::pair<float, float>> finiteBins(const QList<float> &frequencies,
                                          const QList<float> &values)
{
    QList<std::pair<float, float>> bins;
    for (qsizetype i = 0; i < frequencies.size() && i < values.size(); ++i) {
        if (std::isfinite(frequencies.at(i)) && std::isfinite(values.at(i)))
            bins.append({frequencies.at(i), values.at(i)});
    }
    return bins;
}

} // namespace

SegmentExport::SegmentExport(const Experiment &analysis)
    : m_recordPath(analysis.recordPath()), patientName(analysis.getPatientName()),
      patientComment(analysis.getPatientComment()), peaks(analysis.peaks), rrMarked(analysis.rrMarked),
      rhythmogram(analysis.rhythmogram),
      histogram(analysis.histogram), calcResults(analysis.calcResults), rrSpectrum(analysis.rrSpectrum),
      rrSpectrumFrequencies(analysis.rrSpectrumFrequencies), segments(analysis.segments),
      currentSegment(analysis.currentSegment), dimension(KavrolinthCommon::CurrentDimensionRR)
{
}

QString SegmentExport::recordBaseName() const
{
    // The settings file's suffix never belongs in a table title or sheet name,
    // also when the record's own suffix is not the usual lower-case one.
    QString name = QFileInfo(m_recordPath).fileName();
    if (name.endsWith(QStringLiteral(".edf")))
        name.chop(4);
    return name;
}

QString SegmentExport::segmentMark() const
{
    if (segments.size() == 1)
        return QString();
    return QLatin1Char(' ') + tr("О") + QString::number(currentSegment + 1);
}

QString SegmentExport::toCsvTable(const QString &separator, const QString &lineEnd) const
{
    constexpr int kColumns = 14;
    const QList<Interval> intervals = acceptedIntervals(rrMarked, peaks);
    const qsizetype longest = std::max({rhythmogram.size(), intervals.size(), rrSpectrumFrequencies.size(),
                                        calcResults.size()});
    // The histogram and spectrum start one row lower than the other columns;
    // the table grows rather than dropping their last rows.
    const qsizetype rows = std::max({longest + 4, histogram.size() + 2,
                                     rrSpectrumFrequencies.size() + 2});
    QList<QStringList> table(rows, QStringList(kColumns));

    table[0][1] = tr("RR_TS");
    table[0][2] = tr("RR_raw");
    table[0][4] = tr("params");
    table[0][8] = tr("Deviation");
    table[0][11] = tr("Spectrum");
    table[1][8] = KavrolinthCommon::itemText(dimension);
    table[1][9] = tr("values");
    table[1][11] = tr("Frequency");
    table[1][12] = tr("Values");

    qsizetype row = 1;
    for (const Interval &interval : intervals) {
        table[row][1] = QString::number(interval.timeStamp);
        table[row][2] = QString::number(interval.ms);
        ++row;
    }

    // Every indicator, as the indicator table lists them; "-" where it shows "-".
    row = 1;
    for (const CalcResult &result : calcResults) {
        table[row][4] = result.name;
        table[row][5] = result.isDefined() ? QString::number(result.value, 'f', 2) : CalcResult::undefinedText();
        table[row][6] = result.unit;
        ++row;
    }

    row = 2;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it, ++row) {
        table[row][8] = QString::number(it.key());
        table[row][9] = QString::number(it.value());
    }

    row = 2;
    for (const auto &[frequency, value] : finiteBins(rrSpectrumFrequencies, rrSpectrum)) {
        table[row][11] = QString::number(frequency, 'f', 4);
        table[row][12] = QString::number(value, 'f', 2);
        ++row;
    }

    // A record's name may hold the separator or a quote.
    QString text = CsvText::field(recordBaseName() + segmentMark(), separator) + lineEnd;
    for (const QStringList &cells : std::as_const(table))
        text += CsvText::line(cells.mid(1), separator) + lineEnd;
    return text;
}

QString SegmentExport::recordTimeText() const
{
    int fields[5] = {0, 0, 0, 0, 0}; // year, month, day, hour, minute
    const QFileInfo info(m_recordPath);
    const QDateTime born = info.exists() ? info.fileTime(QFileDevice::FileBirthTime) : QDateTime();
    if (born.isValid() && born.date().year() != 0) {
        const QDate date = born.date();
        const QTime time = born.time();
        fields[0] = date.year();
        fields[1] = date.month();
        fields[2] = date.day();
        fields[3] = time.hour();
        fields[4] = time.minute();
    } else {
        // Records are named by the time they were started, "2024.03.05-14.07.09.123".
        const QString base = recordBaseName();
        if (base.count(QLatin1Char('.')) >= 5 && base.contains(QLatin1Char('-'))) {
            const QList<QString> parts = TextHelper::multisplit(
                base, {QStringLiteral("."), QStringLiteral("-")}, Qt::SkipEmptyParts);
            if (parts.size() >= 5) {
                for (int i = 0; i < 5; ++i)
                    fields[i] = parts.at(i).toInt();
            }
        }
    }
    const auto two = [](int value) { return TextHelper::zeroPad(value, 2); };
    return two(fields[0] % 100) + QLatin1Char('.') + two(fields[1]) + QLatin1Char('.')
         + two(fields[2]) + QLatin1Char(' ') + two(fields[3]) + QLatin1Char('.') + two(fields[4]);
}

QString SegmentExport::xlsxSheetName(KavrolinthCommon::ExportListNameFormat format) const
{
    const QString mark = segmentMark();
    QString middle = format == KavrolinthCommon::ExportList_Filename ? recordBaseName()
                                                                      : recordTimeText();
    QString patient;
    if (format == KavrolinthCommon::ExportList_Name_DateTime) {
        const qsizetype room = XlsxDocument::MaxSheetNameLength - middle.size() - mark.size() - 3;
        patient = TextHelper::cutToLength(getPatientName(), room);
    }
    const auto join = [&] {
        QStringList parts;
        for (const QString &part : {patient, middle, mark}) {
            if (!part.isEmpty())
                parts.append(part);
        }
        return parts.join(QLatin1Char('|'));
    };
    // The workbook would cut a long name at its end, taking the segment mark
    // with it, and two segments of one record would no longer be told apart.
    const qsizetype excess = join().size() - XlsxDocument::MaxSheetNameLength;
    if (excess > 0)
        middle = TextHelper::cutToLength(middle, middle.size() - excess);
    return join();
}

void SegmentExport::toXlsx(XlsxDocument *doc, KavrolinthCommon::ExportListNameFormat format) const
{
    if (!doc)
        return;
    const QString name = xlsxSheetName(format);
    doc->addSheet(name);
    doc->selectSheet(name);

    enum Column { A = 1, B, C, D, E, F, G, H, I, J, K, L };
    const QString unit = KavrolinthCommon::itemText(dimension);

    doc->write(1, A, tr("RR_TS"));
    doc->write(1, B, tr("RR_raw"));
    int row = 2;
    for (const Interval &interval : acceptedIntervals(rrMarked, peaks)) {
        doc->write(row, A, interval.timeStamp);
        doc->write(row, B, qint64(interval.ms));
        ++row;
    }
    const int lastIntervalRow = row - 1;

    doc->write(1, D, tr("params"));
    row = 2;
    for (const CalcResult &result : calcResults) {
        doc->write(row, D, result.name);
        if (result.isDefined())
            doc->write(row, E, cellNumber(result.value));
        else
            doc->write(row, E, CalcResult::undefinedText());
        doc->write(row, F, result.unit);
        ++row;
    }
    doc->write(row + 2, D, QCoreApplication::translate("Generic", "PatientName"));
    doc->write(row + 2, E, getPatientName());
    doc->write(row + 3, D, QCoreApplication::translate("Generic", "PatientComment"));
    doc->write(row + 3, E, getPatientComment());

    doc->write(1, H, tr("Deviation"));
    doc->write(2, H, unit);
    doc->write(2, I, tr("values"));
    row = 3;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it, ++row) {
        doc->write(row, H, it.key());
        doc->write(row, I, it.value());
    }
    const int lastHistogramRow = row - 1;

    doc->write(1, K, tr("Spectrum"));
    doc->write(2, K, tr("Frequency"));
    doc->write(2, L, tr("Values"));
    row = 3;
    for (const auto &[frequency, value] : finiteBins(rrSpectrumFrequencies, rrSpectrum)) {
        doc->write(row, K, cellNumber(frequency));
        doc->write(row, L, cellNumber(value));
        ++row;
    }
    const int lastSpectrumRow = row - 1;

    const QSize chartSize(700, 300);
    constexpr int chartColumn = 13; // N
    const auto chart = [&](int anchorRow, const XlsxCellRange &range, bool categories,
                           const QString &title) {
        XlsxChart *made = doc->insertChart(anchorRow, chartColumn, chartSize);
        if (!made)
            return;
        made->setChartType(XlsxChart::ColumnChart);
        made->addSeries(range, nullptr, false, categories, categories);
        made->setChartTitle(title);
    };
    if (lastIntervalRow - 1 > 2) {
        chart(0, XlsxCellRange(2, B, lastIntervalRow, B), false,
              tr("Intervallogramm") + QStringLiteral(", ")
                  + KavrolinthCommon::itemText(KavrolinthCommon::MS));
    }
    if (!histogram.isEmpty())
        chart(17, XlsxCellRange(3, H, lastHistogramRow, I), true,
              tr("Deviation") + QStringLiteral(", ") + unit);
    // Bins that were all skipped leave no range; one would reach into the headers.
    if (rrSpectrumFrequencies.size() > 2 && lastSpectrumRow >= 3)
        chart(34, XlsxCellRange(3, K, lastSpectrumRow, L), true, tr("Spectrum"));

    doc->autosizeColumnWidth();
}
