/*
 * Picks the image names out of tasklist's CSV text by cutting at quote-comma pairs, without a full
 * CSV reader.
 */
#include "TasklistParser.h"

namespace TasklistParser {

QList<QString> imageNames(const QByteArray &output)
{
    QList<QString> names;
    const QString text = QString::fromUtf8(output);
    const QList<QString> lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1Char('"')))
            continue;
        // The line "a.exe","12" splits into "a.exe without its closing quote and "12"; mid(1)
        // below then drops the opening quote.
        const QList<QString> fields = line.split(QStringLiteral("\","), Qt::KeepEmptyParts);
        if (fields.size() < 2)
            continue;
        const QString name = fields.first().mid(1);
        if (name.contains(QLatin1Char('.')))
            names.append(name.trimmed());
    }
    return names;
}

} // namespace TasklistParser
