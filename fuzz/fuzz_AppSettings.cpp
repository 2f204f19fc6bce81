// The application's "Settings.xml" with its annotation presets and HRV band
// limits: any bytes read as the settings file, then the presets taken from
// it and the bands handed to the HRV vocabulary. Enumerations hold only the
// values they name, band limits are numbers, and what was read writes back
// out and reads back the same.
#include "DravisoneSettings.h"
#include "FuzzSupport.h"
#include "KavrolinthCommon.h"
#include "RecordLabel.h"
#include "RecordLabelsModel.h"

#include <QFile>
#include <QMetaEnum>
#include <QMetaProperty>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The settings save themselves on every change, and their virtual-device
    // settings live beside them: both in this run's own folder.
    static const QString path = [] {
        BaseDravisoneSettings::SettingsFilePath = FuzzSupport::scratchPath(QStringLiteral("Settings.xml"));
        return BaseDravisoneSettings::SettingsFilePath;
    }();
    static DravisoneSettings settings;
    static DravisoneSettings again;
    settings.setAutoSave(false);
    again.setAutoSave(false);
    settings.loadDefaults();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    settings.reload();

    const QMetaObject *meta = settings.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isEnumType() || property.isFlagType())
            continue;
        const int value = property.read(&settings).toInt();
        FuzzSupport::require(property.enumerator().valueToKey(value) != nullptr,
                             "an enumeration setting holds a value it names");
    }
    for (KavrolinthCommon::ECGProcessingTemplate t : {KavrolinthCommon::Human, KavrolinthCommon::Rodent}) {
        for (const SpectrumBand &band : KavrolinthCommon::instance()->bands(t))
            FuzzSupport::require(std::isfinite(band.range.x()) && std::isfinite(band.range.y()),
                                 "a band limit is a number");
    }
    {
        RecordLabelsModel presets(&settings, QStringLiteral("RecordLabels"));
        FuzzSupport::require(presets.labels().size() == RecordLabelsModel::Count, "ten presets");
    }

    FuzzSupport::requireXmlReadsBack(settings, again);
    FuzzSupport::inputDone();
    return 0;
}
