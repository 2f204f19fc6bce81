#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reading the output of the Windows tool "tasklist /NH /FO CSV": one line per
// process, the image name first, every field in double quotes.
namespace TasklistParser {

// The image name of every process line, in order. Lines are separated by
// CR LF; a line counts when it opens with a double quote and has the
// sequence of a double quote and a comma after its first field, and its
// first field holds a "."; anything else is skipped. Names are trimmed.
QList<QString> imageNames(const QByteArray &output);

} // namespace TasklistParser
