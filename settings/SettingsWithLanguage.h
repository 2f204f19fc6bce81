#pragma once

#include "VXSettings.h"

#include <QList>
#include <QMetaObject>
#include <QString>

// Settings that hold just the interface language, one of the codes its
// creator passes in. When the file has been loaded for the first time
// (the first reloaded()), the code list becomes the choices of Language, its
// default becomes the system language when listed (else the first code), an
// empty value takes that default, and the value is applied through
// LanguageContext. From then on every change to a code that has catalogues is
// applied and the user is told that it takes effect at the next start; a code
// without catalogues is only stored.
class SettingsWithLanguage : public VXSettings
{
    Q_OBJECT
    KAV_SETTING(QString, Language, "")
    Q_CLASSINFO("LanguageSpecialType", "StringList")

public:
    // The file is not read here: call reload().
    explicit SettingsWithLanguage(QString filePath = QString(), bool autoSave = false,
                                  QList<QString> languages = {}, QObject *parent = nullptr,
                                  VXSettingsFormat format = XML);

private:
    void firstLoad(QList<QString> languages);
    void languageChanged(const QString &value);

    QMetaObject::Connection m_firstLoad;
};
