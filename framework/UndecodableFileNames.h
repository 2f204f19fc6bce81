#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files whose names are not valid UTF-8 (a name copied from an old system or
// a damaged disk): Qt's folder listings leave them out, and the name Qt would
// decode (each invalid byte a U+FFFD) cannot be turned back into the file's
// bytes, so no open through it finds the file. Such files are found here by
// their bytes, for telling the user, who can rename them.
//
// Any thread.
class UndecodableFileNames
{
public:
    UndecodableFileNames() = delete;

    // The names of the entries of `folder` that are no folders, whose bytes
    // end with `ending` (".edf", ASCII case ignored, as folder listings
    // match) and are not valid UTF-8, each as shown(), in byte order.
    static QStringList inFolder(const QString &folder, const QByteArray &ending);
    // The same for the folders in `folder` (links to folders included):
    // everything below them is left out of Qt's listings too.
    static QStringList foldersIn(const QString &folder);
    // The name as the system gives it: valid UTF-8 as text, every other byte
    // as \xNN ("\xFF\xFE.edf").
    static QString shown(const QByteArray &name);
    // Whether the name survives Qt's decoding and encoding unchanged.
    static bool decodable(const QByteArray &name);
};
