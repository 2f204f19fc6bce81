#pragma once

#include "SpectrumBand.h"

#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

// The HRV vocabulary that the settings, the record analysis, the panels and
// the exports share: the ECG template, the RR unit and the worksheet-name
// format with their item texts, the spectral bands of both templates, and the
// conversion of RR values between milliseconds and beats per minute.
//
// One object for the process, created on first use and never destroyed; the
// band lists start at the built-in limits and change only through
// setBandRange. GUI thread only.
class KavrolinthCommon : public QObject
{
    Q_OBJECT
public:
    // A template number from a stored setting may name neither; the fixed
    // underlying type keeps such a number a valid value that falls back.
    enum ECGProcessingTemplate : int { Human = 0, Rodent = 1 };
    Q_ENUM(ECGProcessingTemplate)
    // Likewise a unit number that names neither passes through unconverted.
    enum DimensionRR : int { BPM = 0, MS = 1 };
    Q_ENUM(DimensionRR)
    enum ExportListNameFormat {
        ExportList_Name_DateTime = 0,
        ExportList_DateTime = 1,
        ExportList_Filename = 2
    };
    Q_ENUM(ExportListNameFormat)

    // Position of each band in every band list (and in bandNames()).
    enum BandIndex { VLFBand = 0, LFBand = 1, HFBand = 2, UHFBand = 3, TPBand = 4 };

    // The unit RR values are shown and exported in, for the whole process.
    // The application model keeps it equal to its DimensionRR setting.
    static inline DimensionRR CurrentDimensionRR = BPM;

    static KavrolinthCommon *instance();

    // "VLF", "LF", "HF", "UHF", "TP", in BandIndex order.
    static const QStringList &bandNames();
    // The built-in limits of a template (Rodent for Rodent, Human for any
    // other value).
    static QList<SpectrumBand> defaultBands(ECGProcessingTemplate t);

    // A copy of the current list of the template (Rodent for Rodent, Human
    // for any other value), five bands in BandIndex order.
    QList<SpectrumBand> bands(ECGProcessingTemplate t) const;
    // Sets the limits of the band named exactly (case-sensitive) `name` and
    // emits templateChanged, even when they did not change. An unknown name
    // changes nothing, emits nothing and gives false.
    bool setBandRange(ECGProcessingTemplate t, const QString &name, const QPointF &range);

    // An RR value from one unit into the other: 60000 / value either way,
    // computed as ms -> (1000 / ms) * 60 and bpm -> 1000 / (bpm / 60). 0 stays
    // 0, the sign is kept (a rejected interval stays negative), NaN stays
    // NaN; the same unit, or a unit outside the enumeration, gives the value
    // back.
    static float convert(float value, DimensionRR from, DimensionRR to);
    // A millisecond value in the unit `to`.
    static float toDimension(float ms, DimensionRR to);

    // The text shown for an enumeration value: its key translated with the
    // enumeration's name as context, the key itself where no catalogue has
    // it; empty for a value outside the enumeration.
    template <typename Enum>
    static QString itemText(Enum value)
    {
        return itemText(QMetaEnum::fromType<Enum>(), int(value));
    }
    static QString itemText(const QMetaEnum &enumeration, int value);
    // The frequency unit as the RR unit context translates it ("Hz").
    static QString hertzText();

signals:
    // After every successful setBandRange.
    void templateChanged();

private:
    KavrolinthCommon();

    QList<SpectrumBand> m_human;
    QList<SpectrumBand> m_rodent;
};
