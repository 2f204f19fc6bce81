/*
 * Reads a written workbook back through a Python script that prints it as JSON, so that tests can
 * compare cells. Failures of the process, of its output and of the JSON's shape come back as false
 * with a text in error.
 */
#include "XlsxReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace xlsxtest {

bool runReader(const QString &script, const QStringList &arguments, QJsonDocument *document, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    // Also false when the interpreter could not be started; the process's own error text tells
    // which it was.
    if (!process.waitForFinished(60000)) {
        *error = QStringLiteral("the reader did not finish: ") + process.errorString();
        return false;
    }
    const QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    QJsonParseError parseError;
    *document = QJsonDocument::fromJson(output, &parseError);
    if (document->isNull()) {
        *error = QStringLiteral("unreadable reader output: ") + parseError.errorString();
        return false;
    }
    return true;
}

bool readBack(const QString &path, QJsonObject *workbook, QString *error)
{
    QJsonDocument document;
    if (!runReader(QStringLiteral(XLSX_DUMP_SCRIPT), {path}, &document, error))
        return false;
    // An array is a valid JSON document too, but holds no workbook.
    if (!document.isObject()) {
        *error = QStringLiteral("unreadable reader output: no workbook");
        return false;
    }
    *workbook = document.object();
    return true;
}

bool readerAvailable()
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // A missing interpreter and a failed import both give false.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

QJsonObject cellsOf(const QJsonObject &workbook, int index)
{
    // A missing key or an index out of range yields an undefined value, which converts to an empty
    // object, so the result is then empty.
    return workbook.value(QStringLiteral("sheets")).toArray().at(index).toObject()
        .value(QStringLiteral("cells")).toObject();
}

} // namespace xlsxtest
