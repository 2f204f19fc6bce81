#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QFile;
class QIODevice;

// A table of named columns and rows of values, with a file form in two
// flavours:
// - text: every header and cell followed by the separator ";", one row per
//   line, lines ended by "\n"; decimal cells use the system decimal separator
//   (they are for people and spreadsheets), and loading turns "," back into "."
//   outside quotes; a header or cell that holds ";", a double quote or a line
//   end stands in double quotes (CsvText), and loads back as it was;
// - binary: the line "[Binary]", then three lines (headers, type names, sizes
//   in bytes, each item followed by ";"), then the rows as packed big-endian
//   numbers, each row one cell per column.
// Each column's CellNumberFormat decides how its cells are written.
//
// The table can be saved whole, loaded back, or written row by row while it
// grows (a continuous record: startContinuousRecord, then writeLastLine once
// per completed row, stopWriting at the end).
//
// Not thread-safe. Releasing a record file is deferred to the owner thread's
// event loop.
class NumericTableCSV : public QObject
{
    Q_OBJECT
public:
    // The numeric values are part of the interface. Any other value is
    // written as CellNumberFormat_Double (hence the fixed underlying type).
    enum CellNumberFormat : int {
        CellNumberFormat_Double = 0,             // six significant digits; binary "double"
        CellNumberFormat_Int8 = 1,               // binary "int8"
        CellNumberFormat_Int16 = 2,              // binary "int16"
        CellNumberFormat_Int = 3,                // binary "int32"
        CellNumberFormat_Int32 = 3,
        CellNumberFormat_Int64 = 4,              // binary "int64"
        CellNumberFormat_Double_1precision = 5,  // one decimal; binary "float"
        CellNumberFormat_Double_2precision = 6,  // two decimals; binary "float"
        CellNumberFormat_Double_3precision = 7,  // three decimals; binary "double"
        CellNumberFormat_Text = 13,              // the value's text; binary "double"
    };
    Q_ENUM(CellNumberFormat)

    explicit NumericTableCSV(QObject *parent = nullptr);
    // Closes a record file that is still open.
    ~NumericTableCSV() override;

    // Replaces the headers and removes all rows; cell formats stay.
    void setHeaders(QList<QString> headers);
    int headerCount() const;
    int count() const;
    // First header equal to the name (case-sensitive); -1 when none.
    int columnIndex(const QString &name) const;

    // A column without a format counts as CellNumberFormat_Double. A name that
    // no header has stores the format under -1, which no column uses.
    void setCellFormat(int column, CellNumberFormat format);
    void setCellFormat(const QString &column, CellNumberFormat format);
    QMap<int, CellNumberFormat> cellFormats() const;

    // Sets one cell. Rows up to `row` that do not exist yet are appended with
    // a 0.0 in every column. Nothing happens for a column out of range or a
    // negative row.
    void setValue(int row, int column, const QVariant &value);
    void setValue(int row, const QString &column, const QVariant &value);
    // Puts the value into that column of every row that has the cell.
    void setColumnValue(int column, const QVariant &value);
    void setColumnValue(const QString &column, const QVariant &value);

    // The cell, or an invalid QVariant when column, row or cell do not exist.
    QVariant valueAt(int column, int row) const;
    QVariant valueAt(const QString &column, int row) const;
    // The column's cells of rows max(first, 0) .. min(end, count()) - 1; an
    // end below 0 means count(). Empty for a column out of range.
    QList<QVariant> valuesAt(int column, int first = 0, int end = -1) const;
    QList<QVariant> valuesAt(const QString &column, int first = 0, int end = -1) const;
    // The same, converted to double (an invalid value gives 0).
    double doubleValueAt(int column, int row) const;
    double doubleValueAt(const QString &column, int row) const;
    QList<double> doubleValuesAt(int column, int first = 0, int end = -1) const;
    QList<double> doubleValuesAt(const QString &column, int first = 0, int end = -1) const;

    // Removes all rows.
    void resetValues();
    // The path given to the last load().
    QString currentFilePath() const;

    // Writes the whole table (creating the folder); false when there are no
    // headers or no rows (no file is made), or the file cannot be written.
    bool save(const QString &path, bool asText = true);
    // Reads a file of either form. Headers and rows are removed first, so a
    // failed load leaves an empty table. A binary file also replaces the cell
    // formats by those of its type names.
    bool load(const QString &path);

    // Opens (truncates) a record file and writes the header; replaces a record
    // that is still open. False when the file does not open.
    bool startContinuousRecord(const QString &path, bool asText = true);
    // Writes the last row to the record file; call once the row is complete.
    // False without a record file or without rows.
    bool writeLastLine();
    // Closes the record file; false when none is open.
    bool stopWriting();

protected:
    // The header block, and capture of the column formats that the data lines
    // use from then on. Does nothing for a null or closed file.
    void writeHeaders(QIODevice *file, bool asText);
    // One row; false for a row out of range, a null or closed file, or a failed write.
    bool writeDataLine(QIODevice *file, int row, bool asText);

private:
    bool loadText(QFile &file);
    bool loadBinary(QFile &file);
    void releaseRecordFile();

    QList<QString> headers;
    QList<QList<QVariant>> rows;
    QString separator = QStringLiteral(";");
    QString m_currentFilePath;
    QMap<int, CellNumberFormat> m_cellFormats;
    QFile *recordFile = nullptr;
    bool rowsAsText = true;
    QList<int> columnFormats;
};
