#pragma once

#include <QString>

#include <vector>

class XlsxWorksheet;

// Writes in-memory worksheets to an .xlsx file. The file is first built in a
// temporary folder and then put in place whole, so a failed save leaves an
// existing file as it was.
//
// Cells: numbers as numbers, except NaN and infinities, which a workbook
// cannot hold as numbers and which are written as the texts "nan", "inf" and
// "-inf"; booleans as booleans; dates and times from 1900 on as date cells
// (earlier ones as text); everything else as its text, cut to the 32767
// characters a cell can hold. Text is always stored as text, never as a
// formula.
class XlsxFileWriter
{
public:
    static constexpr int MaxCellTextLength = 32767;

    // The sheets in their order, the one at activeSheet shown on opening; a
    // list without sheets gives one empty sheet "Sheet1". False, with
    // errorString(), when the file was not written.
    bool save(const std::vector<const XlsxWorksheet *> &sheets, const QString &path,
              int activeSheet = 0);
    QString errorString() const { return m_errorString; }

private:
    QString m_errorString;
};
