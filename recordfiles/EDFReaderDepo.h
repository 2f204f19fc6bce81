#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class EDFReader;

// Shares one EDFReader per file path, since the EDF file layer admits one
// open handle per path. Users take the reader under an owner key and hand it
// back with the same key; every reader() call counts, so several users under
// one key (every record data provider uses "prov") keep the reader open until
// the last of them hands it back. The reader is then closed, dropped from the
// depot and destroyed, so a spent reader keeps no samples or annotations in
// memory. A user whose take may outlive the reader (closeEvery() ends every
// take at once) keeps it in a QPointer: a null pointer tells that the take
// is over and must not be handed back, since the path's next reader belongs
// to others.
//
// A process-wide object created on first use, GUI thread only.
class EDFReaderDepo : public QObject
{
    Q_OBJECT
public:
    static EDFReaderDepo *Instance();

    // The path's reader, created (not opened) when the path has none. A
    // reader a worker opened for the path (EDFReaderOpening) becomes the
    // path's reader, after waiting for the worker when it is not done.
    EDFReader *reader(const QString &path, const QString &owner);
    // The same with a reader opened elsewhere (on a worker, then moved to
    // this thread): it becomes the path's reader when the path has none;
    // otherwise it is closed and destroyed, and the path's own is given.
    EDFReader *adopt(const QString &path, const QString &owner, EDFReader *opened);
    // Hands back one take of the owner; the last one closes and destroys the
    // reader. Unknown paths and owners are ignored.
    void close(const QString &path, const QString &owner);
    // Ends every take of the path and destroys its reader (before the file is
    // moved or deleted); a worker still opening it is not waited for, and
    // the reader it opens is closed as it ends (EDFReaderOpening::letGo).
    void closeEvery(const QString &path);
    // Closes every reader but keeps readers, paths and owners registered.
    void closeAll();
    // Paths that have a reader, open or not, or one a worker is opening
    // (EDFReaderOpening), in order.
    QList<QString> openedFiles() const;

protected:
    explicit EDFReaderDepo(QObject *parent = nullptr);
    void close(EDFReader *reader);

private:
    static EDFReaderDepo *_instance;

    QMap<QString, EDFReader *> m_readers;
    QMap<QString, QStringList> m_owners; // one entry per take
};
