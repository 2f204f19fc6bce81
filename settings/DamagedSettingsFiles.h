#pragma once

#include <QObject>
#include <QString>

// Where the settings objects announce a settings file that could not be read
// completely and was set aside before it would have been overwritten, so
// the application can tell the user which file it was and where the copy
// is; and one of which nothing could be read at all (a reader that never
// writes it, as the records tree, would otherwise leave its values empty
// without a word). One instance for the process, made on first use.
//
// GUI thread only.
class DamagedSettingsFiles : public QObject
{
    Q_OBJECT
public:
    static DamagedSettingsFiles *instance();

    // Emits setAside; called by the settings objects.
    void announce(const QString &file, const QString &copy);
    // Emits unread; called by the settings objects.
    void announceUnread(const QString &file, const QString &why);

signals:
    // `file` was renamed to `copy`; a fresh file takes its place.
    void setAside(const QString &file, const QString &copy);
    // Nothing of `file` could be read, for the reason `why`.
    void unread(const QString &file, const QString &why);

private:
    DamagedSettingsFiles() = default;
};
