/*
 * Converts segment lists to and from their stored "name:start" lines and supplies the segment that
 * stands in for an empty list.
 */
#include "Segment.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <algorithm>

QList<Segment> Segment::listFromText(const QString &text)
{
    QList<Segment> segments;
    QSet<QString> seen;
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Whole lines are compared, so "a:3" and "a:5" both stay: one name may mark several
        // starts.
        if (seen.contains(line))
            continue;
        seen.insert(line);
        // The start follows the last ":", so a name may hold ":" itself.
        const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? QString() : line.left(colon);
        const QString startText = colon < 0 ? QString() : line.mid(colon + 1);
        if (name.isEmpty() || startText.isEmpty())
            continue;
        bool ok = false;
        const int start = startText.toInt(&ok);
        // A number too large for int also fails toInt() and gives 0, just as "a:-4" does.
        segments.append({name, ok ? std::max(0, start) : 0});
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

Segment Segment::defaultSegment()
{
    return {QCoreApplication::translate("Experiment", "Отрезок") + QStringLiteral(" 1"), 0};
}

bool Segment::isDefaultList(const QList<Segment> &segments)
{
    // Name and start must both match, and the name is translated at the time of the call, so the
    // answer depends on the current language.
    return segments.isEmpty() || (segments.size() == 1 && segments.first() == defaultSegment());
}
