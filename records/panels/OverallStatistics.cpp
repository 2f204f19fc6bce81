/*
 * Gathers indicator results row by row into named columns and turns them into the labels, figures
 * and texts of a table. add() stores raw values, undefined ones included; summary() leaves those
 * out later, and the two text functions each decide what prints as a dash. Row numbers are
 * positions in the segment list, so that list must be in its final order before labels are made or
 * rows are added.
 */
#include "OverallStatistics.h"

#include "StatisticsHelper.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

void OverallStatistics::sort(QList<Segment> &segments)
{
    std::stable_sort(segments.begin(), segments.end(), [](const Segment &a, const Segment &b) {
        if (a.recordPath == b.recordPath && a.recordName == b.recordName)
            return a.segmentName < b.segmentName;
        return a.recordName < b.recordName;
    });
}

QStringList OverallStatistics::rowLabels(const QList<Segment> &segments)
{
    // Counted by path, not by name, so two records that share a name at different paths do not get
    // segment names for that alone.
    QHash<QString, int> perRecord;
    for (const Segment &segment : segments)
        ++perRecord[segment.recordPath];
    QStringList labels;
    for (const Segment &segment : segments) {
        labels << (perRecord.value(segment.recordPath) > 1
                       ? segment.recordName + QStringLiteral(" : ") + segment.segmentName
                       : segment.recordName);
    }
    return labels;
}

void OverallStatistics::add(int row, const QList<CalcResult> &results)
{
    for (const CalcResult &result : results) {
        auto column = std::find_if(m_columns.begin(), m_columns.end(),
                                   [&](const Column &c) { return c.name == result.name; });
        if (column == m_columns.end()) {
            m_columns.append({result.name, result.description, {}});
            // append() may move the storage and leave the found iterator dangling, so it is taken
            // again.
            column = m_columns.end() - 1;
        }
        column->values.insert(row, result.value);
    }
}

OverallStatistics::Summary OverallStatistics::summary(const Column &column)
{
    QList<float> defined;
    for (float value : column.values) {
        if (CalcResult::isDefined(value))
            defined.append(value);
    }
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    // m_d_cko is not called with an empty list; statisticText() turns these three NaNs into
    // dashes.
    if (defined.isEmpty())
        return {none, none, none};
    Summary result;
    m_d_cko(defined, &result.mean, &result.variance, &result.deviation);
    return result;
}

QString OverallStatistics::valueText(float value)
{
    if (!CalcResult::isDefined(value))
        return CalcResult::undefinedText();
    return QString::number(value, 'f', 2);
}

QString OverallStatistics::statisticText(float value)
{
    if (!std::isfinite(value))
        return CalcResult::undefinedText();
    return QString::number(value, 'f', 2);
}
