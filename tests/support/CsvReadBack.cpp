/*
 * Has an external script read the CSV file through xlsxtest::runReader and turns the JSON array of
 * arrays it gives into lists of strings.
 */
#include "CsvReadBack.h"

#include "XlsxReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace csvtest {

bool readBack(const QString &path, QList<QStringList> *records, QString *error, const QString &separator)
{
    QJsonDocument document;
    if (!xlsxtest::runReader(QStringLiteral(CSV_DUMP_SCRIPT), {path, separator}, &document, error))
        return false;
    if (!document.isArray()) {
        *error = QStringLiteral("the reader gave no list of records");
        return false;
    }
    // Cleared only after the reader has succeeded, so a failed call leaves the caller's list as it
    // was.
    records->clear();
    for (const QJsonValue &record : document.array()) {
        QStringList fields;
        for (const QJsonValue &field : record.toArray())
            fields << field.toString();
        records->append(fields);
    }
    return true;
}

} // namespace csvtest
