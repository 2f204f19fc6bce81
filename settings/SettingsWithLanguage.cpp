#include "SettingsWithLanguage.h"

#include "AbstractMetaDescriptor.h"
#include "AppHelper.h"
#include "LanguageContext.h"

SettingsWithLanguage::SettingsWithLanguage(QString filePath, bool autoSave, QList<QString> languages,
                                           QObject *parent, VXSettingsFormat format)
    : VXSettings(filePath, autoSave, parent, format)
{
    m_firstLoad = connect(this, &VXSettings::reloaded, this,
                          [this, languages] { firstLoad(languages); });
}

void SettingsWithLanguage::firstLoad(QList<QString> languages)
{
    // Later reloads only change the stored value.
    disconnect(m_firstLoad);

    AbstractMetaDescription *record = metaDescriptor()->propertyByName(QStringLiteral("Language"));
    record->choices = languages;
    const QString system = LanguageContext::systemLanguage();
    if (languages.contains(system))
        record->defaultText = system;
    else if (!languages.isEmpty())
        record->defaultText = languages.first();
    // Loading is over, so this saves the file when auto-save is on; the
    // notice is not connected yet, so filling in the default shows nothing.
    if (getLanguage().isEmpty())
        record->setValue(record->defaultText);
    LanguageContext::setLanguage(getLanguage());

    connect(this, &SettingsWithLanguage::changedLanguage, this, &SettingsWithLanguage::languageChanged);
}

void SettingsWithLanguage::languageChanged(const QString &value)
{
    // A code without catalogues is stored like any other, but neither
    // applied nor announced.
    if (!LanguageContext::hasLanguage(value))
        return;
    LanguageContext::setLanguage(value);
    AppHelper::warningMessage(tr("Language will be changed on program restart"), QString(),
                              QMessageBox::Warning);
}
