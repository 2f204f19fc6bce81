#pragma once

#include <QFileInfoList>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The sub-folders to show of a folder tree that may hold symbolic links,
// such as the records folder: every real folder is listed once, whatever
// links point at it, so a link to the tree itself (or to any folder already
// in it) can neither loop nor show its folders twice.
//
// The folders reached from the root without passing a link are the tree's
// own; they are always listed where they are. A link to a folder elsewhere is
// listed and entered once; a link to a folder already listed, to the root or
// above it, or to nothing, is left out. Below maxDepth levels nothing more is
// listed, a last guard against loops no path comparison sees (bind mounts).
//
// Names come in the folder's own order (by name, ignoring case); hidden
// folders are left out. One walk serves one pass over the tree: folders are
// read once and the set of listed folders grows as the caller descends.
class FolderWalk
{
public:
    static constexpr int kMaxDepth = 32;

    explicit FolderWalk(const QString &root, int maxDepth = kMaxDepth);

    // The names of the sub-folders of `folder` to list and enter. `folder` is
    // the root or root + "/" + names this walk gave, level by level; `depth`
    // is its number of levels below the root (the root is 0).
    QStringList subFolders(const QString &folder, int depth);

private:
    void collectOwn(const QString &path, const QString &canonical, int depth);
    QFileInfoList listing(const QString &path);

    int m_maxDepth = kMaxDepth;
    QString m_rootCanonical;
    QSet<QString> m_own;                   // paths of the tree's own folders
    QSet<QString> m_listed;                // canonical paths listed or about to be
    QHash<QString, QFileInfoList> m_read;  // listings read while collecting
};
