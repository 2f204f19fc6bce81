#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes shared by the settings files and the components document.
namespace SettingsFiles {

// Replaces the file with the bytes through a temporary file, so a crash or a
// full disk leaves the previous file whole. False, with the reason in *error
// (when given), when the file could not be written completely.
bool replaceFile(const QString &file, const QByteArray &bytes, QString *error = nullptr);

} // namespace SettingsFiles
