#include "RecordsFixture.h"

#include "RecordSummary.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace recordstest {

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

bool showExpanded(RecordsTableWidget &table, const QString &folder)
{
    table.resize(600, 400);
    table.setRecordsFolder(folder);
    table.tree->expandAll();
    table.show();
    return QTest::qWaitForWindowExposed(&table);
}

bool writeRecord(const QString &folder, const QString &base, const QStringList &sideSuffixes,
                 const QString &patient, const QString &comment, const QList<Segment> &segments)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString edf = folder + QLatin1Char('/') + base + QStringLiteral(".edf");
    QFile file(edf);
    if (!file.open(QIODevice::WriteOnly) || file.write("0       ") != 8)
        return false;
    file.close();
    {
        RecordSummary summary(edf);
        summary.setPatientName(patient);
        summary.setPatientComment(comment);
        summary.setSegmentsData(Segment::listToText(segments));
        if (!summary.save())
            return false;
    }
    for (const QString &suffix : sideSuffixes) {
        const QString side = folder + QLatin1Char('/') + base + suffix;
        if (!QFile::exists(side) && !touch(side))
            return false;
    }
    return true;
}

QList<Segment> numberedSegments(const QString &prefix, int count)
{
    QList<Segment> list;
    for (int i = 1; i <= count; ++i)
        list.append({prefix + QLatin1Char(' ') + QString::number(i), 0});
    return list;
}

QStringList entries(const QString &folder)
{
    QStringList list;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                           QDir::Name);
    for (const QFileInfo &info : infos)
        list.append(info.fileName() + (info.isDir() ? QStringLiteral("/") : QString()));
    return list;
}

} // namespace recordstest
