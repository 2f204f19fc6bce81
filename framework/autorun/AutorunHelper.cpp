/*
 * Ties a program file to its autorun entry: the constructor derives the entry's name and expected
 * command, and the queries compare that command with what the platform holds at the moment of the
 * call. Changes go either straight to the platform or through the registration program, and in
 * both cases reading the entry back decides the result.
 */
#include "AutorunHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

AutorunHelper::AutorunHelper(const QString &path)
    : AutorunHelper(path, AutorunPlatform::current())
{
}

AutorunHelper::AutorunHelper(const QString &path, std::shared_ptr<AutorunPlatform> platform)
    : m_platform(std::move(platform))
    , m_path(path)
{
    const QFileInfo info(path);
    // The name is taken even when no file is there, so an entry left by a program since deleted
    // can still be found by isValid.
    m_name = info.fileName();
    if (info.isFile()) {
        m_path = QDir::toNativeSeparators(info.absoluteFilePath());
        m_command = m_platform->commandFor(m_path);
    }
}

bool AutorunHelper::isInAutoRun() const
{
    const QVariant value = settingsValue();
    // The validity test matters when the command is empty: a missing entry also reads as an empty
    // string and would otherwise match.
    return value.isValid() && value.toString() == m_command;
}

bool AutorunHelper::isValid() const
{
    return settingsValue().isValid();
}

bool AutorunHelper::isPathValid() const
{
    return QFileInfo(m_path).isFile();
}

QVariant AutorunHelper::settingsValue() const
{
    return m_name.isEmpty() ? QVariant() : m_platform->entry(m_name);
}

bool AutorunHelper::setInAutorun(bool on)
{
    if (!isPathValid())
        return false;
    if (on) {
        m_platform->writeEntry(m_name, m_command);
        return isInAutoRun();
    }
    m_platform->removeEntry(m_name);
    return !isInAutoRun();
}

bool AutorunHelper::isAppInAutorun(const QString &path)
{
    return AutorunHelper(path).isInAutoRun();
}

bool AutorunHelper::setAppInAutorun(const QString &path, bool on)
{
    return AutorunHelper(path).setInAutorun(on);
}

bool AutorunHelper::isThisAppInAutorun()
{
    return isAppInAutorun(QCoreApplication::applicationFilePath());
}

bool AutorunHelper::setThisAppInAutorun(bool on)
{
    return setAppInAutorun(QCoreApplication::applicationFilePath(), on);
}

bool AutorunHelper::setAppInAutorunUsingExe(const QString &path, bool on, bool third)
{
    // With `third` the wanted state is not passed on, but the wait below still uses it.
    const QStringList arguments = third ? QStringList{QStringLiteral("-b"), path}
                                        : QStringList{QStringLiteral("-f"), path,
                                                      on ? QStringLiteral("-y") : QStringLiteral("-n")};
    // Held for the whole wait, so a handler run by processEvents that replaces the current
    // platform does not change the one being polled.
    std::shared_ptr<AutorunPlatform> platform = AutorunPlatform::current();
    platform->startRegistrationProgram(arguments);

    // Polls rather than spins: the program needs the processor more than we do.
    QElapsedTimer stopwatch;
    stopwatch.start();
    // The state is tested before the time, so an entry already as requested ends the wait at once.
    // Each pass builds a new helper, which looks at the program file afresh.
    while (AutorunHelper(path, platform).isInAutoRun() != on && stopwatch.elapsed() < platform->registrationTimeout()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(10);
    }
    return AutorunHelper(path, platform).isInAutoRun() == on;
}

bool AutorunHelper::setThisAppInAutorunUsingExe(bool on)
{
    return setAppInAutorunUsingExe(QCoreApplication::applicationFilePath(), on, false);
}
