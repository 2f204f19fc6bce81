#pragma once

#include "CalcResult.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The content of the overall table apart from the widget: one row per
// segment, one column per indicator in the order the names first occur, and
// the mean, variance and standard deviation of every column.
class OverallStatistics
{
public:
    struct Column
    {
        QString name;
        QString description;
        QMap<int, float> values; // segment row -> value
    };
    struct Summary
    {
        float mean = 0;
        float variance = 0;
        float deviation = 0;
    };
    // One segment to show: where its record is and how its row is named.
    struct Segment
    {
        QString recordName;
        QString segmentName;
        QString recordPath;
        int segmentIndex = 0;
    };

    // Segments of one record by their own names, of different records by
    // the records' names; case-sensitive, ascending, stable.
    static void sort(QList<Segment> &segments);
    // The record name, with " : " and the segment name when two or more of
    // the segments belong to that record.
    static QStringList rowLabels(const QList<Segment> &segments);

    // The indicator rows of the segment in `row`; names seen first add a
    // column at the end.
    void add(int row, const QList<CalcResult> &results);
    const QList<Column> &columns() const { return m_columns; }

    // Over the column's defined values only (CalcResult::isDefined: those
    // the indicator table shows); NaN where nothing is left (and the variance
    // and deviation of a single value).
    static Summary summary(const Column &column);
    // A segment's value with two decimals; "-" where the indicator table
    // shows "-".
    static QString valueText(float value);
    // A mean, variance or deviation with two decimals; "-" for one that is
    // not a number or infinite. A variance may well pass 2^31 where its
    // values do not.
    static QString statisticText(float value);

private:
    QList<Column> m_columns;
};
