#include "SettingsFiles.h"

#include <QSaveFile>

namespace SettingsFiles {

bool replaceFile(const QString &file, const QByteArray &bytes, QString *error)
{
    QString reason;
    QSaveFile out(file);
    bool ok = false;
    if (!out.open(QIODevice::WriteOnly)) {
        reason = out.errorString();
    } else if (out.write(bytes) != bytes.size() || !out.flush()) {
        // QSaveFile::commit() reports success even when flushing its buffer
        // failed (a full disk, a file size limit), and would then replace the
        // old file with a truncated one: check the write and the flush first.
        reason = QStringLiteral("could not write all %1 bytes").arg(bytes.size());
        out.cancelWriting();
    } else if (!out.commit()) {
        reason = out.errorString();
    } else {
        ok = true;
    }
    if (error)
        *error = reason;
    return ok;
}

} // namespace SettingsFiles
