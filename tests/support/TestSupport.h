#pragma once

#include <QString>

namespace kavtest {

// Absolute path of a file in the shared test data folder (read-only inputs:
// copy a file to a QTemporaryDir before writing beside it).
QString sharedDataPath(const QString &relativePath);

// Message for QVERIFY2 when a file cannot be opened.
QByteArray msgCannotOpen(const QString &path, const QString &reason);

} // namespace kavtest
