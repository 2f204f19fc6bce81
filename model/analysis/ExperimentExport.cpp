#include "Experiment.h"

#include <QFileInfo>

#include <cmath>

QString Experiment::recordBaseName() const
{
    // The settings file's suffix never belongs in a table title or sheet name,
    // also when the record's own suffix is not the usual lower-case one.
    QString name = QFileInfo(m_recordPath).fileName();
    if (name.endsWith(QStringLiteral(".edf")))
        name.chop(4);
    return name;
}

QString Experiment::segmentMark() const
{
    if (segments.size() == 1)
        return QString();
    return QLatin1Char(' ') + tr("О") + QString::number(currentSegment + 1);
}

QString Experiment::toCsvTable(const QString &separator, const QString &lineEnd) const
{
    constexpr int kColumns = 14;
    const qsizetype longest = std::max({rhythmogram.size(), rrSpectrumFrequencies.size(),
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
    table[1][8] = KavrolinthCommon::itemText(KavrolinthCommon::CurrentDimensionRR);
    table[1][9] = tr("values");
    table[1][11] = tr("Frequency");
    table[1][12] = tr("Values");

    qsizetype row = 1;
    qint64 timeStamp = 0;
    for (float value : rhythmogram) {
        if (!(value > 0))
            continue;
        const float ms = KavrolinthCommon::convert(value, KavrolinthCommon::CurrentDimensionRR,
                                                   KavrolinthCommon::MS);
        table[row][1] = QString::number(timeStamp);
        table[row][2] = QString::number(ms, 'f', 0);
        timeStamp = qint64(double(timeStamp) + ms);
        ++row;
    }

    row = 1;
    for (const CalcResult &result : calcResults) {
        if (!std::isfinite(result.value))
            continue;
        table[row][4] = result.name;
        table[row][5] = QString::number(result.value, 'f', 2);
        table[row][6] = result.unit;
        ++row;
    }

    row = 2;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it, ++row) {
        table[row][8] = QString::number(it.key());
        table[row][9] = QString::number(it.value());
    }

    row = 2;
    for (qsizetype i = 0; i < rrSpectrumFrequencies.size() && i < rrSpectrum.size(); ++i) {
        const float frequency = rrSpectrumFrequencies.at(i);
        const float value = rrSpectrum.at(i);
        if (!std::isfinite(frequency) || !std::isfinite(value))
            continue;
        table[row][11] = QString::number(frequency, 'f', 4);
        table[row][12] = QString::number(value, 'f', 2);
        ++row;
    }

    QString text = recordBaseName() + segmentMark() + lineEnd;
    for (const QStringList &cells : std::as_const(table))
        text += cells.mid(1).join(separator) + lineEnd;
    return text;
}
