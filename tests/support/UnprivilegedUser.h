#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace kavtest {

// Runs a scope of a test with an ordinary user's rights, so that file modes
// bind as they do for the program's users: root (as CI runs) writes a 444
// file and into a 555 folder anyway.
//
// As root the whole process (every thread) takes the real and effective user
// and group "nobody" (65534) with no supplementary groups; the saved IDs stay
// root's, so the destructor returns to root for the checks and the clean-up.
// Before that, the given paths (folders with all they hold) are given to
// nobody, and every folder on the way to them that nobody could not pass
// (the test's temporary HOME is root's, mode 700) is opened for passing
// only, until the scope ends. Make the fixture as root first; set its modes
// before or inside the scope, as the case needs.
//
// Run as any other user the scope changes nothing: the modes bind already.
class UnprivilegedUser
{
public:
    static constexpr uid_t kNobody = 65534;

    explicit UnprivilegedUser(const QStringList &ownPaths = {});
    ~UnprivilegedUser();
    UnprivilegedUser(const UnprivilegedUser &) = delete;
    UnprivilegedUser &operator=(const UnprivilegedUser &) = delete;

    // False when the rights could not be dropped; errorString() says why.
    // A test should fail then, not pass as root.
    bool isActive() const { return m_active; }
    QString errorString() const { return m_error; }

private:
    struct Mode
    {
        QByteArray path;
        mode_t mode;
    };
    void openWayTo(const QString &path);
    bool m_dropped = false;
    bool m_active = false;
    QString m_error;
    QList<Mode> m_openedFolders;
    QList<gid_t> m_groups;
};

} // namespace kavtest
