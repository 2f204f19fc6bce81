#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace csvtest {

// The records an independent reader (Python's csv module, run as
// /usr/bin/python3 csvcheck/csvdump.py) finds in the CSV file at path: a
// spreadsheet's reading of it, quotes and all. A blank line is a record
// without fields. False, with the reader's message, when it refuses the file.
bool readBack(const QString &path, QList<QStringList> *records, QString *error,
              const QString &separator = QStringLiteral(";"));

} // namespace csvtest
