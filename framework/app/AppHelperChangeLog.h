#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

// The change-log readers of AppHelper. The change log is a UTF-8 text: one
// block per version, newest first, blocks separated by an empty line (CR LF
// CR LF); a block is a version line such as "2.9.0 (2025-07-08)" followed by
// "<ru-RU>" ... "</ru-RU>" and "<en-EN>" ... "</en-EN>" sections of item lines
// ("+ text": a one-character bullet, a blank, the text).
//
// The first successful read is kept for the rest of the process, cut to the
// interface language current at that time: a language change shows after a
// restart. GUI thread only.
namespace AppHelper {

// The built-in change log as a "qrc:/" URL; else a ".txt" file of the
// application folder whose path holds "ChangeLog" (one that also holds the
// application name first); empty when there is none.
QString translatedChangeLogPath();

// The version blocks in the current interface language, each a version line
// followed by item lines. An empty path means translatedChangeLogPath().
QList<QString> translatedChangeLogBlocks(QString path);
// The blocks as HTML: the version line in bold with its date in grey, the
// items as a table of bullet and text; items marked "[Android]" left out.
QString translatedChangeLog(QString path);
// The blocks as [{"version": line, "changes": [item lines]}].
QJsonArray translatedChangeLogJson(QString path);

// The parts of the above for a given text and language, without caching.

// Resolves the tagged sections of the text: a section of the language
// ("en-US", "en-EN", "en" when the language contains "en", else "ru-RU",
// "ru", "ru_RU") is replaced by its trimmed content, any other closed section
// is removed with the line break before it. A text starting with "<" is left
// as it is.
QString resolveChangeLogSections(QString text, const QString &language);
// The resolved text split into trimmed, non-empty version blocks.
QList<QString> changeLogBlocks(const QString &text, const QString &language);
QString changeLogHtml(const QList<QString> &blocks);
QJsonArray changeLogJson(const QList<QString> &blocks);

} // namespace AppHelper
