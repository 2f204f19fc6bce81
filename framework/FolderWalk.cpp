#include "FolderWalk.h"

#include <QDebug>
#include <QDir>

FolderWalk::FolderWalk(const QString &root, int maxDepth) : m_maxDepth(maxDepth)
{
    const QString path = QDir::cleanPath(root);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return;
    m_rootCanonical = canonical;
    m_listed.insert(canonical);
    collectOwn(path, canonical, 0);
}

QFileInfoList FolderWalk::listing(const QString &path)
{
    if (auto it = m_read.find(path); it != m_read.end()) {
        QFileInfoList infos = std::move(*it);
        m_read.erase(it);
        return infos;
    }
    return QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The folders reached without a link cannot form a loop (but for bind
// mounts, which the depth ends); their canonical paths follow from the
// root's, so the links met later can be told from them without asking the
// system for every folder.
void FolderWalk::collectOwn(const QString &path, const QString &canonical, int depth)
{
    if (depth >= m_maxDepth)
        return;
    const QFileInfoList infos = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    m_read.insert(path, infos);
    for (const QFileInfo &info : infos) {
        if (info.isSymLink() || !info.isDir())
            continue;
        const QString child = path + QLatin1Char('/') + info.fileName();
        const QString childCanonical = canonical + QLatin1Char('/') + info.fileName();
        m_own.insert(child);
        m_listed.insert(childCanonical);
        collectOwn(child, childCanonical, depth + 1);
    }
}

QStringList FolderWalk::subFolders(const QString &folder, int depth)
{
    const QString path = QDir::cleanPath(folder);
    if (m_rootCanonical.isEmpty())
        return {}; // no such root
    if (depth >= m_maxDepth) {
        qWarning() << "Folders below" << path << "are not listed: deeper than" << m_maxDepth << "levels";
        return {};
    }
    QStringList names;
    for (const QFileInfo &info : listing(path)) {
        // The folder filter also passes links to FIFOs and devices, which
        // are files of the folder, not folders.
        if (!info.isDir())
            continue;
        const QString child = path + QLatin1Char('/') + info.fileName();
        if (m_own.contains(child)) {
            names.append(info.fileName());
            continue;
        }
        const QString canonical = info.canonicalFilePath();
        // A folder above the root holds the root again (and possibly the
        // whole disk): never entered.
        if (canonical.isEmpty() || m_listed.contains(canonical)
            || m_rootCanonical.startsWith(canonical + QLatin1Char('/')) || canonical == QLatin1String("/"))
            continue;
        m_listed.insert(canonical);
        names.append(info.fileName());
    }
    return names;
}
