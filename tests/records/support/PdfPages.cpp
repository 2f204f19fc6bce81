/*
 * Counts a PDF's pages by matching page objects in its raw bytes, and extracts its text by piping
 * it through pdftotext.
 */
#include "PdfPages.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace recordstest {

int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // "/Type /Pages" is the page tree, not a page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // Latin-1 maps each byte to one character, so binary streams cannot upset the match.
    return int(QString::fromLatin1(file.readAll()).count(page));
}

QString pdfText(const QByteArray &pdf)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-q"), QStringLiteral("-"), QStringLiteral("-")});
    if (!reader.waitForStarted(30000))
        return QString();
    reader.write(pdf);
    // Ends pdftotext's standard input; without it the tool would wait for more until the timeout.
    reader.closeWriteChannel();
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

} // namespace recordstest
