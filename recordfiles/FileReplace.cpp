#include "FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace FileReplace {

bool samePath(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString createSibling(const QString &target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    QTemporaryFile file(info.absoluteFilePath() + QStringLiteral(".XXXXXX")
                        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

bool moveOnto(const QString &source, const QString &target, bool replaceExisting, QString *error)
{
    if (!QFileInfo::exists(source))
        return fail(error, QStringLiteral("\"%1\" does not exist").arg(source));
    if (!replaceExisting && QFileInfo::exists(target))
        return fail(error, QStringLiteral("\"%1\" already exists").arg(target));

    std::error_code code;
    std::filesystem::rename(nativePath(source), nativePath(target), code);
    if (!code)
        return true;
    if (code != std::errc::cross_device_link)
        return fail(error, QStringLiteral("cannot move \"%1\" to \"%2\": %3")
                               .arg(source, target, QString::fromStdString(code.message())));

    // Another file system: copy beside the target first, so the target is
    // replaced in one step all the same.
    const QString sibling = createSibling(target);
    if (sibling.isEmpty())
        return fail(error, QStringLiteral("cannot create a file beside \"%1\"").arg(target));
    QFile::remove(sibling);
    if (!QFile::copy(source, sibling)) {
        QFile::remove(sibling);
        return fail(error, QStringLiteral("cannot copy \"%1\" to \"%2\"").arg(source, sibling));
    }
    std::filesystem::rename(nativePath(sibling), nativePath(target), code);
    if (code) {
        QFile::remove(sibling);
        return fail(error, QStringLiteral("cannot move \"%1\" to \"%2\": %3")
                               .arg(sibling, target, QString::fromStdString(code.message())));
    }
    QFile::remove(source);
    return true;
}

} // namespace FileReplace
