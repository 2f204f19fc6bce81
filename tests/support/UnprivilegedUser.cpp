/*
 * Takes a root process down to the user nobody for a scope and back again. While still root, the
 * constructor gives the named paths away and opens the folders above them; then it drops the
 * supplementary groups, the group and the user, and a step that fails takes back the IDs dropped
 * before it. The destructor regains the user first and restores the folder modes last, as that
 * needs root's rights.
 */
#include "UnprivilegedUser.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavtest {

namespace {

QString systemReason(const char *what)
{
    // Reads errno, so it has to come right after the call that failed.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool giveToNobody(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Changes a link itself and not its target, so files outside the given path keep their owner.
    if (lchown(native.constData(), UnprivilegedUser::kNobody, UnprivilegedUser::kNobody) != 0)
        return false;
    QFileInfo info(path);
    // A link to a folder ends here as well; its content is not walked.
    if (!info.isDir() || info.isSymLink())
        return true;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray entry = QFile::encodeName(it.next());
        if (lchown(entry.constData(), UnprivilegedUser::kNobody, UnprivilegedUser::kNobody) != 0)
            return false;
    }
    return true;
}

} // namespace

UnprivilegedUser::UnprivilegedUser(const QStringList &ownPaths)
{
    if (geteuid() != 0) {
        m_active = true;
        return;
    }
    for (const QString &path : ownPaths) {
        if (!giveToNobody(path)) {
            m_error = systemReason("chown");
            return;
        }
        openWayTo(path);
    }
    const int count = getgroups(0, nullptr);
    m_groups.resize(std::max(count, 0));
    if (count > 0)
        getgroups(count, m_groups.data());
    // Groups first: once the user is nobody the process may not change them.
    if (setgroups(0, nullptr) != 0) {
        m_error = systemReason("setgroups");
        return;
    }
    // The group goes before the user, for the same reason as the groups above. The saved ID of 0
    // is what allows the way back.
    if (setresgid(kNobody, kNobody, 0) != 0) {
        m_error = systemReason("setresgid");
        setgroups(size_t(m_groups.size()), m_groups.constData());
        return;
    }
    if (setresuid(kNobody, kNobody, 0) != 0) {
        m_error = systemReason("setresuid");
        setresgid(0, 0, 0);
        setgroups(size_t(m_groups.size()), m_groups.constData());
        return;
    }
    m_dropped = true;
    m_active = true;
    // A change of user makes the process undumpable, which gives /proc/self
    // to root and keeps nobody from reading its own memory maps there.
    prctl(PR_SET_DUMPABLE, 1);
}

UnprivilegedUser::~UnprivilegedUser()
{
    if (m_dropped) {
        // The user first: only with root's effective ID may the process set its groups again.
        setresuid(0, 0, 0);
        setresgid(0, 0, 0);
        setgroups(size_t(m_groups.size()), m_groups.constData());
        prctl(PR_SET_DUMPABLE, 1);
    }
    // Innermost first, so that each is back as the test made it.
    for (auto it = m_openedFolders.crbegin(); it != m_openedFolders.crend(); ++it)
        chmod(it->path.constData(), it->mode);
}

void UnprivilegedUser::openWayTo(const QString &path)
{
    QString folder = QFileInfo(QFileInfo(path).absoluteFilePath()).path();
    QStringList way;
    while (!folder.isEmpty()) {
        // Prepending puts the outermost folder first: /a/b/c gives /, /a, /a/b. The root is its
        // own parent, which ends the loop.
        way.prepend(folder);
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            break;
        folder = up;
    }
    for (const QString &step : std::as_const(way)) {
        const QByteArray native = QFile::encodeName(step);
        struct stat st;
        if (stat(native.constData(), &st) != 0 || (st.st_mode & S_IXOTH))
            continue;
        bool known = false;
        for (const Mode &opened : std::as_const(m_openedFolders))
            known = known || opened.path == native;
        if (known)
            continue;
        // The mode is noted before it changes, since the destructor restores from this list.
        m_openedFolders.append({native, mode_t(st.st_mode & 07777)});
        chmod(native.constData(), (st.st_mode & 07777) | S_IXOTH);
    }
}

} // namespace kavtest
