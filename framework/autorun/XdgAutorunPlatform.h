#pragma once

#include "AutorunPlatform.h"

// Autorun entries as XDG autostart files: the entry `name` is the file
// "<name>.desktop" in the "autostart" folder of the user's configuration
// folder ($XDG_CONFIG_HOME, by default ~/.config), and its command is the
// file's Exec key. A file marked Hidden=true counts as no entry.
//
// The registration program is "StelmarquinAutorun.exe" in the application
// folder; it does not exist on Linux, so that route always fails after the
// registration time-out.
class XdgAutorunPlatform : public AutorunPlatform
{
public:
    explicit XdgAutorunPlatform(int registrationTimeoutMs = 30000);

    // The folder of the entries, ending with "/".
    static QString autostartFolder();
    // The file of the entry `name`; empty for a name that cannot be a file name.
    static QString entryFile(const QString &name);

    // The path in double quotes, with the characters the Exec key reserves
    // inside quotes (" ` $ \) escaped and "%" doubled.
    QString commandFor(const QString &absolutePath) const override;
    QVariant entry(const QString &name) const override;
    bool writeEntry(const QString &name, const QString &command) override;
    bool removeEntry(const QString &name) override;
    bool startRegistrationProgram(const QStringList &arguments) override;
    int registrationTimeout() const override;

private:
    int m_registrationTimeout;
};
