/*
 * Mirrors the HRV band limits between this object's properties and KavrolinthCommon. The link is
 * the setting name, a template prefix plus a band name, so both directions read or write
 * properties by name. A change on either side arrives as a signal and is copied across, while one
 * shared flag keeps the echo of that copy from starting another.
 */
#include "DravisoneSettings.h"

#include <QScopedValueRollback>

namespace {

// The texts of the export behaviours, for the catalogues.
[[maybe_unused]] const char *const exportBehaviorTexts[] = {
    QT_TRANSLATE_NOOP("OnExportBehavior", "OnExport_OpenFile"),
    QT_TRANSLATE_NOOP("OnExportBehavior", "OnExport_OpenFolder"),
    QT_TRANSLATE_NOOP("OnExportBehavior", "OnExport_DoNothing"),
};

const QString rodentPrefix = QStringLiteral("Rodent");
const QString humanPrefix = QStringLiteral("Human");

} // namespace

DravisoneSettings::DravisoneSettings(QObject *parent)
    : BaseDravisoneSettings(parent)
{
    qRegisterMetaType<OnExportBehavior>("DravisoneSettings::OnExportBehavior");

    KavrolinthCommon *common = KavrolinthCommon::instance();
    connect(common, &KavrolinthCommon::templateChanged, this, &DravisoneSettings::takeBandsOver);
    connect(this, &AbstractSettings::propertyChanged, this, &DravisoneSettings::handBandOver);
    // No signal announces the initial values, so they are handed over here, one band at a time.
    for (const auto t : {KavrolinthCommon::Rodent, KavrolinthCommon::Human}) {
        for (const QString &band : KavrolinthCommon::bandNames())
            handBandOver(bandSettingName(t, band));
    }
}

QString DravisoneSettings::bandSettingName(KavrolinthCommon::ECGProcessingTemplate t, const QString &band)
{
    if (!KavrolinthCommon::bandNames().contains(band))
        return QString();
    return (t == KavrolinthCommon::Rodent ? rodentPrefix : humanPrefix) + band;
}

void DravisoneSettings::handBandOver(const QString &name)
{
    const bool rodent = name.startsWith(rodentPrefix);
    if (m_exchangingBands || (!rodent && !name.startsWith(humanPrefix)))
        return;
    // For example, "HumanVLF" loses its first five characters and leaves "VLF".
    const QString band = name.mid((rodent ? rodentPrefix : humanPrefix).size());
    // A setting may merely begin with a template's prefix without being a band.
    if (!KavrolinthCommon::bandNames().contains(band))
        return;
    // The vocabulary announces every band it is given, our own included;
    // there is nothing to take back from that announcement.
    QScopedValueRollback<bool> exchanging(m_exchangingBands, true);
    KavrolinthCommon::instance()->setBandRange(rodent ? KavrolinthCommon::Rodent : KavrolinthCommon::Human,
                                               band, property(name.toLatin1().constData()).toPointF());
}

void DravisoneSettings::takeBandsOver()
{
    // Without this, the first band the constructor hands over could bring the vocabulary's old
    // values back over the bands still waiting their turn.
    if (m_exchangingBands)
        return;
    // Values that came from the vocabulary are not handed back to it.
    QScopedValueRollback<bool> exchanging(m_exchangingBands, true);
    for (const auto t : {KavrolinthCommon::Rodent, KavrolinthCommon::Human}) {
        for (const SpectrumBand &band : KavrolinthCommon::instance()->bands(t))
            setProperty(bandSettingName(t, band.name).toLatin1().constData(), band.range);
    }
}
