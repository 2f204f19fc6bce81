#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Whole-file saves that never leave a half-written or missing file behind:
// the new content is written completely beside its target, then moved onto it
// in one step (a rename within one folder), so the target holds either its
// old content or the new one.
namespace FileReplace {

// True when both paths name the same place (compared as absolute, cleaned paths).
bool samePath(const QString &a, const QString &b);

// Creates an empty file in target's folder, of a temporary's name that ends
// with target's suffix (so EDF/BDF writers pick the same kind,
// PendingTemporaries::temporaryPathFor), for writing the new content into by
// its name; only the user may read it. It is noted first, so the next start
// removes it when the process ends before moveOnto() or removeSibling()
// took it. Empty when none can be created.
QString createSibling(const QString &target);
// Removes a file createSibling() made that is not to take its place.
void removeSibling(const QString &sibling);

// Moves source onto target, which takes the mode of the file it replaces,
// or a new file's (0666 less the umask). An existing target is replaced only
// when replaceExisting is set, and then in one step. Across file systems the
// content is first copied beside target. On failure source and target are
// as they were, and error (when given) says why.
bool moveOnto(const QString &source, const QString &target, bool replaceExisting,
              QString *error = nullptr);

// Told the bytes done of all there are; false when the work is to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Gives the file at `path` the mode (and group, where it may) of the file at
// `place`, or a new file's where there is none, so a file written beside its
// place and renamed onto it reads as the one it replaces did.
void takeModeOf(const QString &place, const QString &path);

// Renames from onto to in one step of the system's, never by a copy: an
// existing `to` is replaced only when replaceExisting is set. False with
// *otherFileSystem set when the two lie on different file systems (nothing
// happened; a caller that wants the move copies then), otherwise false with
// the system's reason in *error. Any thread.
bool renameOnto(const QString &from, const QString &to, bool replaceExisting, bool *otherFileSystem,
                QString *error);

// Copies the content of source into `into`, a file made for it beside its
// target (createSibling), a block at a time, telling progress the bytes done
// of the source's size after each block: a day-long record is not copied in
// one piece that nothing could stop. With `flush` the copy is on the disk
// when this returns, for a move that removes the source next. False when
// progress says stop (*error empty) or the source cannot be read or `into`
// written (*error gives the system's reason); `into` is removed then. The
// copy gets the source's permissions, as QFile::copy gives them. Any
// thread.
bool copyContent(const QString &source, const QString &into, bool flush, const Progress &progress,
                 QString *error);

// For tests: the system's rename in renameOnto() replaced by `rename`,
// which returns 0 or the errno the system would give (EXDEV: another file
// system); null: the system's again. Set while nothing is moved.
void setRenameForTests(std::function<int(const QString &from, const QString &to)> rename);

// For tests: `hook` runs in copyContent() between the look at the source
// and its opening; null: nothing. Set while nothing is copied.
void setBeforeOpenForTests(std::function<void(const QString &source)> hook);

} // namespace FileReplace
