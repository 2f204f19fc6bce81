#pragma once

#include <QString>

namespace recordstest {

// The number of pages of a PDF file (its "/Type /Page" objects); -1 when it
// cannot be read.
int pdfPages(const QString &path);

// The text of a PDF, as a reader copies it out of the pages (pdftotext);
// empty when it cannot be had.
QString pdfText(const QByteArray &pdf);

} // namespace recordstest
