#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class VXSettings;

// What the user has to be told about the program's files without a modal
// box in the way of the start: a settings file that could not be read
// completely and was set aside, one of which nothing could be read (a
// record's, read by the records tree), a settings file that is no file at all or
// cannot be written, a data folder where nothing can be saved, a journal of
// a zip transfer ended with the program that was left as it is.
// The main window shows them in its notice bar; each text is kept once.
// One instance for the process, made on first use (start-up makes it
// before the settings are read, so no set-aside file is missed).
//
// GUI thread only.
class UserNotices : public QObject
{
    Q_OBJECT
public:
    static UserNotices *instance();

    // Every notice so far, oldest first.
    QList<QString> notices() const { return m_notices; }
    // Adds the text unless it is there already.
    void add(const QString &text);
    // Takes the text away (what it told is over); nothing when it is not there.
    void remove(const QString &text);
    // Forgets every notice (a test's fresh start).
    void clear()
    {
        m_notices.clear();
        m_unsaved.clear();
        m_unread.clear();
    }

    // Adds the notice about `folder` when nothing can be written there (it
    // cannot be created, or a file cannot be created in it); true when it
    // can be written.
    bool checkDataFolder(const QString &folder);
    // Whether a file can be created (and removed again) in the folder.
    static bool folderWritable(const QString &folder);
    // Adds the notice about the settings file when something other than a
    // regular file (a folder, a FIFO) is in its place: the settings start
    // from their defaults and no change can be saved. True when it is a
    // regular file or missing.
    bool checkSettingsFile(const QString &file);
    // Tells when a save of the settings' file fails (a read-only file, made
    // so before the start or while the program runs): every change looks
    // applied and would be lost at the next start. Once per file until a
    // save of it works again.
    void watchSaves(VXSettings *settings);

    static QString damagedText(const QString &file, const QString &copy);
    static QString unreadText(const QString &file, const QString &why);
    static QString unwritableText(const QString &folder);
    static QString notAFileText(const QString &file, const QString &kind);
    static QString unsavedText(const QString &file, const QString &reason);

signals:
    void added(const QString &text);
    void removed(const QString &text);

private:
    UserNotices();
    QList<QString> m_notices;
    // Settings files whose saves fail, with the notice told of each.
    QHash<QString, QString> m_unsaved;
    // Settings files nothing could be read of, with the notice told of each
    // (until it is set aside).
    QHash<QString, QString> m_unread;
};
