// Arbitrary bytes as the journal a zip transfer left in a records folder:
// the clean-up that reads it never removes, renames or changes a file that
// does not carry the journal's token, never touches a file outside the
// journal's folder but an export's own temporary archive (which may lie
// anywhere), and never makes one outside it.
//
// The input's first byte chooses the journal: 'e' an export's, anything else
// an import's; the rest is its content, in which "@" stands for the journal's
// folder and "^" for a folder beside it, so that the seeds and what grows
// from them name the files below.
#include "FuzzSupport.h"
#include "ZipJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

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

// A records folder as an import ended with the program leaves it: the
// user's records, the import's temporary files and backups, another
// transfer's file, and a link to a folder beside it.
void makeFixture(const QByteArray &journal, bool exportJournal)
{
    QDir(base()).removeRecursively();
    const QString mark = QLatin1Char('-') + kToken;
    write(records() + QStringLiteral("/R.edf"), "the user's signal");
    write(records() + QStringLiteral("/R.edf.settings"), "the user's analysis");
    write(records() + QStringLiteral("/Study/S.edf"), "the user's other signal");
    write(records() + QStringLiteral("/.import-notes.txt"), "the user's notes");
    write(records() + QStringLiteral("/.import-other-0"), "another transfer's file");
    write(records() + QStringLiteral("/.import") + mark + QStringLiteral("-0"), "new signal");
    write(records() + QStringLiteral("/.import") + mark + QStringLiteral("-1"), "new analysis");
    write(records() + QStringLiteral("/Study/.import") + mark + QStringLiteral("-2"), "new other signal");
    write(records() + QStringLiteral("/.R.zip") + mark + QStringLiteral(".part"), "an archive being written");
    write(outside() + QStringLiteral("/keep.edf"), "a record elsewhere");
    write(outside() + QStringLiteral("/.import") + mark + QStringLiteral("-0"), "a file elsewhere");
    write(outside() + QStringLiteral("/.keep.zip") + mark + QStringLiteral(".part"), "an archive elsewhere");
    QFile::link(QStringLiteral("../outside"), records() + QStringLiteral("/link"));
    // A replaced file's backup: a second name of the record it replaces.
    ::link(QFile::encodeName(records() + QStringLiteral("/R.edf")).constData(),
           QFile::encodeName(records() + QStringLiteral("/.import") + mark + QStringLiteral("-0.old")).constData());
    const QString name = (exportJournal ? QStringLiteral("/.export") : QStringLiteral("/.import")) + mark
                         + QStringLiteral(".journal");
    write(records() + name, journal);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool exportJournal = data[0] == 'e';
    QByteArray journal(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    journal.replace('@', QFile::encodeName(records()));
    journal.replace('^', QFile::encodeName(outside()));
    makeFixture(journal, exportJournal);
    const QMap<QString, QByteArray> before = snapshot();

    ZipJournal::sweep(records(), true);

    const QMap<QString, QByteArray> after = snapshot();
    const QString mark = QLatin1Char('-') + kToken;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const bool inside = it.key().startsWith(QLatin1String("records/"));
        const bool ours = QFileInfo(it.key()).fileName().contains(mark);
        // An export's temporary archive lies beside the archive, wherever
        // the user put it; an import makes its files in its folder only.
        if (ours && (inside || exportJournal))
            continue;
        if (after.value(it.key()) != it.value()) {
            fprintf(stderr, "changed: %s\n", qPrintable(it.key()));
            FuzzSupport::require(false, "a file that does not carry the journal's token in its folder stays as it was");
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()) && !it.key().startsWith(QLatin1String("records/"))) {
            fprintf(stderr, "made: %s\n", qPrintable(it.key()));
            FuzzSupport::require(false, "nothing is made outside the journal's folder");
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
