#pragma once

#include <QString>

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

} // namespace FileReplace
