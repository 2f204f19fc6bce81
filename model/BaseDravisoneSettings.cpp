/*
 * Keeps the program's settings in an XML file and holds a second settings object for the virtual
 * devices, whose file lies in the same folder. The update server's address goes through a check
 * that turns it into a full https URL or an empty string, and the result is handed to
 * VersionChecker at construction and again on each change signal. The default language follows the
 * system's where possible.
 */
#include "BaseDravisoneSettings.h"

#include "LanguageContext.h"
#include "VersionChecker.h"
#include "VirtualDevicesSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaEnum>
#include <QUrl>

namespace {

// The texts of the language choices, for the catalogues.
[[maybe_unused]] const char *const languageTexts[] = {
    QT_TRANSLATE_NOOP("DravisoneLanguage", "en_US"),
    QT_TRANSLATE_NOOP("DravisoneLanguage", "ru_RU"),
};

} // namespace

QString BaseDravisoneSettings::virtualDevicesFilePath(const QString &settingsFile)
{
    // Without a settings file the virtual devices stay in memory too, rather
    // than landing in whatever the working folder is.
    if (settingsFile.isEmpty())
        return QString();
    return QFileInfo(settingsFile).absolutePath() + QStringLiteral("/VirtualDevices.xml");
}

BaseDravisoneSettings::BaseDravisoneSettings(QObject *parent)
    : VXSettings(SettingsFilePath, true, parent, XML)
{
    qRegisterMetaType<DravisoneLanguage>("BaseDravisoneSettings::DravisoneLanguage");

    // Passing this as parent ties the object's lifetime to these settings, so callers of the
    // getter must not delete it.
    m_virtualDevices = new VirtualDevicesSettings(virtualDevicesFilePath(SettingsFilePath), true, this, XML);
    m_virtualDevices->reload();

    connect(this, &BaseDravisoneSettings::changedUpdateServer, this,
            [](const QString &address) { VersionChecker::setBaseUrl(updateCheckUrl(address)); });
    // The connection above reports later changes only, so the present address is handed over once
    // here.
    VersionChecker::setBaseUrl(updateCheckUrl(getUpdateServer()));
}

VirtualDevicesSettings *BaseDravisoneSettings::virtualDevicesSettings() const
{
    return m_virtualDevices;
}

BaseDravisoneSettings::DravisoneLanguage BaseDravisoneSettings::defaultLanguage()
{
    const QString system = LanguageContext::systemLanguage();
    bool listed = false;
    // An unknown key yields -1, which is no language, hence the separate flag.
    const int value = QMetaEnum::fromType<DravisoneLanguage>().keyToValue(system.toLatin1().constData(), &listed);
    if (listed && LanguageContext::hasLanguage(system))
        return DravisoneLanguage(value);
    return en_US;
}

QString BaseDravisoneSettings::defaultLanguageKey() const
{
    return QString::fromLatin1(QMetaEnum::fromType<DravisoneLanguage>().valueToKey(defaultLanguage()));
}

QString BaseDravisoneSettings::updateCheckUrl(const QString &address)
{
    QString server = address.trimmed();
    if (server.isEmpty())
        return QString();
    if (!server.contains(QLatin1String("://")))
        server.prepend(QLatin1String("https://"));
    const QUrl url(server, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return QString();
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server + QStringLiteral("/repo/version.php");
}
