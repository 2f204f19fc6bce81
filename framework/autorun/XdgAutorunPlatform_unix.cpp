/*
 * Stores each autorun entry as a small desktop file and reads its command back. A command passes
 * through two layers of escaping: commandFor quotes the path for Exec, then writeEntry escapes the
 * result as a file value. Reading undoes only the second layer, so entry returns the same text
 * that commandFor produced, which AutorunHelper relies on when it compares the two.
 */
#include "XdgAutorunPlatform.h"

#include "FileUtilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The string escapes of a desktop-entry value.
QString escapeValue(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A path /opt/a$b is quoted by commandFor as "/opt/a\$b", and its backslash is doubled
        // here to give "/opt/a\\$b" in the file.
        if (c == QLatin1Char('\\'))
            result += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            result += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            result += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            result += QLatin1String("\\s");
        else
            result += c;
    }
    return result;
}

QString unescapeValue(const QString &text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has no partner and is kept as it is; the size test also
        // keeps the read of the next character in range.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            result += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == QLatin1Char('s'))
            result += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            result += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            result += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            result += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            result += QLatin1Char('\\');
        else
            result += QLatin1Char('\\') + QString(next);
    }
    return result;
}

} // namespace

XdgAutorunPlatform::XdgAutorunPlatform(int registrationTimeoutMs)
    : m_registrationTimeout(registrationTimeoutMs)
{
}

QString XdgAutorunPlatform::autostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/");
}

QString XdgAutorunPlatform::entryFile(const QString &name)
{
    // A slash would lead out of the autostart folder. For a refused name entry finds nothing,
    // writeEntry fails and removeEntry reports success.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return QString();
    return autostartFolder() + name + QStringLiteral(".desktop");
}

QString XdgAutorunPlatform::commandFor(const QString &absolutePath) const
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : absolutePath) {
        // The percent sign starts a field code in Exec, so it is doubled rather than given a
        // backslash: /opt/50% becomes "/opt/50%%".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QVariant XdgAutorunPlatform::entry(const QString &name) const
{
    QFile file(entryFile(name));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QVariant();
    bool inMainGroup = false;
    bool hidden = false;
    // Stays invalid when the file has no Exec key; if the key is repeated, the last one counts.
    QVariant exec;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys of other groups are skipped, so the Exec of an additional action is not
            // mistaken for the program's command.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Only the first equals sign separates key from value, so a command may contain more of
        // them.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals < 0 || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.left(equals).trimmed();
        // Trimming has to come first, or a leading space restored from "\s" would be lost again.
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    return hidden ? QVariant() : exec;
}

bool XdgAutorunPlatform::writeEntry(const QString &name, const QString &command)
{
    const QString path = entryFile(name);
    if (path.isEmpty() || !QDir().mkpath(autostartFolder()))
        return false;
    // The content is built from nothing, so other keys of an existing file are not carried over; a
    // Hidden=true in it goes as well, and the entry counts again.
    const QString content = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapeValue(name)
                            + QStringLiteral("\nExec=") + escapeValue(command) + QLatin1Char('\n');
    return FileUtilities::replaceFile(path, content.toUtf8());
}

bool XdgAutorunPlatform::removeEntry(const QString &name)
{
    const QString path = entryFile(name);
    if (path.isEmpty())
        return true;
    QFile::remove(path);
    // Tests for the file instead of using the result of remove, which is false for a file that was
    // never there.
    return !QFile::exists(path);
}

bool XdgAutorunPlatform::startRegistrationProgram(const QStringList &arguments)
{
    const QString folder = QCoreApplication::applicationDirPath();
    // Returns once the program has started, without waiting for it to end; the application folder
    // is also its working directory.
    return QProcess::startDetached(folder + QStringLiteral("/StelmarquinAutorun.exe"), arguments, folder);
}

int XdgAutorunPlatform::registrationTimeout() const
{
    return m_registrationTimeout;
}
