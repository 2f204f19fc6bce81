#include "Segment.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

QList<Segment> Segment::listFromText(const QString &text)
{
    QList<Segment> segments;
    QSet<QString> seen;
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (seen.contains(line))
            continue;
        seen.insert(line);
        const QStringList fields = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const int start = fields.at(1).toInt(&ok);
        segments.append({fields.at(0), ok ? std::max(0, start) : 0});
    }
    return segments;
}

QString Segment::listToText(const QList<Segment> &segments)
{
    QStringList lines;
    lines.reserve(segments.size());
    for (const Segment &segment : segments)
        lines.append(segment.name + QLatin1Char(':') + QString::number(segment.start));
    return lines.join(QLatin1Char('\n'));
}
