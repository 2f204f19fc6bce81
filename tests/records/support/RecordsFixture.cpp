/*
 * Builds the files and surroundings that record tests work on: records with their side files, zip
 * archives, a shown table and a temporary account environment. Helpers that can fail return false
 * at the first step that does, leaving on disk what was already written. Records are made in
 * order: the .edf first, then its settings through RecordSummary, then the empty side files. The
 * environment change is undone by a destructor, so it lasts as long as its scope.
 */
#include "RecordsFixture.h"

#include "LanguageContext.h"
#include "RecordSummary.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "FileTransferJob.h"

#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QTest>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace recordstest {

// WriteOnly truncates, so a file that already exists loses its content.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed makes each call yield the same bytes for the same size.
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

bool writeZip(const QString &path, const QList<ZipEntry> &entries, const char *codec)
{
    QuaZip zip(path);
    zip.setFileNameCodec(codec);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of a zip entry's external attributes hold the Unix mode: 0120777 marks
        // a symbolic link, 0100755 an executable regular file. If both flags are set, the link
        // wins.
        if (entry.symlink)
            info.externalAttr = quint32(0120777) << 16;
        else if (entry.executable)
            info.externalAttr = quint32(0100755) << 16;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.content) != entry.content.size())
            return false;
        file.close();
    }
    // Closing writes the archive's central directory, so the error is read only afterwards.
    zip.close();
    return zip.getZipError() == 0;
}

bool useApplicationLook()
{
    if (!kavtest::useApplicationFont())
        return false;
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    return LanguageContext::setLanguage(QStringLiteral("en_US")) == QLatin1String("en_US");
}

bool showExpanded(RecordsTableWidget &table, const QString &folder)
{
    table.resize(600, 400);
    table.setRecordsFolder(folder);
    // Rows must be there to be expanded, so this follows setting the folder.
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
        // touch() would empty an existing file, so one already there, such as settings just saved,
        // is kept.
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
    // Hidden is included so that leftover dot files show up in a comparison too.
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                           QDir::Name);
    for (const QFileInfo &info : infos)
        list.append(info.fileName() + (info.isDir() ? QStringLiteral("/") : QString()));
    return list;
}

// The old values are saved in the initialisers, before the body changes any of them.
FreshAccount::FreshAccount(const QString &home, const QString &work)
    : m_home(qgetenv("HOME")), m_data(qgetenv("XDG_DATA_HOME")), m_work(QDir::currentPath())
{
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("XDG_DATA_HOME");
    QDir::setCurrent(work);
}

FreshAccount::~FreshAccount()
{
    QDir::setCurrent(m_work);
    qputenv("HOME", m_home);
    // qgetenv gives an empty array for an unset variable, so an empty saved value is restored by
    // unsetting.
    if (m_data.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_data);
}

} // namespace recordstest

namespace recordstest {

// qWaitFor runs the event loop between checks, which lets the deferred deletion happen; a job
// counts as long as it is a descendant of the table.
bool waitForTransfers(const RecordsTableWidget &table)
{
    // A job deletes itself later, once done has run.
    return QTest::qWaitFor([&table] { return table.findChildren<FileTransferJob *>().isEmpty(); }, 30000);
}

} // namespace recordstest
