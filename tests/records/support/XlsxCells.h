#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace recordstest {

// What an .xlsx file holds, read straight from its parts: the sheet names in
// workbook order, and per sheet its cells by reference ("B2") with their
// values as text (shared and inline strings resolved, numbers as written).
struct XlsxCells
{
    QStringList sheets;
    QMap<QString, QMap<QString, QString>> cells; // sheet name -> reference -> value
    int activeSheet = 0;

    QString at(const QString &sheet, const QString &reference) const
    {
        return cells.value(sheet).value(reference);
    }
};

// False, with the reason in *error, when the file is not a readable workbook.
bool readXlsxCells(const QString &path, XlsxCells *workbook, QString *error);

} // namespace recordstest
