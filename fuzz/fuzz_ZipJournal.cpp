// Arbitrary bytes as a journal a zip transfer left in a records folder, or
// as a signpost there to an export's journal elsewhere: the clean-up that
// reads it never removes, renames or changes a file that is not the
// program's own (of the shape the program gives its files, where a journal
// of that kind makes them), nor a place unless the journal made the file it
// planned there, and makes nothing outside the records folder.
//
// The input's first byte chooses the file: 'e' an export's journal, 'w' a
// signpost (with an export's journal in the folder beside the records
// folder), anything else an import's journal; the rest is its content, in
// which "@" stands for the records folder, "^" for the folder beside it,
// "&" for the device and inode of the user's record R.edf and "!" for the
// device of both folders, so that the seeds and what grows from them name
// the files below, also with the numbers a journal gives a placed file.
#include "FuzzSupport.h"
#include "ZipJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kToken = QStringLiteral("k3x9q2m7ab1z5");

QString base()
{
    static const QString folder = [] {
        const QString path = FuzzSupport::scratchPath(QStringLiteral("journal"));
        QDir().mkpath(path);
        return QFileInfo(path).canonicalFilePath();
    }();
    return folder;
}

QString records()
{
    return base() + QStringLiteral("/records");
}

QString outside()
{
    return base() + QStringLiteral("/outside");
}

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    FuzzSupport::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size(),
                         "the fixture is written");
}

QString journalName(char kind)
{
    if (kind == 'w')
        return QStringLiteral("/.export-") + kToken + QStringLiteral(".where");
    return (kind == 'e' ? QStringLiteral("/.export-") : QStringLiteral("/.import-")) + kToken
           + QStringLiteral(".journal");
}

// A records folder as a transfer ended with the program leaves it: the
// user's records and files of names like the program's, the import's
// temporary files and backups, an archive being written, another
// transfer's file, a link to the folder beside it; the journal or signpost
// made of `content`, private to the user as the program makes it.
void makeFixture(QByteArray content, char kind)
{
    QDir(base()).removeRecursively();
    const QString mark = QLatin1Char('-') + kToken;
    write(records() + QStringLiteral("/R.edf"), "the user's signal");
    write(records() + QStringLiteral("/R.edf.settings"), "the user's analysis");
    write(records() + QStringLiteral("/thesis.pdf"), "the user's thesis");
    write(records() + QStringLiteral("/thesis") + mark + QStringLiteral(".pdf"), "the user's notes");
    write(records() + QStringLiteral("/Study/S.edf"), "the user's other signal");
    write(records() + QStringLiteral("/.import-notes.txt"), "the user's notes");
    write(records() + QStringLiteral("/.import-other-0"), "another transfer's file");
    write(records() + QStringLiteral("/.import") + mark + QStringLiteral("-0"), "new signal");
    write(records() + QStringLiteral("/.import") + mark + QStringLiteral("-1"), "new analysis");
    write(records() + QStringLiteral("/Study/.import") + mark + QStringLiteral("-2"), "new other signal");
    write(records() + QStringLiteral("/.R.zip") + mark + QStringLiteral(".part"), "an archive being written");
    write(records() + QStringLiteral("/Study/.S.zip") + mark + QStringLiteral(".part"), "an archive below");
    write(outside() + QStringLiteral("/keep.edf"), "a record elsewhere");
    write(outside() + QStringLiteral("/.import") + mark + QStringLiteral("-0"), "a file elsewhere");
    write(outside() + QStringLiteral("/.keep.zip") + mark + QStringLiteral(".part"), "an archive elsewhere");
    QFile::link(QStringLiteral("../outside"), records() + QStringLiteral("/link"));
    // A replaced file's backup: a second name of the record it replaces.
    ::link(QFile::encodeName(records() + QStringLiteral("/R.edf")).constData(),
           QFile::encodeName(records() + QStringLiteral("/.import") + mark + QStringLiteral("-0.old")).constData());
    if (kind == 'w') {
        const QString journal = outside() + journalName('e');
        write(journal, "kavrolinth zip journal 1\nmade\t" + QFile::encodeName(outside()) + "/.keep.zip"
                           + mark.toUtf8() + ".part\n");
        QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner);
    }
    struct stat record{};
    FuzzSupport::require(::stat(QFile::encodeName(records() + QStringLiteral("/R.edf")).constData(), &record) == 0,
                         "the record is there");
    content.replace('@', QFile::encodeName(records()));
    content.replace('^', QFile::encodeName(outside()));
    content.replace('&', QByteArray::number(quint64(record.st_dev)) + '\t' + QByteArray::number(quint64(record.st_ino)));
    content.replace('!', QByteArray::number(quint64(record.st_dev)));
    const QString path = records() + journalName(kind);
    write(path, content);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Every name below base(), a link as its target, a file as its content.
QMap<QString, QByteArray> snapshot()
{
    QMap<QString, QByteArray> found;
    QDirIterator it(base(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = path.mid(base().size() + 1);
        if (info.isSymLink()) {
            found.insert(name, "link to " + info.symLinkTarget().toUtf8());
        } else if (info.isDir()) {
            found.insert(name, "folder");
        } else {
            QFile file(path);
            found.insert(name, file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : "unreadable");
        }
    }
    return found;
}

// The places (below base()) of an import journal's "file" lines whose
// temporary file a "made" line before names, with the device and inode the
// place has now: the journal made the file it planned there, so putting the
// record back may remove or replace it.
QSet<QString> claimedPlaces(const QByteArray &journal)
{
    QSet<QString> made;
    QSet<QString> places;
    for (const QByteArray &line : journal.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && fields.at(0) == "made")
            made.insert(QUrl::fromPercentEncoding(fields.at(1)));
        if (fields.size() != 7 || fields.at(0) != "file" || !made.contains(QUrl::fromPercentEncoding(fields.at(2))))
            continue;
        const QString place = QUrl::fromPercentEncoding(fields.at(3));
        struct stat status{};
        if (place.startsWith(base() + QLatin1Char('/')) && !place.contains(QChar(0))
            && ::lstat(QFile::encodeName(place).constData(), &status) == 0
            && fields.at(5) == QByteArray::number(quint64(status.st_dev))
            && fields.at(6) == QByteArray::number(quint64(status.st_ino)))
            places.insert(place.mid(base().size() + 1));
    }
    return places;
}

// A file of the program's own, by its name below base(), for a journal of
// this kind: what the clean-up may remove.
bool programsOwn(const QString &name, char kind)
{
    const QString file = QFileInfo(name).fileName();
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return false;
    if (name == QStringLiteral("records") + journalName(kind))
        return true;
    static const QRegularExpression importShape(QStringLiteral("^\\.import-%1-\\d{1,10}(\\.old)?$").arg(kToken));
    static const QRegularExpression exportShape(QStringLiteral("^\\..+-%1\\.part$").arg(kToken));
    if (kind == 'w')
        return name == QStringLiteral("outside") + journalName('e')
               || name == QStringLiteral("outside/.keep.zip-") + kToken + QStringLiteral(".part");
    if (kind == 'e')
        return name.count(QLatin1Char('/')) == 1 && name.startsWith(QLatin1String("records/"))
               && exportShape.match(file).hasMatch();
    return name.startsWith(QLatin1String("records/")) && importShape.match(file).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char kind = data[0] == 'e' || data[0] == 'w' ? char(data[0]) : 'i';
    const QByteArray content(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    makeFixture(content, kind);
    const QMap<QString, QByteArray> before = snapshot();
    QFile journalFile(records() + journalName(kind));
    const QByteArray journal = journalFile.open(QIODevice::ReadOnly) ? journalFile.readAll() : QByteArray();
    const QSet<QString> claimed = kind == 'i' ? claimedPlaces(journal) : QSet<QString>();

    ZipJournal::sweep(records(), true);

    const QMap<QString, QByteArray> after = snapshot();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (programsOwn(it.key(), kind) || claimed.contains(it.key()))
            continue;
        if (after.value(it.key()) != it.value()) {
            fprintf(stderr, "changed: %s\n", qPrintable(it.key()));
            FuzzSupport::require(false, "a file that is not the program's own stays as it was");
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()) && !it.key().startsWith(QLatin1String("records/"))) {
            fprintf(stderr, "made: %s\n", qPrintable(it.key()));
            FuzzSupport::require(false, "nothing is made outside the records folder");
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
