#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// Where the operating system keeps the programs it starts when a user logs on,
// and how the maker's separate registration program is run. An entry is a
// name (the program's file name) with a command; AutorunHelper works only
// through this interface, so tests can put a double in its place.
//
// The native form on Linux is an XDG autostart entry (XdgAutorunPlatform).
class AutorunPlatform
{
public:
    virtual ~AutorunPlatform();

    // The command that starts the program at absolutePath (native separators)
    // with no arguments, as the entry stores it.
    virtual QString commandFor(const QString &absolutePath) const = 0;
    // The command of the entry `name`; an invalid QVariant when there is none.
    virtual QVariant entry(const QString &name) const = 0;
    // Creates or replaces the entry; false when it could not be written.
    virtual bool writeEntry(const QString &name, const QString &command) = 0;
    // Removes the entry; true when none is left.
    virtual bool removeEntry(const QString &name) = 0;

    // Starts the registration program detached with these arguments; false
    // when it could not be started (for example, because it is not there).
    virtual bool startRegistrationProgram(const QStringList &arguments) = 0;
    // How long, in milliseconds, to wait for the registration program to
    // bring the entry into the requested state.
    virtual int registrationTimeout() const = 0;

    // The platform used by AutorunHelper's path-only constructor and its
    // static functions: the native one unless replaced.
    static std::shared_ptr<AutorunPlatform> current();
    // Replaces it (tests); null restores the native one.
    static void setCurrent(std::shared_ptr<AutorunPlatform> platform);

private:
    // Defined per operating system.
    static std::shared_ptr<AutorunPlatform> createNative();
};
