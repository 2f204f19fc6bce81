#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

// Folder and file chores. Static functions only; the two regular expressions
// they share are built once, so every function may be called from any thread.
// Folder paths produced here use "/" and end with "/".
class FileUtilities
{
public:
    FileUtilities() = delete;

    // "\" becomes "/", "//" becomes "/" (one pass, so "///" gives "//"), and a
    // trailing "/" is added. The empty text stays empty.
    static QString FolderSlash(QString path);

    // True when the folder exists or was created with every missing parent.
    // A relative path is taken from the working directory.
    static bool createIfNotExists(QString path);
    // Why no file can be written in the folder, in the system's words
    // ("Permission denied", "Not a directory"); empty when one can. A missing
    // folder is created first, with its parents; when that fails, the reason
    // is that of the nearest part of the path that exists. Writes and removes
    // a probe file.
    static QString folderWriteProblem(const QString &folder);

    // Subfolders (links to folders included, names starting with "." left out),
    // each ending with "/", ordered by name ignoring case. Recursive listings
    // are depth first ("a/", "a/x/", "b/") and do not re-enter a folder that
    // is already being listed, so link cycles end.
    static QList<QString> GetSubfolders(QString folder, bool fullPaths, bool recursive);

    // Entries of the folder whose names end in "." + extension (case-insensitive;
    // "*.edf", ".edf" and "edf" are the same). No extension lists every entry,
    // folders included. Recursive listings add the entries of the subfolders
    // (symbolic links not followed) after the folder's own entries.
    static QList<QString> getFilesOfType(QString folder, QString extension, bool recursive,
                                         bool fullPaths);
    static QList<QString> getFilesOfTypes(QString folder, QList<QString> extensions,
                                          bool recursive, bool fullPaths);

    // Re-creates the folder tree of source below target and, with copyFiles,
    // copies the files too. Existing target files are kept; nothing is reported.
    static void CopyFolderStructure(QString source, QString target, bool copyFiles);

    // Removes the folder with its content and, unless removeFolderItself,
    // creates it again empty. False when the folder does not exist or the
    // removal failed.
    static bool clearFolder(QString folder, bool removeFolderItself);

    // Replaces the file with the bytes through a temporary file beside it
    // (ReplacingFile), put in its place only once every byte and the flush
    // succeeded, so a crash or a full disk leaves the previous file whole
    // and a kill leaves no temporary behind; the file keeps its mode. False,
    // with the reason in *error (when given), when the file could not be
    // written completely. Every whole-file save goes through here.
    // Writers of one path in this process take turns here, so that
    // replaceFileIfUnchanged sees no other write between its check and its
    // own.
    static bool replaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // replaceFile() with the content written by `write` to the temporary's
    // descriptor, a piece at a time (a document of hundreds of megabytes
    // need not be made whole first); it returns why it failed, empty after
    // success.
    static bool replaceFileWith(const QString &path, const std::function<QString(int fd)> &write,
                                QString *error = nullptr);
    // Writes all the bytes to the open descriptor, again after a short
    // write; empty, or why not in the system's words ("No space left on
    // device", "File too large"), which QFile loses where a write stops part
    // way ("Unknown error").
    static QString writeAll(int fd, const QByteArray &bytes);
    // Adds the bytes to the end of the file (made when missing), all of them
    // or none: a write that stops part way (a full disk, the file-size limit)
    // is cut back to the file's size before it, and a file made for it is
    // removed, so no torn line stays. The bytes are on the disk before it
    // returns. Empty, or why not in the system's words.
    static QString appendWhole(const QString &path, const QByteArray &bytes);
    // The bytes of a regular file; nothing when the path does not exist, is
    // not a regular file or cannot be read.
    static std::optional<QByteArray> readRegularFile(const QString &path);
    // The mode (permission bits) a new file of the user gets: 0666 less the
    // process's umask. For a file first made private (a temporary file)
    // that is to end up as an ordinary one.
    static int newFileMode();
    // replaceFile() for a read-modify-write made from a copy read earlier
    // (on another thread, or while the file was being worked on): only when
    // the file still reads as `expected` (readRegularFile). Otherwise nothing
    // is written, *changed is set and the caller reads the file again: a
    // save made meanwhile is not lost.
    static bool replaceFileIfUnchanged(const QString &path, const std::optional<QByteArray> &expected,
                                       const QByteArray &bytes, bool *changed, QString *error = nullptr);

    // Renames a file that could not be read completely out of the way of the
    // next save, keeping it beside itself with the suffix ".damaged"
    // ("Settings.xml.damaged", then "Settings.xml.2.damaged", ... so an
    // earlier copy is never replaced). Returns the copy's path; empty, with
    // the reason in *error (when given), when the file could not be renamed.
    static QString setAsideDamaged(const QString &path, QString *error = nullptr);

    // Makes the file writable for its owner and removes it. False when it does
    // not exist or cannot be removed.
    static bool removeFile(QString path);

    // Bytes of all files below the folder; symbolic links and hidden entries
    // are not counted. 0 for a missing folder.
    static qint64 dirsize(QString folder);
    // 0 when the file does not exist.
    static qint64 filesize(QString path);
    // "1023 B", "1.50 KB", ... (units translated in the context "Filesize").
    static QString filesizeNice(qint64 bytes, int precision);
    // The size of the file with two decimals; empty when it does not exist.
    static QString filesizeNice(QString path);

    // The last path component, without its last suffix unless withExtension.
    static QString filename(QString path, bool withExtension = true);
    // The last suffix of the path; empty when there is none.
    static QString filetype(QString path);
    // The path with its last suffix replaced; empty when it has no suffix.
    static QString replaceFileSuffix(QString path, QString newSuffix);

    // False when the name holds any of / \ : * ? < > or a double quote.
    static bool acceptableFileName(QString name);

    // Standard Base64 (RFC 4648 alphabet, "=" padding).
    static QString base64_encode(QByteArray bytes);
    static QString base64_encode(QString text); // of the UTF-8 bytes
    // Characters outside the alphabet are skipped.
    static QByteArray base64_decode(const QByteArray &base64);
    static QByteArray base64_decode_as_bytes(QString base64);
    static QString base64_decode(QString base64); // the bytes read as UTF-8
    // Undoes the percent-encoding of "+", "=", "/" and "," (upper-case hex
    // only), then decodes.
    static QString base64_decodeFromPercentEncoding(QString text);
    static QString base64_decodeFromPercentEncoding(QByteArray text);
};
