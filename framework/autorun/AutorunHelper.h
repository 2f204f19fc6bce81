#pragma once

#include "AutorunPlatform.h"

#include <QString>
#include <QVariant>

#include <memory>

// Registers a program to be started when a user logs on, and tells whether it
// is. The entry is named after the program's file name and holds the command
// that starts the program at its absolute path without arguments. The entry
// can be written directly or left to the maker's registration program.
//
// A plain copyable value; copies share one platform. GUI thread.
class AutorunHelper
{
public:
    // For the program at `path`, on AutorunPlatform::current().
    explicit AutorunHelper(const QString &path);
    AutorunHelper(const QString &path, std::shared_ptr<AutorunPlatform> platform);

    // The absolute path in native separators; the path as given when no
    // program file is there.
    QString path() const { return m_path; }
    // The command the entry holds when registered; empty when no program
    // file is there.
    QString command() const { return m_command; }
    // The program's file name with its suffix: the name of the entry.
    QString name() const { return m_name; }

    // An entry of that name holds exactly this program's command.
    bool isInAutoRun() const;
    // An entry of that name exists, whatever it holds.
    bool isValid() const;
    // A program file is at the path.
    bool isPathValid() const;
    // The entry's command; invalid when there is none.
    QVariant settingsValue() const;
    // Writes or removes the entry and reads it back: true when it is now as
    // requested. False, with nothing changed, when no program file is there.
    bool setInAutorun(bool on);

    static bool isAppInAutorun(const QString &path);
    static bool setAppInAutorun(const QString &path, bool on);
    static bool isThisAppInAutorun();
    static bool setThisAppInAutorun(bool on);

    // Lets the registration program change the entry: arguments "-f", path
    // and "-y" or "-n", or with `third` "-b" and path. Waits, keeping the
    // event loop running, until the entry is as requested or the platform's
    // registration time-out has passed; true when it is as requested then.
    static bool setAppInAutorunUsingExe(const QString &path, bool on, bool third);
    static bool setThisAppInAutorunUsingExe(bool on);

private:
    std::shared_ptr<AutorunPlatform> m_platform;
    QString m_path;
    QString m_command;
    QString m_name;
};
