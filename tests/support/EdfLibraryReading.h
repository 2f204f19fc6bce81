#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kavtest {

// Reads a record file with the EDF library Debian ships, through its own
// program `edfcheck` (tests/recordfiles/edfcheck, whose path a test gets as
// EDFCHECK_PATH): its data record count and every signal's physical samples,
// signal after signal. False with the program's words in *error when the
// library refuses the file. With `annotations`, the annotations the library
// reads, each as "text@onset" with the onset in ms.
bool readWithEdfLibrary(const QString &edfcheck, const QString &path, qint64 *records, QList<double> *samples,
                        QString *error, QStringList *annotations = nullptr);

} // namespace kavtest
