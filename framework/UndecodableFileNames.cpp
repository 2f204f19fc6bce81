/*
 * Lists folder entries whose byte names do not survive Qt's decoding and encoding, and turns such
 * names into readable text with the bad bytes escaped. Both public listings go through one
 * directory walk, which tests the name first and the file type second. Names stay raw bytes until
 * they are sorted and become text only in the result. Outside Unix the walk is compiled out and
 * the lists are empty.
 */
#include "UndecodableFileNames.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
int sequenceLength(const QByteArray &bytes, int at)
{
    // A plain char may be signed, so the range tests below need the cast: 0xC3 could otherwise
    // compare as a negative number.
    const auto byte = [&](int i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // These bounds hold for the second byte only; later bytes may use the full 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // No overlong forms, no surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid; the check also keeps the loop below
    // inside the array.
    if (at + length > bytes.size())
        return 0;
    // For ED A0 80 the lead sets high to 0x9F, so the second byte A0 is refused.
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

QString UndecodableFileNames::shown(const QByteArray &name)
{
    QString text;
    for (int at = 0; at < name.size();) {
        const int length = sequenceLength(name, at);
        // Only one byte is escaped before the scan resumes, so a good character after a stray lead
        // survives: E2 41 becomes "\xE2A".
        if (length == 0) {
            text += QStringLiteral("\\x")
                    + QStringLiteral("%1").arg(static_cast<unsigned char>(name.at(at)), 2, 16, QLatin1Char('0')).toUpper();
            ++at;
            continue;
        }
        text += QString::fromUtf8(name.constData() + at, length);
        at += length;
    }
    return text;
}

bool UndecodableFileNames::decodable(const QByteArray &name)
{
    // Most names are ASCII, which every encoding of names decodes; a folder
    // of thousands of records is read at every refresh.
    if (std::all_of(name.cbegin(), name.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

namespace {

enum class Kind { Files, Folders };

QStringList undecodableIn(const QString &folder, Kind kind, const QByteArray &ending)
{
    QList<QByteArray> names;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(folder);
    // Read by bytes: Qt's listing gives these names already decoded.
    if (DIR *dir = ::opendir(path.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            // The name tests come first so that stat() runs only for the few names that pass. An
            // empty ending matches every name, which foldersIn() relies on.
            if (name == "." || name == ".." || UndecodableFileNames::decodable(name)
                || !name.toLower().endsWith(ending.toLower()))
                continue;
            struct stat status {};
            // stat() follows links, so a link to a folder counts as a folder. When it fails, as
            // for a dangling link, the entry counts as a file.
            const bool isFolder = ::stat((path + '/' + name).constData(), &status) == 0 && S_ISDIR(status.st_mode);
            if (isFolder == (kind == Kind::Folders))
                names.append(name);
        }
        ::closedir(dir);
    }
#else
    Q_UNUSED(folder)
    Q_UNUSED(kind)
    Q_UNUSED(ending)
#endif
    std::sort(names.begin(), names.end());
    QStringList result;
    for (const QByteArray &name : std::as_const(names))
        result.append(UndecodableFileNames::shown(name));
    return result;
}

} // namespace

QStringList UndecodableFileNames::inFolder(const QString &folder, const QByteArray &ending)
{
    return undecodableIn(folder, Kind::Files, ending);
}

QStringList UndecodableFileNames::foldersIn(const QString &folder)
{
    return undecodableIn(folder, Kind::Folders, QByteArray());
}
