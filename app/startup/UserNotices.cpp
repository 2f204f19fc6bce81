/*
 * Turns failures around the program's files into notice texts, each held at most once in a list
 * and announced by signals. Damaged or unread settings files and zip journals report through the
 * signals connected in the constructor, settings saves through watchSaves(), while the two check
 * functions look at the disk when called. All of them end in add(). Texts serve as their own keys,
 * so m_unread and m_unsaved remember which text was told for a file and hand it to remove() later.
 */
#include "UserNotices.h"

#include "DamagedSettingsFiles.h"
#include "GlobalConsole.h"
#include "RegularFile.h"
#include "VXSettings.h"
#include "ZipJournalNotices.h"

#include <QDir>
#include <QTemporaryFile>

UserNotices::UserNotices()
{
    connect(DamagedSettingsFiles::instance(), &DamagedSettingsFiles::setAside, this,
            [this](const QString &file, const QString &copy) {
                // Its copy is where what could not be read is now.
                remove(m_unread.take(file));
                add(damagedText(file, copy));
            });
    connect(DamagedSettingsFiles::instance(), &DamagedSettingsFiles::unread, this,
            [this](const QString &file, const QString &why) {
                const QString text = unreadText(file, why);
                // The same failure told again changes nothing, but a new reason replaces the old
                // notice, and the new one goes to the end of the list.
                if (m_unread.value(file) == text)
                    return;
                remove(m_unread.value(file));
                m_unread.insert(file, text);
                add(text);
            });
    connect(ZipJournalNotices::instance(), &ZipJournalNotices::told, this, &UserNotices::add);
}

UserNotices *UserNotices::instance()
{
    // Never deleted, so the pointer holds until the process ends.
    static UserNotices *notices = new UserNotices();
    return notices;
}

void UserNotices::add(const QString &text)
{
    // Since no empty text gets in, remove() can be given the empty string QHash returns for an
    // unknown file and does nothing.
    if (text.isEmpty() || m_notices.contains(text))
        return;
    // Stored before the signal, so a slot that reads notices() finds it there.
    m_notices.append(text);
    emit added(text);
}

void UserNotices::remove(const QString &text)
{
    if (m_notices.removeAll(text) > 0)
        emit removed(text);
}

bool UserNotices::folderWritable(const QString &folder)
{
    if (!QDir(folder).exists())
        return false;
    // The folder's permission bits say nothing for the superuser or on a
    // file system mounted read-only: try it.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    // Opening creates the file under a unique name; the probe's destructor deletes it on return.
    return probe.open();
}

bool UserNotices::checkDataFolder(const QString &folder)
{
    if (folderWritable(folder))
        return true;
    GlobalConsole::writeItem(QStringLiteral("The data folder %1 cannot be written").arg(folder),
                             QStringLiteral("FILES"));
    add(unwritableText(folder));
    return false;
}

bool UserNotices::checkSettingsFile(const QString &file)
{
    const QString kind = RegularFile::specialKind(file);
    if (kind.isEmpty())
        return true;
    GlobalConsole::writeItem(QStringLiteral("The settings file %1 is %2: defaults used, nothing saved").arg(file, kind),
                             QStringLiteral("FILES"));
    add(notAFileText(file, kind));
    return false;
}

void UserNotices::watchSaves(VXSettings *settings)
{
    connect(settings, &VXSettings::saveFailed, this, [this](const QString &file, const QString &reason) {
        // The first reason stands: a later failure for another reason adds nothing until a save
        // works.
        if (m_unsaved.contains(file))
            return;
        const QString text = unsavedText(file, reason);
        // The exact text is kept because saved brings no reason to build it again from.
        m_unsaved.insert(file, text);
        add(text);
    });
    connect(settings, &VXSettings::saved, this, [this, settings] {
        // The changes are on disk now: the notice that they would be lost
        // goes, and is told again should saving fail once more.
        remove(m_unsaved.take(settings->getFilepath()));
    });
}

QString UserNotices::damagedText(const QString &file, const QString &copy)
{
    // One arg() call fills both places at once: with chained calls, a file named "a%2.xml" would
    // have the copy's path put into its name.
    return tr("The settings file %1 could not be read completely; the values it lost were reset to their "
              "defaults. The damaged file is kept as %2.")
        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(copy));
}

QString UserNotices::unreadText(const QString &file, const QString &why)
{
    return tr("The settings file %1 could not be read (%2); nothing it holds is shown or used.")
        .arg(QDir::toNativeSeparators(file), why);
}

QString UserNotices::unwritableText(const QString &folder)
{
    return tr("Settings and records cannot be saved: the folder %1 cannot be written. Changes will be lost "
              "when the program closes.")
        .arg(QDir::toNativeSeparators(folder));
}

QString UserNotices::unsavedText(const QString &file, const QString &reason)
{
    return tr("Settings changes are not saved: the file %1 cannot be written (%2). They will be lost when the "
              "program closes.")
        .arg(QDir::toNativeSeparators(file), reason);
}

QString UserNotices::notAFileText(const QString &file, const QString &kind)
{
    // Only this one kind has a translation; another, say "a FIFO", is shown as it is: "a special
    // file (a FIFO)".
    const QString what = kind == QLatin1String("a folder") ? tr("a folder") : tr("a special file (%1)").arg(kind);
    return tr("The settings file %1 is %2, not a file: the settings start from their defaults and no change can "
              "be saved. Move it away and start the program again.")
        .arg(QDir::toNativeSeparators(file), what);
}
