/*
 * Turns a journal that was not acted on into one translated text and sends it through told() the
 * first time its path comes in.
 */
#include "ZipJournalNotices.h"

#include <QDir>
#include <QMutexLocker>

ZipJournalNotices *ZipJournalNotices::instance()
{
    // Has no deletion anywhere here, so a worker thread still sweeping at exit finds it alive.
    static ZipJournalNotices *notices = new ZipJournalNotices();
    return notices;
}

void ZipJournalNotices::tellUntrusted(const QString &journal, const QStringList &files, bool records)
{
    {
        // Released before the emit: a directly connected receiver that calls back in here would
        // otherwise wait on this mutex forever.
        const QMutexLocker locker(&m_lock);
        if (m_told.contains(journal))
            return;
        m_told.insert(journal);
    }
    emit told(untrustedText(journal, files, records));
}

QString ZipJournalNotices::untrustedText(const QString &journal, const QStringList &files, bool records)
{
    QStringList shown;
    for (const QString &file : files)
        shown.append(QDir::toNativeSeparators(file));
    const QString list = shown.join(QLatin1Char('\n'));
    // Both values go in through one arg() call, so a "%2" within a path stays as it is.
    if (records)
        return tr("An import from a zip archive was ended before it finished. Its journal \"%1\" was not used to "
                  "complete or undo it, since another user could have written it. The records of these files may be "
                  "left partly replaced:\n%2")
            .arg(QDir::toNativeSeparators(journal), list);
    return tr("A zip transfer was ended before it finished. Its journal \"%1\" was not used to remove what it left, "
              "since another user could have written it. These files are left:\n%2")
        .arg(QDir::toNativeSeparators(journal), list);
}
