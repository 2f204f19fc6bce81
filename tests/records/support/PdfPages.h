#pragma once

#include <QString>

namespace recordstest {

// The number of pages of a PDF file (its "/Type /Page" objects); -1 when it
// cannot be read.
int pdfPages(const QString &path);

} // namespace recordstest
