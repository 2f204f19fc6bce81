/*
 * Holds the spectral band limits of the human and rodent templates and converts interval values
 * between milliseconds and beats per minute. The constructor fills both lists from the built-in
 * limits, setBandRange changes one entry and signals it, and bands hands out the current list.
 * Conversions and item texts use no object state.
 */
#include "KavrolinthCommon.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The item texts, marked so that the catalogue tools find them; looked up at
// run time by enumeration name and key (itemText).
[[maybe_unused]] const char *const itemTextSources[] = {
    QT_TRANSLATE_NOOP("ECGProcessingTemplate", "Human"),
    QT_TRANSLATE_NOOP("ECGProcessingTemplate", "Rodent"),
    QT_TRANSLATE_NOOP("DimensionRR", "BPM"),
    QT_TRANSLATE_NOOP("DimensionRR", "MS"),
    QT_TRANSLATE_NOOP("DimensionRR", "Hz"),
    QT_TRANSLATE_NOOP("ExportListNameFormat", "ExportList_Name_DateTime"),
    QT_TRANSLATE_NOOP("ExportListNameFormat", "ExportList_DateTime"),
    QT_TRANSLATE_NOOP("ExportListNameFormat", "ExportList_Filename"),
};

QList<SpectrumBand> makeBands(const QList<QPointF> &ranges)
{
    QList<SpectrumBand> bands;
    const QStringList &names = KavrolinthCommon::bandNames();
    // Names and ranges are paired by position, so ranges needs at least five entries in BandIndex
    // order.
    for (qsizetype i = 0; i < names.size(); ++i)
        bands.append({names.at(i), ranges.at(i)});
    return bands;
}

} // namespace

KavrolinthCommon::KavrolinthCommon()
    : m_human(defaultBands(Human))
    , m_rodent(defaultBands(Rodent))
{
}

KavrolinthCommon *KavrolinthCommon::instance()
{
    static KavrolinthCommon *const common = new KavrolinthCommon();
    return common;
}

const QStringList &KavrolinthCommon::bandNames()
{
    static const QStringList names = {QStringLiteral("VLF"), QStringLiteral("LF"),
                                      QStringLiteral("HF"), QStringLiteral("UHF"),
                                      QStringLiteral("TP")};
    return names;
}

QList<SpectrumBand> KavrolinthCommon::defaultBands(ECGProcessingTemplate t)
{
    // In both templates TP runs from the start of VLF to the end of HF and leaves UHF out.
    if (t == Rodent)
        return makeBands({{0.15, 0.32}, {0.32, 0.9}, {0.9, 3.5}, {3.5, 10}, {0.15, 3.5}});
    return makeBands({{0.003, 0.04}, {0.04, 0.15}, {0.15, 0.4}, {0.4, 10}, {0.003, 0.4}});
}

QList<SpectrumBand> KavrolinthCommon::bands(ECGProcessingTemplate t) const
{
    return t == Rodent ? m_rodent : m_human;
}

bool KavrolinthCommon::setBandRange(ECGProcessingTemplate t, const QString &name,
                                    const QPointF &range)
{
    const qsizetype index = bandNames().indexOf(name);
    // A limit that is no number would reach the spectrum sums as one.
    if (index < 0 || !std::isfinite(range.x()) || !std::isfinite(range.y()))
        return false;
    QList<SpectrumBand> &list = t == Rodent ? m_rodent : m_human;
    // Lists handed out earlier by bands keep the old limits. The signal follows the change, so a
    // slot that calls bands reads the new ones.
    list[index].range = range;
    emit templateChanged();
    return true;
}

float KavrolinthCommon::convert(float value, DimensionRR from, DimensionRR to)
{
    if (from == to)
        return value;
    // 750 ms gives 80 bpm; 0 is caught because dividing by it would give infinity.
    if (from == MS && to == BPM)
        return value == 0.0f ? 0.0f : (1000.0f / value) * 60.0f;
    if (from == BPM && to == MS) {
        // Tested after the division, so a value tiny enough to round to 0 also gives 0. 80 bpm is
        // 1.333 beats per second, hence 750 ms.
        const float beatsPerSecond = float(double(value) / 60.0);
        return beatsPerSecond == 0.0f ? 0.0f : 1000.0f / beatsPerSecond;
    }
    return value;
}

float KavrolinthCommon::toDimension(float ms, DimensionRR to)
{
    return convert(ms, MS, to);
}

QString KavrolinthCommon::itemText(const QMetaEnum &enumeration, int value)
{
    const char *key = enumeration.valueToKey(value);
    if (!key)
        return QString();
    return QCoreApplication::translate(enumeration.name(), key);
}

QString KavrolinthCommon::hertzText()
{
    // Hz is no key of DimensionRR, so itemText cannot supply it.
    return QCoreApplication::translate("DimensionRR", "Hz");
}
