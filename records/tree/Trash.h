#pragma once

#include <QCoreApplication>
#include <QString>

// The desktop's trash for the files and folders of the records views.
//
// The toolkit's own move to the trash may succeed without reaching a trash:
// on an account whose data folder (~/.local/share) does not exist yet it
// puts the file into "files" and "info" folders of the working folder and
// reports success. Here the trash folder is made first, and a file the
// toolkit put anywhere but a trash's "files" folder is put back and the
// move counted as failed, so nothing the user removes ends up in a folder
// nobody looks into.
class Trash
{
    Q_DECLARE_TR_FUNCTIONS(Trash)
public:
    Trash() = delete;

    // Moves the file or folder to the trash. True with *trashedPath its
    // place there; false with *error naming the path and the reason, the
    // file or folder left where it was.
    static bool moveToTrash(const QString &path, QString *trashedPath, QString *error);
    // Puts back what moveToTrash moved and drops its trash record.
    static bool restore(const QString &trashedPath, const QString &originalPath);
    // True when the path lies directly in the "files" folder of a trash: the
    // user's ("<data folder>/Trash") or a disk's (".Trash-<uid>",
    // ".Trash/<uid>"), as an absolute path. Always true on Windows, whose
    // recycle bin has its own layout.
    static bool isTrashPlace(const QString &path);
};
