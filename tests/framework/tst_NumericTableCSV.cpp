/*
 * Checks a table of cells under named columns that is saved, loaded and recorded row by row, as
 * separated text or as a binary form. Most tests fill a table, write a file in a shared temporary
 * folder, and compare its exact bytes or load it into a second table. The expected binary rows
 * come from a separate QDataStream helper, so an error in the table's own writer cannot hide in
 * the expectation. The remaining tests cover refused operations, growth of rows, and access by
 * column name or index.
 */
#include <QtTest>

#include "CsvReadBack.h"
#include "FileSizeLimit.h"
#include "NumericTableCSV.h"
#include "TestSupport.h"

using Table = NumericTableCSV;

namespace {

// Expected binary cells, made independently of the table with QDataStream.
class BigEndianBytes
{
public:
    // The stream writes into m_bytes through a pointer, so m_bytes must be declared before
    // m_stream: members are built in the order of their declaration.
    BigEndianBytes() : m_stream(&m_bytes, QIODevice::WriteOnly)
    {
        m_stream.setByteOrder(QDataStream::BigEndian);
    }
    BigEndianBytes &operator<<(qint8 v) { m_stream << v; return *this; }
    BigEndianBytes &operator<<(qint16 v) { m_stream << v; return *this; }
    BigEndianBytes &operator<<(qint32 v) { m_stream << v; return *this; }
    BigEndianBytes &operator<<(qint64 v) { m_stream << v; return *this; }
    // QDataStream writes both float and double at the stream's current precision, which starts as
    // double. Without this call a float would take 8 bytes instead of 4. Both overloads set it
    // again, because the operand before may have changed it.
    BigEndianBytes &operator<<(float v)
    {
        m_stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
        m_stream << v;
        return *this;
    }
    BigEndianBytes &operator<<(double v)
    {
        m_stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        m_stream << v;
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};

} // namespace

class tst_NumericTableCSV : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole run, and QTemporaryDir removes it at the end. Data-driven tests
    // write the same file name again for each row, so a save must also cope with a file that
    // already exists.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // Every cell format: value set, text cell, value read back from the
    // binary form, format read back from the binary form.
    static void addCellFormatRows()
    {
        // Both round trip tests use these columns and fetch just the ones they need. The format
        // travels as int, which also lets a row pass a number such as 42 and cast it later.
        QTest::addColumn<int>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("binaryValue");
        QTest::addColumn<int>("loadedFormat");

        // Text keeps six significant digits, so 1234567 becomes 1.23457e+06, while the binary form
        // keeps the full double.
        QTest::newRow("double") << int(Table::CellNumberFormat_Double) << QVariant(1234567.0)
                                << "1.23457e+06" << QVariant(1234567.0)
                                << int(Table::CellNumberFormat_Double);
        QTest::newRow("int8") << int(Table::CellNumberFormat_Int8) << QVariant(-5) << "-5"
                              << QVariant(-5) << int(Table::CellNumberFormat_Int8);
        // 300 is 0x12C. One byte holds just 0x2C, which is 44, whereas the text form writes the
        // number without narrowing it.
        QTest::newRow("int8 keeps low byte") << int(Table::CellNumberFormat_Int8) << QVariant(300)
                                             << "300" << QVariant(44)
                                             << int(Table::CellNumberFormat_Int8);
        QTest::newRow("int16") << int(Table::CellNumberFormat_Int16) << QVariant(-1234.4) << "-1234"
                               << QVariant(-1234) << int(Table::CellNumberFormat_Int16);
        QTest::newRow("int32") << int(Table::CellNumberFormat_Int32) << QVariant(123456789)
                               << "123456789" << QVariant(123456789)
                               << int(Table::CellNumberFormat_Int);
        // This value does not fit in 32 bits. The cast to qlonglong fixes the type inside the
        // QVariant, which the binary test compares as well as the value.
        QTest::newRow("int64") << int(Table::CellNumberFormat_Int64)
                               << QVariant(qlonglong(-1234567890123)) << "-1234567890123"
                               << QVariant(qlonglong(-1234567890123))
                               << int(Table::CellNumberFormat_Int64);
        // Text rounds 0.26 to 0.3, but the binary form stores the unrounded value as a 4-byte
        // float. One and two decimals share the file type "float", so the format that comes back
        // is the one with two decimals.
        QTest::newRow("one decimal") << int(Table::CellNumberFormat_Double_1precision)
                                     << QVariant(0.26) << "0.3" << QVariant(0.26f)
                                     << int(Table::CellNumberFormat_Double_2precision);
        QTest::newRow("two decimals") << int(Table::CellNumberFormat_Double_2precision)
                                      << QVariant(0.516) << "0.52" << QVariant(0.516f)
                                      << int(Table::CellNumberFormat_Double_2precision);
        // Three decimals are stored as an 8-byte double, so 2.0004 survives in binary although the
        // text shows 2.000. The loaded format is plain Double, as the file does not record the
        // number of decimals.
        QTest::newRow("three decimals") << int(Table::CellNumberFormat_Double_3precision)
                                        << QVariant(2.0004) << "2.000" << QVariant(2.0004)
                                        << int(Table::CellNumberFormat_Double);
        // The binary form has no text cells: text goes out as a double. "3.5" becomes 3.5, and
        // text that is not a number, as in the next row, becomes 0.0.
        QTest::newRow("numeric text") << int(Table::CellNumberFormat_Text) << QVariant("3.5")
                                      << "3.5" << QVariant(3.5) << int(Table::CellNumberFormat_Double);
        QTest::newRow("other text") << int(Table::CellNumberFormat_Text) << QVariant("abc")
                                    << "abc" << QVariant(0.0) << int(Table::CellNumberFormat_Double);
        // A format number outside the known ones is handled like Double in both forms.
        QTest::newRow("unknown format") << 42 << QVariant(0.1) << "0.1" << QVariant(0.1)
                                        << int(Table::CellNumberFormat_Double);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The expected texts use a point as decimal sign. In Qt Test a failure in initTestCase
        // keeps the test functions from running, so another system locale shows up here once and
        // not as many odd mismatches.
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral("."));
    }

    void textSaveAndLoad()
    {
        Table table;
        table.setHeaders({"a", "b"});
        table.setValue(0, 0, 1.5);
        table.setValue(0, 1, 2.0);
        const QString file = path("plain.csv");
        QVERIFY(table.save(file, true));
        // Each line ends with a separator before the line end, and 2.0 is written without
        // decimals.
        QCOMPARE(kavtest::fileContent(file), QByteArray("a;b;\n1.5;2;\n"));

        Table loaded;
        QVERIFY(loaded.load(file));
        QCOMPARE(loaded.currentFilePath(), file);
        QCOMPARE(loaded.headerCount(), 2);
        QCOMPARE(loaded.count(), 1);
        // The final separator leaves one more, empty cell.
        QCOMPARE(loaded.valuesAt(0), QList<QVariant>{QStringLiteral("1.5")});
        QCOMPARE(loaded.valueAt(1, 0), QVariant(QStringLiteral("2")));
        QCOMPARE(loaded.doubleValueAt("a", 0), 1.5);

        // Saved again, the extra cell has no column and is not written.
        QVERIFY(loaded.save(file, true));
        QCOMPARE(kavtest::fileContent(file), QByteArray("a;b;\n1.5;2;\n"));
    }

    void textRoundTrip_data() { addCellFormatRows(); }
    void textRoundTrip()
    {
        QFETCH(int, format);
        QFETCH(QVariant, value);
        QFETCH(QString, text);

        Table table;
        table.setHeaders({"x", "y"});
        table.setCellFormat(0, Table::CellNumberFormat(format));
        table.setValue(0, 0, value);
        // The neighbour cell shows that the tested text takes up exactly one column: 7 must still
        // be found in column 1 after loading.
        table.setValue(0, 1, 7);
        const QString file = path("format.csv");
        QVERIFY(table.save(file, true));
        QCOMPARE(QString::fromUtf8(kavtest::fileContent(file)), "x;y;\n" + text + ";7;\n");

        Table loaded;
        QVERIFY(loaded.load(file));
        // A text load keeps cells as strings, whatever format the saved column had.
        QCOMPARE(loaded.valueAt(0, 0), QVariant(text));
        QCOMPARE(loaded.valueAt(1, 0), QVariant(QStringLiteral("7")));
    }

    // Headers and text cells that hold the separator, quotes or line ends
    // stand in quotes: a spreadsheet reads each in its own cell, and the
    // table loads them back as they were.
    void textWithSeparatorsReadsBack()
    {
        Table table;
        const QList<QString> headers{"time", "Fp1;A1", "note \"x\""};
        table.setHeaders(headers);
        table.setCellFormat(2, Table::CellNumberFormat_Text);
        table.setValue(0, 0, 1.5);
        table.setValue(0, 1, 2);
        table.setValue(0, 2, "eyes closed;\nthen \"open\", 3 s");
        // Setting just column 2 creates row 1 with 0.0 in the first two columns, hence the "0",
        // "0" expected below.
        table.setValue(1, 2, "plain");
        const QString file = path("quoted.csv");
        QVERIFY(table.save(file, true));

        QList<QStringList> read;
        QString error;
        QVERIFY2(csvtest::readBack(file, &read, &error), qPrintable(error));
        // The empty string at the end of each record comes from the final separator. The line
        // break within the quoted cell must not start a new record.
        QCOMPARE(read, (QList<QStringList>{{"time", "Fp1;A1", "note \"x\"", ""},
                                           {"1.5", "2", "eyes closed;\nthen \"open\", 3 s", ""},
                                           {"0", "0", "plain", ""}}));

        Table loaded;
        QVERIFY(loaded.load(file));
        QCOMPARE(loaded.headerCount(), 3);
        QCOMPARE(loaded.columnIndex("Fp1;A1"), 1);
        QCOMPARE(loaded.columnIndex("note \"x\""), 2);
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(loaded.valueAt(2, 0), QVariant(QStringLiteral("eyes closed;\nthen \"open\", 3 s")));
        QCOMPARE(loaded.valueAt(1, 0), QVariant(QStringLiteral("2")));
        QCOMPARE(loaded.valueAt(2, 1), QVariant(QStringLiteral("plain")));
    }

    // The binary form quotes such headers the same way: the type and size
    // lines stay where the reader looks for them, and a text table read with
    // them saves in binary and reads back. A header line whose quotes do not
    // close is refused, not read into the data.
    void binaryHeadersWithSeparators()
    {
        Table table;
        const QList<QString> headers{"time", "Fp1;A1", "note \"x\"", "two\nlines"};
        table.setHeaders(headers);
        table.setCellFormat(0, Table::CellNumberFormat_Int64);
        table.setValue(0, 0, 7);
        table.setValue(0, 3, 2.5);
        const QString file = path("quoted.bin");
        QVERIFY(table.save(file, false));
        // A quote inside a quoted name is doubled, and the name with a line end spans two physical
        // lines. The reader therefore has to follow the quotes to find the type line, not count
        // line ends.
        QVERIFY(kavtest::fileContent(file).startsWith(
            "[Binary]\ntime;\"Fp1;A1\";\"note \"\"x\"\"\";\"two\nlines\";\nint64;double;double;double;\n"));

        Table loaded;
        QVERIFY(loaded.load(file));
        QCOMPARE(loaded.headerCount(), 4);
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(loaded.columnIndex(headers.at(column)), column);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.valueAt(0, 0), QVariant(qlonglong(7)));
        QCOMPARE(loaded.doubleValueAt(3, 0), 2.5);

        const QString open = path("open-quote.bin");
        // The quote before b never closes, so the name would run on through the type and size
        // lines into the data. The table still holds four headers from the load before, and the
        // refused load must clear them.
        QVERIFY(kavtest::writeFileContent(open, "[Binary]\na;\"b;\nint8;int8;\n1;1;\n\x01\x02"));
        QVERIFY(!loaded.load(open));
        QCOMPARE(loaded.headerCount(), 0);
    }

    void binaryRoundTrip_data() { addCellFormatRows(); }
    void binaryRoundTrip()
    {
        QFETCH(int, format);
        QFETCH(QVariant, value);
        QFETCH(QVariant, binaryValue);
        QFETCH(int, loadedFormat);

        Table table;
        table.setHeaders({"x", "y"});
        table.setCellFormat(0, Table::CellNumberFormat(format));
        // The second column checks the offsets: if the first cell were read with a wrong width,
        // the -8 stored behind it in the second row would not come back.
        table.setCellFormat(1, Table::CellNumberFormat_Int16);
        table.setValue(0, 0, value);
        table.setValue(0, 1, 7);
        // Row 1 gets a value in column 1 alone, which leaves its first cell blank for the check at
        // the end of the test.
        table.setValue(1, 1, -8);
        const QString file = path("format.bin");
        QVERIFY(table.save(file, false));

        Table loaded;
        QVERIFY(loaded.load(file));
        QCOMPARE(loaded.headerCount(), 2);
        QCOMPARE(loaded.count(), 2);
        const QVariant cell = loaded.valueAt(0, 0);
        // QVariant can compare numbers of different types as equal, so the type is checked on its
        // own.
        QCOMPARE(cell.metaType(), binaryValue.metaType());
        QCOMPARE(cell, binaryValue);
        QCOMPARE(loaded.valueAt(1, 1), QVariant(-8));
        // The blank cell of the second row travels as a zero of the column's type.
        QCOMPARE(loaded.valueAt(0, 1).metaType(), binaryValue.metaType());
        QCOMPARE(loaded.doubleValueAt(0, 1), 0.0);
        const QMap<int, Table::CellNumberFormat> formats = loaded.cellFormats();
        QCOMPARE(int(formats.value(0)), loadedFormat);
        QCOMPARE(formats.value(1), Table::CellNumberFormat_Int16);
    }

    void binaryHeaderAndBytes()
    {
        Table table;
        table.setHeaders({"time", "alpha", "flag"});
        table.setCellFormat("time", Table::CellNumberFormat_Int64);
        table.setCellFormat("alpha", Table::CellNumberFormat_Double_2precision);
        table.setCellFormat("flag", Table::CellNumberFormat_Int8);
        table.setValue(0, 0, 42);
        table.setValue(0, 1, 0.52);
        table.setValue(0, 2, 1);
        const QString file = path("header.bin");
        QVERIFY(table.save(file, false));
        // The header is the mark, then the names, the types and the byte sizes, one line for each.
        // The rows follow as raw big-endian cells with nothing between them, here 8 + 4 + 1 = 13
        // bytes.
        const QByteArray expected = QByteArray("[Binary]\ntime;alpha;flag;\nint64;float;int8;\n8;4;1;\n")
            + (BigEndianBytes() << qint64(42) << 0.52f << qint8(1)).bytes();
        QCOMPARE(kavtest::fileContent(file), expected);
    }

    // A row shorter than the header keeps later cells under their headers:
    // empty text cells, zero binary cells.
    void shortRowsKeepColumns()
    {
        const QString source = path("short.csv");
        // The first row has a single cell. The second has two, the first of them empty, so the
        // text output below tells a missing cell (blank) from an empty one (0).
        QVERIFY(kavtest::writeFileContent(source, "a;b;c;\n1\n;2\n"));
        Table table;
        QVERIFY(table.load(source));
        QCOMPARE(table.count(), 2);

        const QString text = path("short-out.csv");
        QVERIFY(table.save(text, true));
        // An empty text that is a cell is still a number cell (0).
        QCOMPARE(kavtest::fileContent(text), QByteArray("a;b;c;\n1;;;\n0;2;;\n"));

        const QString binary = path("short-out.bin");
        QVERIFY(table.save(binary, false));
        const QByteArray header("[Binary]\na;b;c;\ndouble;double;double;\n8;8;8;\n");
        // Two rows of three columns give six doubles, 48 bytes. Missing cells must still be
        // written, or the value 2.0 would slide under another header.
        const QByteArray rows = (BigEndianBytes() << 1.0 << 0.0 << 0.0 << 0.0 << 2.0 << 0.0).bytes();
        QCOMPARE(kavtest::fileContent(binary), header + rows);
    }

    void continuousTextRecord()
    {
        Table table;
        // The formats are set by index before any header exists. They must survive setHeaders, or
        // the time below would be written as a rounded double.
        table.setCellFormat(0, Table::CellNumberFormat_Int64);
        table.setCellFormat(1, Table::CellNumberFormat_Double_2precision);
        table.setCellFormat(2, Table::CellNumberFormat_Int8);
        table.setHeaders({"time", "alpha", "flag"});
        // The folders sub/folder do not exist yet, so starting the record has to create them.
        const QString file = path("sub/folder/stream.zvd");
        QVERIFY(table.startContinuousRecord(file, true));
        QCOMPARE(kavtest::fileContent(file), QByteArray("time;alpha;flag;\n"));

        // count() is the index just past the last row, so this call appends a row. The count is
        // then one higher, which is why the next two calls use count() - 1 to reach the same row.
        table.setValue(table.count(), "time", qlonglong(1700000000123));
        table.setValue(table.count() - 1, "alpha", 0.52);
        table.setValue(table.count() - 1, "flag", 1);
        QVERIFY(table.writeLastLine());
        // Each row is on disk as soon as it is written.
        QCOMPARE(kavtest::fileContent(file), QByteArray("time;alpha;flag;\n1700000000123;0.52;1;\n"));

        // Formats changed after the header do not reach later rows, and rows
        // already written are not written again.
        table.setCellFormat(1, Table::CellNumberFormat_Int8);
        table.setValue(0, "alpha", 9.99);
        table.setValue(1, "time", 1700000000223LL);
        // The double nearest to 1.005 lies slightly below it, so two decimals give 1.00. With the
        // Int8 format set above, the cell would have no decimals. The flag of this row is never
        // set and comes out as 0.
        table.setValue(1, "alpha", 1.005);
        QVERIFY(table.writeLastLine());
        QVERIFY(table.stopWriting());
        // The first stop ended the record, so a second stop and a further write have nothing to
        // act on and return false.
        QVERIFY(!table.stopWriting());
        QVERIFY(!table.writeLastLine());
        QCOMPARE(kavtest::fileContent(file), QByteArray("time;alpha;flag;\n"
                                           "1700000000123;0.52;1;\n"
                                           "1700000000223;1.00;0;\n"));
    }

    void continuousBinaryRecord()
    {
        Table table;
        table.setHeaders({"t", "v"});
        table.setCellFormat(0, Table::CellNumberFormat_Int32);
        table.setCellFormat(1, Table::CellNumberFormat_Double_1precision);
        const QString file = path("stream.bin");
        QVERIFY(table.startContinuousRecord(file, false));
        for (int row = 0; row < 3; ++row) {
            table.setValue(row, 0, row * 10);
            table.setValue(row, 1, row + 0.5);
            QVERIFY(table.writeLastLine());
        }
        // A second start replaces the first record.
        const QString other = path("stream2.bin");
        // Starting again ends the running record. The first file must then hold its three rows in
        // full, which the comparison below checks without a separate stop.
        QVERIFY(table.startContinuousRecord(other, false));
        QVERIFY(table.stopWriting());

        // Each row takes 4 bytes for the int32 and 4 for the float, so the data after the header
        // is 24 bytes long.
        const QByteArray expected = QByteArray("[Binary]\nt;v;\nint32;float;\n4;4;\n")
            + (BigEndianBytes() << qint32(0) << 0.5f << qint32(10) << 1.5f << qint32(20) << 2.5f)
                  .bytes();
        QCOMPARE(kavtest::fileContent(file), expected);

        Table loaded;
        QVERIFY(loaded.load(file));
        QCOMPARE(loaded.doubleValuesAt("v"), (QList<double>{0.5, 1.5, 2.5}));
        // The second argument is the first row to return: from row 1 the values are 10 and 20.
        QCOMPARE(loaded.doubleValuesAt("t", 1), (QList<double>{10, 20}));
    }

    void recordRefusals()
    {
        Table table;
        QVERIFY(!table.writeLastLine());
        table.setHeaders({"a"});
        // A record may start without rows, because the header needs just the column names. Writing
        // a line then fails, but the record stays open and can be stopped normally.
        QVERIFY(table.startContinuousRecord(path("empty.csv"), true));
        QVERIFY(!table.writeLastLine());   // no rows yet
        QVERIFY(table.stopWriting());

        // A record that cannot be opened leaves no record file.
        const QString blocker = path("blocker");
        QVERIFY(kavtest::writeFileContent(blocker, "x"));
        // The parent of this path is a plain file, so neither the folder nor the record file can
        // be created.
        QVERIFY(!table.startContinuousRecord(blocker + "/stream.csv", true));
        // The table now has a row, so the refusals that follow come from the missing record and
        // not from an empty table.
        table.setValue(0, 0, 1);
        QVERIFY(!table.writeLastLine());
        QVERIFY(!table.stopWriting());
    }

    void saveRefusals()
    {
        Table table;
        const QString file = path("nothing.csv");
        // Saving needs both headers and rows: this call has neither, and the one after setHeaders
        // still lacks a row. Neither may leave a file behind.
        QVERIFY(!table.save(file, true));
        table.setHeaders({"a", "b"});
        QVERIFY(!table.save(file, true));
        QVERIFY(!QFile::exists(file));

        table.setValue(0, 0, 1);
        const QString blocker = path("blocker-save");
        QVERIFY(kavtest::writeFileContent(blocker, "x"));
        QVERIFY(!table.save(blocker + "/table.csv", true));
    }

    // A save is written beside the old file and put in its place only when
    // complete: a disk that fills up leaves the old table whole.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("asText");
        QTest::newRow("text") << true;
        QTest::newRow("binary") << false;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(bool, asText);
        Table table;
        table.setHeaders({"a", "b"});
        table.setValue(0, 0, 1);
        const QString file = path("full.csv");
        QVERIFY(table.save(file, asText));
        const QByteArray old = kavtest::fileContent(file);
        // The added 499 rows take at least 5 bytes each as text and 16 as binary, far more than
        // the 64 bytes of room beyond the old size, so the save must fail part of the way through.
        for (int row = 1; row < 500; ++row)
            table.setValue(row, 1, row);
        {
            // The inner block ends the life of the limit object right after the save, before the
            // files are checked.
            kavtest::FileSizeLimit limit(rlim_t(old.size() + 64));
            QVERIFY(limit.active());
            QVERIFY(!table.save(file, asText));
        }
        QCOMPARE(kavtest::fileContent(file), old);
        // The pattern also matches names that merely begin with full.csv, so a partly written file
        // left beside the table under such a name would fail the test.
        QCOMPARE(QDir(dir.path()).entryList({"full.csv*"}, QDir::Files), QStringList{"full.csv"});
    }

    void loadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QList<QString>>("headers");
        QTest::addColumn<QList<QVariant>>("firstRow");
        QTest::addColumn<int>("rows");

        const QList<QString> none;
        const QList<QVariant> noRow;
        // These five bytes are fewer than the eight characters of "[Binary]", and such a file is
        // refused even though it would make a valid header line.
        QTest::newRow("shorter than mark") << QByteArray("a;b;\n") << false << none << noRow << 0;
        QTest::newRow("header only") << QByteArray("time;alpha;\n") << true
                                     << QList<QString>{"time", "alpha"} << noRow << 0;
        // Without a line end the header does not count as complete, so the file is refused.
        QTest::newRow("one line without end") << QByteArray("time;alpha;flag") << false << none
                                              << noRow << 0;
        QTest::newRow("decimal comma")
            << QByteArray("x;\n0,52;\n") << true << QList<QString>{"x"}
            << QList<QVariant>{QStringLiteral("0.52")} << 1;
        // Spaces around cells and carriage returns are dropped and blank lines are skipped, which
        // leaves two rows out of the five lines.
        QTest::newRow("carriage returns and blank lines")
            << QByteArray("x ; y;\r\n\r\n 1;2 \r\n\n3;4\n") << true << QList<QString>{"x", "y"}
            << QList<QVariant>{QStringLiteral("1"), QStringLiteral("2")} << 2;
        // The mark counts only when it is the whole first line. Here and in the next row more text
        // follows it, so the file is read as text and the mark becomes part of the header.
        QTest::newRow("text header starting with the binary mark")
            << QByteArray("[Binary]812;73.9;\n1.3;790;\n") << true
            << QList<QString>{"[Binary]812", "73.9"}
            << QList<QVariant>{QStringLiteral("1.3"), QStringLiteral("790")} << 1;
        QTest::newRow("text header that is the binary mark")
            << QByteArray("[Binary];x;\n1;2;\n") << true << QList<QString>{"[Binary]", "x"}
            << QList<QVariant>{QStringLiteral("1"), QStringLiteral("2")} << 1;
        QTest::newRow("binary without rows")
            << QByteArray("[Binary]\nn;\nint;\n4;\n") << true << QList<QString>{"n"} << noRow << 0;
        // The type name "int" is read like "int32", as a 4-byte cell.
        QTest::newRow("binary int alias")
            << QByteArray("[Binary]\nn;\nint;\n4;\n") + (BigEndianBytes() << qint32(-7)).bytes()
            << true << QList<QString>{"n"} << QList<QVariant>{-7} << 1;
        // There are two names and two sizes but just one type, so the columns cannot be matched
        // up.
        QTest::newRow("binary counts differ")
            << QByteArray("[Binary]\na;b;\nint8;\n1;1;\n") << false << none << noRow << 0;
        // The explicit length of 15 covers the 9 bytes of the mark line, three empty lines and
        // three data bytes. Without columns a row would have no bytes, so the data cannot be split
        // into rows.
        QTest::newRow("binary without columns")
            << QByteArray("[Binary]\n\n\n\n\x01\x02\x03", 15) << false << none << noRow << 0;
        QTest::newRow("binary missing lines") << QByteArray("[Binary]\n") << false << none << noRow
                                              << 0;
        // The 17 data bytes would fill exactly one row of 1 + 16, so the refusal must come from
        // the type name and not from the length.
        QTest::newRow("binary unknown type")
            << QByteArray("[Binary]\na;b;\nint8;int128;\n1;16;\n") + QByteArray(17, '\0') << false
            << none << noRow << 0;
        // A row takes 4 + 1 = 5 bytes. Seven bytes hold one row and two bytes over, and the whole
        // file is refused rather than cut to the complete row.
        QTest::newRow("binary truncated row")
            << QByteArray("[Binary]\na;b;\nint32;int8;\n4;1;\n") + QByteArray(7, '\1') << false
            << none << noRow << 0;
    }
    void loadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QFETCH(QList<QString>, headers);
        QFETCH(QList<QVariant>, firstRow);
        QFETCH(int, rows);

        const QString file = path("load.dat");
        QVERIFY(kavtest::writeFileContent(file, content));
        Table table;
        // The table starts with a header and a row, so a failed load must be seen to empty it. The
        // file path is set even then.
        table.setHeaders({"old"});
        table.setValue(0, 0, 1);
        QCOMPARE(table.load(file), loaded);
        QCOMPARE(table.currentFilePath(), file);
        QCOMPARE(table.count(), rows);
        QCOMPARE(table.headerCount(), int(headers.size()));
        for (int column = 0; column < headers.size(); ++column) {
            // value() gives a default QVariant past the end of a list, so a file with headers but
            // no rows compares invalid with invalid here.
            QCOMPARE(table.valuesAt(column, 0, 1).value(0), firstRow.value(column));
            QCOMPARE(table.columnIndex(headers.at(column)), column);
        }
    }

    void loadMissingFileEmptiesTable()
    {
        Table table;
        table.setHeaders({"a"});
        // Setting row 2 creates three rows, so there are both rows and headers for the failed load
        // to clear.
        table.setValue(2, 0, 1);
        const QString missing = path("missing.csv");
        QVERIFY(!table.load(missing));
        QCOMPARE(table.headerCount(), 0);
        QCOMPARE(table.count(), 0);
        QCOMPARE(table.currentFilePath(), missing);
    }

    void setValueGrowsRows()
    {
        Table table;
        table.setHeaders({"a", "b", "c"});
        // Rows are added up to the one written: row 5 means six rows, and the cells not set hold
        // the double 0.0.
        table.setValue(5, 1, 7);
        QCOMPARE(table.count(), 6);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE(table.valueAt(column, row), QVariant(0.0));
        }
        QCOMPARE(table.valueAt(1, 5), QVariant(7));
        QCOMPARE(table.valueAt(2, 5), QVariant(0.0));

        // Out of range: nothing happens, nothing is found.
        table.setValue(-1, 0, 1);
        // Column 3 is one past the last of three. A bad row, column or name must neither write a
        // cell nor add a row.
        table.setValue(0, 3, 1);
        table.setValue(0, "none", 1);
        QCOMPARE(table.count(), 6);
        QCOMPARE(table.valueAt(3, 0), QVariant());
        QCOMPARE(table.valueAt(0, 6), QVariant());
        QCOMPARE(table.valueAt(-1, 0), QVariant());
        QCOMPARE(table.doubleValueAt(0, 6), 0.0);

        // New headers drop the existing rows, since their cells belong to the old columns.
        table.setHeaders({"x"});
        QCOMPARE(table.count(), 0);
        table.resetValues();
        QCOMPARE(table.count(), 0);
    }

    void cellSetOnShortLoadedRow()
    {
        const QString file = path("short-set.csv");
        QVERIFY(kavtest::writeFileContent(file, "a;b;c;\n1\n"));
        Table table;
        QVERIFY(table.load(file));
        // The loaded row holds one cell. Writing column 2 has to fill column 1 with 0.0 first, so
        // that the 5 lands under c.
        table.setValue(0, 2, 5);
        QCOMPARE(table.valueAt(1, 0), QVariant(0.0));
        QCOMPARE(table.valueAt(2, 0), QVariant(5));
    }

    void columnAccess()
    {
        Table table;
        // With a repeated name the lookup gives the first match, and it is case-sensitive: "A" is
        // not found.
        table.setHeaders({"a", "b", "a"});
        QCOMPARE(table.columnIndex("a"), 0);
        QCOMPARE(table.columnIndex("A"), -1);
        for (int row = 0; row < 4; ++row)
            table.setValue(row, "b", row * 1.5);

        QCOMPARE(table.doubleValuesAt("b"), (QList<double>{0, 1.5, 3, 4.5}));
        // The last argument is the row after the last one returned, so 1 to 3 gives rows 1 and 2.
        // Bounds outside the table are cut to it (-5 to 99 gives all four rows), and an end of -1
        // means up to the last row.
        QCOMPARE(table.doubleValuesAt("b", 1, 3), (QList<double>{1.5, 3}));
        QCOMPARE(table.doubleValuesAt(1, -5, 99), (QList<double>{0, 1.5, 3, 4.5}));
        QCOMPARE(table.doubleValuesAt(1, 3, -1), (QList<double>{4.5}));
        QVERIFY(table.valuesAt(3).isEmpty());
        QVERIFY(table.valuesAt("none").isEmpty());

        // The value goes into each existing row of the first column named "a". No row is added.
        table.setColumnValue("a", "x");
        QCOMPARE(table.valuesAt(0), QList<QVariant>(4, QStringLiteral("x")));
        table.setColumnValue(7, "y");   // out of range: nothing
        QCOMPARE(table.valueAt(0, 0), QVariant(QStringLiteral("x")));

        table.setCellFormat("none", Table::CellNumberFormat_Int8);
        QCOMPARE(table.cellFormats().value(-1), Table::CellNumberFormat_Int8);
        QVERIFY(!table.cellFormats().contains(0));
    }

    void formatEnumIsRegistered()
    {
        const QMetaEnum meta = QMetaEnum::fromType<Table::CellNumberFormat>();
        // keyToValue returns -1 for an unknown key, so these checks show that the enum is known to
        // the meta-object system and also pin its numbers.
        QCOMPARE(meta.keyToValue("CellNumberFormat_Text"), 13);
        QCOMPARE(meta.keyToValue("CellNumberFormat_Int32"), 3);
    }
};

QTEST_GUILESS_MAIN(tst_NumericTableCSV)
#include "tst_NumericTableCSV.moc"
