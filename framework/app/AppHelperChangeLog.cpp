#include "AppHelperChangeLog.h"

#include "AppHelper.h"
#include "FileUtilities.h"
#include "LanguageContext.h"
#include "TextHelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>

namespace AppHelper {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kBlockSeparator = QStringLiteral("\r\n\r\n");

QList<QString> languageTags(const QString &language)
{
    // Looks for "en" anywhere, so "en_US" and "en-EN" both give the English tags; every other
    // value, an empty one included, gives the Russian ones.
    if (language.contains(QLatin1String("en"), Qt::CaseInsensitive))
        return {QStringLiteral("en-US"), QStringLiteral("en-EN"), QStringLiteral("en")};
    return {QStringLiteral("ru-RU"), QStringLiteral("ru"), QStringLiteral("ru_RU")};
}

// Removes every copy of the section together with the line break before it
// (after it, for a copy at the very start), so no empty line is left.
void removeSection(QString &text, const QString &section)
{
    qsizetype at = text.indexOf(section);
    while (at >= 0) {
        // In "2.9.0", CR LF, section, the section starts at 7 and the cut at 5, so what follows
        // the section joins on to the version line. An empty line left here would read as a block
        // separator and part the version from its items.
        qsizetype begin = at;
        qsizetype end = at + section.size();
        if (begin >= 2 && QStringView(text).mid(begin - 2, 2) == kCrLf)
            begin -= 2;
        else if (begin >= 1 && text.at(begin - 1) == QLatin1Char('\n'))
            begin -= 1;
        else if (begin == 0 && QStringView(text).mid(end, 2) == kCrLf)
            end += 2;
        else if (begin == 0 && end < text.size() && text.at(end) == QLatin1Char('\n'))
            end += 1;
        text.remove(begin, end - begin);
        at = text.indexOf(section, begin);
    }
}

// The lines of a block after its version line: more than one line or none.
QList<QString> blockLines(const QString &block)
{
    // Entry 0 is the version line and items start at 1. A block without CR LF gives a single
    // entry, which both renderers skip.
    return block.split(kCrLf, Qt::KeepEmptyParts);
}

} // namespace

QString resolveChangeLogSections(QString text, const QString &language)
{
    const QList<QString> tags = languageTags(language);
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), from);
        // Ends at -1, when no "<" is left, and at 0, when the text itself opens with one.
        if (open <= 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 2);
        // A "<" without a ">" after it: nothing further can be a section.
        if (close < 0)
            break;
        const QString tag = text.mid(open + 1, close - open - 1);
        const QString closingTag = QStringLiteral("</") + tag + QLatin1Char('>');
        const qsizetype closing = text.indexOf(closingTag, close + 1);
        if (closing < 0) {
            // An unclosed tag stays in the text; the search goes on behind it.
            from = close + 1;
            continue;
        }
        const QString section = text.mid(open, closing + closingTag.size() - open);
        // Trimming drops the line breaks next to the tags. Otherwise the one after the opening tag
        // would form an empty line with the one before it, and the split into blocks would cut
        // there.
        if (tags.contains(tag))
            text.replace(section, text.mid(close + 1, closing - close - 1).trimmed());
        else
            removeSection(text, section);
        // Every replacement shortens the text, so this ends.
        from = 0;
    }
    return text;
}

QList<QString> changeLogBlocks(const QString &text, const QString &language)
{
    return TextHelper::splitAndTrim(resolveChangeLogSections(text, language), kBlockSeparator);
}

QString changeLogHtml(const QList<QString> &blocks)
{
    QString html = QStringLiteral(
        "<style> .bull { padding-left: 2px; padding-right: 2px; font-weight: bold; } </style>");
    for (const QString &block : blocks) {
        const QList<QString> lines = blockLines(block);
        if (lines.size() < 2)
            continue;
        QString header = lines.first().trimmed();
        // "2.9.0 (2025-07-08)" gets a grey span around the bracketed part. The markup put in first
        // holds no ")", so the second replacement meets only the header's own.
        if (header.contains(QLatin1Char('(')) && header.contains(QLatin1Char(')'))) {
            header.replace(QStringLiteral("("),
                           QStringLiteral("<span style=\"color: #999; font-weight: normal\">("));
            header.replace(QStringLiteral(")"), QStringLiteral(")</span>"));
        }
        html += QStringLiteral("<b>") + header + QStringLiteral("</b>");
        html += QStringLiteral("<table cellspacing=\"6\">");
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = lines.at(i).trimmed();
            // An empty line has no bullet to show.
            if (line.isEmpty() || line.contains(QLatin1String("[Android]")))
                continue;
            // "+ Faster start" gives the cells "+" and "Faster start". at(0) relies on the check
            // for empty lines above; mid(2) of a one-character line is just empty.
            html += QStringLiteral("<tr><td class=\"bull\">") + line.at(0) + QStringLiteral("</td><td>")
                    + line.mid(2).trimmed() + QStringLiteral("</td></tr>");
        }
        html += QStringLiteral("</table><br><br><br>");
    }
    return html;
}

QJsonArray changeLogJson(const QList<QString> &blocks)
{
    QJsonArray versions;
    for (const QString &block : blocks) {
        const QList<QString> lines = blockLines(block);
        if (lines.size() < 2)
            continue;
        QJsonArray changes;
        // Unlike in the HTML, items keep their bullet and lines marked "[Android]" stay in.
        for (qsizetype i = 1; i < lines.size(); ++i)
            changes.append(lines.at(i).trimmed());
        QJsonObject version;
        version.insert(QStringLiteral("version"), lines.first().trimmed());
        version.insert(QStringLiteral("changes"), changes);
        versions.append(version);
    }
    return versions;
}

QString translatedChangeLogPath()
{
    const QString resource = findInResources(QStringLiteral("ChangeLog.txt"));
    if (!resource.isEmpty())
        return resource;

    const QList<QString> files = FileUtilities::getFilesOfType(QCoreApplication::applicationDirPath(),
                                                               QStringLiteral("txt"), false, true);
    const QString appName = QCoreApplication::applicationName();
    for (const QString &file : files) {
        if (file.contains(QLatin1String("ChangeLog"), Qt::CaseInsensitive)
            && file.contains(appName, Qt::CaseInsensitive)) {
            return file;
        }
    }
    // Without a file that also carries the application name, the first change log found is taken.
    for (const QString &file : files) {
        if (file.contains(QLatin1String("ChangeLog"), Qt::CaseInsensitive))
            return file;
    }
    return QString();
}

QList<QString> translatedChangeLogBlocks(QString path)
{
    if (path.isEmpty())
        path = translatedChangeLogPath();
    if (path.isEmpty())
        return {};
    // QFile knows resources by ":/" paths, not by "qrc:/" URLs.
    path.replace(QStringLiteral("qrc:/"), QStringLiteral(":/"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};

    // The first text read stays for the whole run, in the language of the
    // first call, like the rest of the interface.
    static bool read = false;
    static QString raw;
    static QString filtered;
    // Every call has to name a file that opens, but only the first success reads it; later calls
    // get the kept text whatever their path.
    if (!read) {
        raw = QString::fromUtf8(file.readAll());
        read = true;
    }
    // The language current at this point is fixed into the kept text, so
    // LanguageContext::setLanguage belongs before the first call. An empty result is worked out
    // again next time.
    if (filtered.isEmpty())
        filtered = resolveChangeLogSections(raw, LanguageContext::currentLanguage());
    return TextHelper::splitAndTrim(filtered, kBlockSeparator);
}

QString translatedChangeLog(QString path)
{
    return changeLogHtml(translatedChangeLogBlocks(path));
}

QJsonArray translatedChangeLogJson(QString path)
{
    return changeLogJson(translatedChangeLogBlocks(path));
}

} // namespace AppHelper
