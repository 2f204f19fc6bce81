#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// What the clean-up after zip transfers ended with the program leaves to the
// user: a journal it did not act on (ZipJournal), since someone else could
// have written it, with the files it concerns. Each journal is told once in
// the process, whichever clean-up meets it, through told(), which the
// start-up's notices show.
class ZipJournalNotices : public QObject
{
    Q_OBJECT
public:
    static ZipJournalNotices *instance();

    // Tells of the journal at `journal` unless it was told before: `files`
    // are the places of the records of an import (`records`), else the files
    // the transfer left. Any thread; told() reaches each receiver on its own
    // thread.
    void tellUntrusted(const QString &journal, const QStringList &files, bool records);
    static QString untrustedText(const QString &journal, const QStringList &files, bool records);

signals:
    void told(const QString &text);

private:
    ZipJournalNotices() = default;
    QMutex m_lock;
    QSet<QString> m_told;
};
