#pragma once

#include "Segment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class RecordsTableWidget;

namespace recordstest {

// Writes a record into folder (created when missing): base + ".edf" (a few
// bytes: nothing here reads the signal), its settings file with the patient
// fields and the segments (none: no segments stored), and an empty file for
// each other side suffix (".raw.bdf", ".log", "-bp.csv", ...). False when a file
// cannot be written.
bool writeRecord(const QString &folder, const QString &base, const QStringList &sideSuffixes = {},
                 const QString &patient = QString(), const QString &comment = QString(),
                 const QList<Segment> &segments = {});
// "name:start" segments named "<prefix> 1" ... "<prefix> n", all starting at 0.
QList<Segment> numberedSegments(const QString &prefix, int count);
// The file names of a folder, sorted; folders end with "/".
QStringList entries(const QString &folder);
// Fills the table from the folder, expands every row and shows it at 600 x
// 400 pixels, so rows can be clicked at their places; false when the
// window does not show.
bool showExpanded(RecordsTableWidget &table, const QString &folder);
struct ZipEntry
{
    QString name;
    QByteArray content;
    bool symlink = false;
    bool executable = false; // a regular file with mode 0755
};
// `size` random bytes, which do not compress (the same each time).
QByteArray noise(int size);
// Writes a zip archive with the entries as given, in order, their names
// encoded with the code page; false when it cannot.
bool writeZip(const QString &path, const QList<ZipEntry> &entries, const char *codec = "UTF-8");
// The application's fonts, style sheets and English texts, as a look test
// renders them; false when the fonts or the catalogue do not load.
bool useApplicationLook();
// Makes an empty file; false when it cannot.
bool touch(const QString &path);
// Waits until every zip export or import the table runs on a worker has
// ended and reported; false when one is still running after 30 s.
bool waitForTransfers(const RecordsTableWidget &table);

// While it lives, the process runs as on a fresh account: HOME is `home`
// (which has no ~/.local/share), XDG_DATA_HOME is unset and the working
// folder is `work`. Restores all three.
class FreshAccount
{
public:
    FreshAccount(const QString &home, const QString &work);
    ~FreshAccount();
    FreshAccount(const FreshAccount &) = delete;
    FreshAccount &operator=(const FreshAccount &) = delete;

private:
    QByteArray m_home;
    QByteArray m_data;
    QString m_work;
};

} // namespace recordstest
