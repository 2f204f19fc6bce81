/*
 * Checks how XLSXHelper turns table widgets, rows of variants and whole workbooks into numbers,
 * CSV text and xlsx files. A test builds its input in memory, calls the helper, and compares
 * either the returned value or the saved file; a saved workbook is read back as JSON through
 * readBack and cellsOf. A slot ending in _data fills a table of cases, and QtTest then runs the
 * slot of the same name once per case. The saved files share one temporary directory, so a new
 * test needs a file name that no other test relies on.
 */
#include <QtTest>

#include "CsvReadBack.h"
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "XLSXHelper.h"
#include "XlsxDocument.h"
#include "XlsxReadBack.h"
#include "XlsxWorksheet.h"

#include <QHeaderView>
#include <QTableWidget>

#include <memory>

using xlsxtest::cellsOf;
using xlsxtest::readBack;

namespace {

// UTF-8 byte order mark that opens the files written by dataToCSV and saveXLSXtoCSV. The text
// returned by tableToCSVString carries none, so its expected values are compared without it.
const QByteArray bom("\xEF\xBB\xBF");

// A table of `rows` x `columns` items "r.c" (row and column from 0), with
// header titles when given.
std::unique_ptr<QTableWidget> makeTable(int rows, int columns, const QStringList &columnTitles = {},
                                        const QStringList &rowTitles = {})
{
    // The helper reads the comma in an item's text as a decimal comma: item (2, 1) holds "2,1" and
    // exports as the number 2.1. Beyond ten columns the values stop being distinct, since "2,10"
    // is 2.1 as well.
    auto table = std::make_unique<QTableWidget>(rows, columns);
    for (int i = 0; i < rows; ++i) {
        // setItem hands the item over to the table, which deletes it, so this bare new needs no
        // delete.
        for (int j = 0; j < columns; ++j)
            table->setItem(i, j, new QTableWidgetItem(QStringLiteral("%1,%2").arg(i).arg(j)));
    }
    if (!columnTitles.isEmpty())
        table->setHorizontalHeaderLabels(columnTitles);
    if (!rowTitles.isEmpty())
        table->setVerticalHeaderLabels(rowTitles);
    return table;
}

} // namespace

class XLSXHelperTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    // QtTest calls this slot before the others and runs none of them if it fails, so no test
    // writes through an invalid directory path.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void convertItemToNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        // A comma counts as a decimal mark, not as a thousands mark: "3,75" is 3.75, while
        // "1,234.5" would hold two decimal marks and stays text. A text converts only as a whole,
        // so "5 ms" stays text too, and an empty text stays an empty string rather than becoming
        // 0.
        QTest::newRow("decimal comma") << "3,75" << QVariant(3.75);
        QTest::newRow("decimal point") << "-0.5" << QVariant(-0.5);
        QTest::newRow("white space around") << " 12 " << QVariant(12.0);
        QTest::newRow("exponent") << "1e3" << QVariant(1000.0);
        QTest::newRow("thousands and decimals") << "1,234.5" << QVariant("1,234.5");
        QTest::newRow("word") << "abc" << QVariant("abc");
        QTest::newRow("number then word") << "5 ms" << QVariant("5 ms");
        QTest::newRow("empty") << "" << QVariant("");
    }

    void convertItemToNumber()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        QTableWidgetItem item(text);
        const QVariant value = XLSXHelper::convertItemToNumber(&item);
        // The types are compared first because QVariant equality lets numeric types mix: an int 12
        // would equal the expected double 12.0.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
        QCOMPARE(XLSXHelper::convertItemToNumber(nullptr), QVariant(QString()));
    }

    void tableToCSVString_data()
    {
        QTest::addColumn<bool>("rowHeaderShown");
        QTest::addColumn<bool>("columnHeaderShown");
        QTest::addColumn<QString>("expected");
        // The empty item at (1, 0) leaves an empty field, so the second row is ";2", or "2;;2"
        // behind its title "2". With both headers the title line starts with an empty field, which
        // keeps the column titles above their columns. Fields are separated, not terminated, so no
        // separator precedes the line end.
        QTest::newRow("both headers") << true << true << ";A;B\r\n1;0.5;x\r\n2;;2\r\n";
        QTest::newRow("column header only") << false << true << "A;B\r\n0.5;x\r\n;2\r\n";
        // Row titles only go out together with the column titles.
        QTest::newRow("row header only") << true << false << "0.5;x\r\n;2\r\n";
        QTest::newRow("no headers") << false << false << "0.5;x\r\n;2\r\n";
    }

    void tableToCSVString()
    {
        QFETCH(bool, rowHeaderShown);
        QFETCH(bool, columnHeaderShown);
        QFETCH(QString, expected);
        QTableWidget table(2, 2);
        table.setHorizontalHeaderLabels({"A", "B"});
        table.setVerticalHeaderLabels({"1", "2"});
        // "0,5" and "2.0" are expected back as 0.5 and 2, which shows that the texts pass through
        // the number conversion. Item (1, 0) is left unset, so the helper also meets a null item.
        table.setItem(0, 0, new QTableWidgetItem("0,5"));
        table.setItem(0, 1, new QTableWidgetItem("x"));
        table.setItem(1, 1, new QTableWidgetItem("2.0"));
        // The table itself is never shown on screen, so isVisible() is false for its headers even
        // after setVisible(true). The titles are still expected, so the helper has to go by
        // whether a header was hidden, not by whether it is on screen.
        table.verticalHeader()->setVisible(rowHeaderShown);
        table.horizontalHeader()->setVisible(columnHeaderShown);
        QCOMPARE(XLSXHelper::tableToCSVString(&table, true, ";", "\r\n"), expected);
        QCOMPARE(XLSXHelper::tableToCSVString(nullptr, true, ";", "\r\n"), QString());
    }

    // Texts that hold the separator, quotes or line ends keep their cells
    // and their rows, for a spreadsheet's reader, in every CSV the helper
    // writes.
    void csvTextsReadBackInTheirCells()
    {
        const QString subject = QStringLiteral("Rat;5");
        const QString comment = QStringLiteral("first line\nsecond \"quoted\" line");
        QTableWidget table(2, 3);
        table.setHorizontalHeaderLabels({"HR", "Subject", "Comment"});
        table.setVerticalHeaderLabels({"X;1", "Y"});
        // The six texts fill the table row by row: "80,5" has index 3 and lands at (3 / 3, 3 % 3)
        // = (1, 0). The last one holds the same "\r\n" that ends a row, so it splits into two
        // records unless it is quoted.
        const QStringList cells{"75.00", subject, comment, "80,5", "Ann", "rest\r\nthen a walk"};
        for (int i = 0; i < cells.size(); ++i)
            table.setItem(i / 3, i % 3, new QTableWidgetItem(cells.at(i)));
        const QString tablePath = dir.filePath("table.csv");
        QVERIFY(kavtest::writeFileContent(tablePath, XLSXHelper::tableToCSVString(&table, true, ";", "\r\n").toUtf8()));

        const QString rowsPath = dir.filePath("rows.csv");
        // This overload writes a single sheet. Its name becomes the first record, and because it
        // holds the separator here it needs quoting just like a cell.
        QVERIFY(XLSXHelper::dataToCSV(XLSXHelper::Rows{{subject, comment}, {1.5, "x"}}, rowsPath, "Sheet;1", ";", "\r\n"));

        XlsxDocument doc;
        doc.addSheet("Book");
        doc.write(1, 1, subject);
        doc.write(1, 2, comment);
        const QString bookPath = dir.filePath("book-quoted.csv");
        QVERIFY(XLSXHelper::saveXLSXtoCSV(&doc, bookPath, ";", "\n"));

        // The layouts differ by source. A table's records end with their last cell, and its
        // numbers are normalised, "75.00" to "75". Rows and workbooks put a separator after every
        // cell, which reads back as an extra empty field, and close the sheet with two blank
        // records. A workbook also has a blank record after the sheet name.
        const QList<std::pair<QString, QList<QStringList>>> expected{
            {tablePath,
             {{"", "HR", "Subject", "Comment"},
              {"X;1", "75", subject, comment},
              {"Y", "80.5", "Ann", "rest\r\nthen a walk"}}},
            {rowsPath, {{"Sheet;1"}, {subject, comment, ""}, {"1.5", "x", ""}, {}, {}}},
            {bookPath, {{"Book"}, {}, {subject, comment, ""}, {}, {}}},
        };
        for (const auto &[path, records] : expected) {
            QList<QStringList> read;
            QString error;
            QVERIFY2(csvtest::readBack(path, &read, &error), qPrintable(error));
            QCOMPARE(read, records);
        }
    }

    void tableToXLSXPlacesHeadersAndCells_data()
    {
        QTest::addColumn<bool>("rowHeader");
        QTest::addColumn<bool>("columnHeader");
        QTest::addColumn<int>("firstRow");    // where cell (0, 0) of the table lands
        QTest::addColumn<int>("firstColumn");
        // Rows and columns count from 1 in the document. Each enabled header takes one line, so
        // the column titles push the cells from row 1 to row 2, and the row titles push them from
        // column 1 to column 2.
        QTest::newRow("both headers") << true << true << 2 << 2;
        QTest::newRow("column titles only") << false << true << 2 << 1;
        QTest::newRow("row titles only") << true << false << 1 << 2;
        QTest::newRow("no headers") << false << false << 1 << 1;
    }

    void tableToXLSXPlacesHeadersAndCells()
    {
        QFETCH(bool, rowHeader);
        QFETCH(bool, columnHeader);
        QFETCH(int, firstRow);
        QFETCH(int, firstColumn);
        auto table = makeTable(3, 2, {"T, ms", "RR"}, {"r1", "r2", "r3"});
        // The export to a workbook follows the enabled state of a header, whereas tableToCSVString
        // follows its visibility. Hiding a header would not drop its titles here.
        table->verticalHeader()->setEnabled(rowHeader);
        table->horizontalHeader()->setEnabled(columnHeader);

        XlsxDocument doc;
        doc.addSheet("Before");
        // Starts at a value that no export yields, so the check below proves that the helper
        // stored a count. That count is 4 for three table rows in all four cases, also when no
        // title row is written.
        int rows = -1;
        QCOMPARE(XLSXHelper::tableToXLSX(&doc, table.get(), "Overall", false, &rows), &doc);
        QCOMPARE(rows, 4);
        QCOMPARE(doc.sheetNames(), (QStringList{"Before", "Overall"}));
        QCOMPARE(doc.currentWorksheet()->name(), QStringLiteral("Overall"));

        QCOMPARE(doc.read(firstRow, firstColumn), QVariant(0.0));
        QCOMPARE(doc.read(firstRow + 2, firstColumn + 1), QVariant(2.1));
        // With both headers nothing belongs in the corner, and A1 must hold no cell at all, not an
        // empty text. The used range still starts at (1, 1), because B1 and A2 are filled.
        if (columnHeader && rowHeader)
            QVERIFY(!doc.currentWorksheet()->hasCell(1, 1));
        if (columnHeader)
            QCOMPARE(doc.read(1, firstColumn + 1), QVariant("RR"));
        if (rowHeader)
            QCOMPARE(doc.read(firstRow + 1, 1), QVariant("r2"));
        QCOMPARE(doc.dimension(), XlsxCellRange(1, 1, firstRow + 2, firstColumn + 1));
        // The helper also fits the column widths, so the caller need not call autosizeColumnWidth
        // itself.
        QVERIFY(doc.currentWorksheet()->columnWidth(1) != XlsxWorksheet::DefaultColumnWidth);
    }

    void tableToXLSXWithoutTableOrDocument()
    {
        XlsxDocument doc;
        int rows = -1;
        // Without a table the document comes back unchanged: no empty sheet is added, and the row
        // count keeps the value it had before the call.
        QCOMPARE(XLSXHelper::tableToXLSX(&doc, nullptr, "S", false, &rows), &doc);
        QVERIFY(doc.sheetNames().isEmpty());
        QCOMPARE(rows, -1);
        auto table = makeTable(1, 1);
        QCOMPARE(XLSXHelper::tableToXLSX(nullptr, table.get(), "S"), nullptr);
        // The overload without a document creates one and leaves it to the caller to delete, hence
        // the unique_ptr.
        std::unique_ptr<XlsxDocument> own(XLSXHelper::tableToXLSX(table.get(), "Own"));
        QCOMPARE(own->sheetNames(), QStringList{"Own"});
    }

    void savedTableReadsBack()
    {
        auto table = makeTable(2, 2, {"name", "value"});
        // Replaces "1,0" with a text that is no number, so one column holds both a number and a
        // string in the file.
        table->item(1, 0)->setText("1,234.5");
        table->verticalHeader()->setEnabled(false);
        const QString path = dir.filePath("table.xlsx");
        QVERIFY(XLSXHelper::saveTableToXLSX(table.get(), path, "Overall"));

        QJsonObject workbook;
        QString error;
        QVERIFY2(readBack(path, &workbook, &error), qPrintable(error));
        QCOMPARE(workbook.value("sheets").toArray().at(0).toObject().value("name").toString(),
                 QStringLiteral("Overall"));
        // The row titles are off and the column titles take row 1, so item (0, 1), "0,1", is B2
        // and item (1, 0) is A3.
        const QJsonObject cells = cellsOf(workbook, 0);
        QCOMPARE(cells.value("A1").toObject().value("value").toString(), QStringLiteral("name"));
        QCOMPARE(cells.value("B2").toObject().value("type").toString(), QStringLiteral("n"));
        QCOMPARE(cells.value("B2").toObject().value("value").toDouble(), 0.1);
        QCOMPARE(cells.value("A3").toObject().value("value").toString(), QStringLiteral("1,234.5"));

        // table.xlsx is a plain file by now, so a path below it can't be created and the save has
        // to return false.
        QVERIFY(!XLSXHelper::saveTableToXLSX(table.get(), dir.filePath("table.xlsx/below.xlsx"), "S"));
    }

    void headerTooltips()
    {
        QTableWidget table(0, 4);
        const QList<std::pair<QString, QString>> headers{
            {"SDNN", "Standard deviation"}, {"RMSSD", ""}, {"", "Tip without title"}, {"pNN50", "Share"}};
        for (int j = 0; j < headers.size(); ++j) {
            auto *item = new QTableWidgetItem(headers[j].first);
            item->setToolTip(headers[j].second);
            table.setHorizontalHeaderItem(j, item);
        }
        // A column is listed only when both its title and its tooltip are non-empty. That drops
        // headers 1 and 2 and keeps the order of the rest.
        const QList<std::pair<QString, QString>> expected{headers[0], headers[3]};
        QCOMPARE(XLSXHelper::tableHeaderTooltips(&table), expected);
        QVERIFY(XLSXHelper::tableHeaderTooltips(nullptr).isEmpty());

        XlsxDocument doc;
        XLSXHelper::tableHeaderTooltipsToXLSX(&doc, "Definitions", nullptr);
        QVERIFY(doc.sheetNames().isEmpty());
        XLSXHelper::tableHeaderTooltipsToXLSX(&doc, "Definitions", &table);
        // The pairs are written without gaps: pNN50 is column 3 of the table but the second pair,
        // so it lands in row 2, with its title in column 1 and its tooltip in column 2.
        QCOMPARE(doc.read(2, 1), QVariant("pNN50"));
        QCOMPARE(doc.read(2, 2), QVariant("Share"));
        QCOMPARE(doc.dimension(), XlsxCellRange(1, 1, 2, 2));
    }

    void fillSheetWritesTextPairs()
    {
        XlsxDocument doc;
        // A null document must be tolerated; this call passes if it returns at all.
        XLSXHelper::fillSheet(nullptr, "S", {{"a", "b"}});
        XLSXHelper::fillSheet(&doc, "Pairs", {{"1", "one"}, {"2,5", ""}});
        QCOMPARE(doc.read(1, 1), QVariant("1"));
        // Unlike table items, these texts are not converted: "2,5" stays a string and does not
        // become 2.5.
        QCOMPARE(doc.read(2, 1), QVariant("2,5"));
        QCOMPARE(doc.read(1, 2), QVariant("one"));
    }

    void dataToXLSXWritesEverySheet()
    {
        const QString missing = dir.filePath("nothing.xlsx");
        // With no sheets to write the call fails before it leaves any file behind.
        QVERIFY(!XLSXHelper::dataToXLSX(QList<XLSXHelper::NamedSheet>{}, missing));
        QVERIFY(!QFile::exists(missing));

        const QString path = dir.filePath("data.xlsx");
        const XLSXHelper::Rows first{{"t", "value"}, {1, 2.5}, {2}};
        const XLSXHelper::Rows second{{QVariant(), "gap"}, {true}};
        // Sheet names are compared without regard to case, so "first" clashes with "First" and is
        // stored as "first (2)". The first sheet is the active one in the file, although the other
        // was added after it.
        QVERIFY(XLSXHelper::dataToXLSX({{"First", first}, {"first", second}}, path));

        QJsonObject workbook;
        QString error;
        QVERIFY2(readBack(path, &workbook, &error), qPrintable(error));
        QCOMPARE(workbook.value("active").toInt(), 0);
        const QJsonArray sheets = workbook.value("sheets").toArray();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets.at(1).toObject().value("name").toString(), QStringLiteral("first (2)"));
        const QJsonObject a = cellsOf(workbook, 0);
        // Short rows and invalid variants leave gaps instead of empty cells: {2} fills A3 without
        // B3, and the leading QVariant() of the other sheet leaves A1 out.
        QCOMPARE(a.keys(), (QStringList{"A1", "A2", "A3", "B1", "B2"}));
        QCOMPARE(a.value("B2").toObject().value("value").toDouble(), 2.5);
        const QJsonObject b = cellsOf(workbook, 1);
        QCOMPARE(b.keys(), (QStringList{"A2", "B1"}));
        QCOMPARE(b.value("A2").toObject().value("type").toString(), QStringLiteral("b"));
        QVERIFY(sheets.at(0).toObject().value("widths").toObject().contains("B"));

        QVERIFY(XLSXHelper::dataToXLSX(first, dir.filePath("single.xlsx"), "Only"));
        QVERIFY2(readBack(dir.filePath("single.xlsx"), &workbook, &error), qPrintable(error));
        QCOMPARE(workbook.value("sheets").toArray().at(0).toObject().value("name").toString(),
                 QStringLiteral("Only"));
    }

    void dataToCSVText()
    {
        const QString path = dir.filePath("data.csv");
        const XLSXHelper::Rows rows{{"t", "уд/мин"}, {1, 2.5}, {}};
        QVERIFY(XLSXHelper::dataToCSV({{"Segment", rows}, {"Empty", {}}}, path, ";", "\r\n"));
        // Each sheet is its name, its rows and two blank lines. The empty third row adds a blank
        // line of its own, which makes three after "1;2.5;".
        QCOMPARE(kavtest::fileContent(path),
                 bom + QByteArray("Segment\r\nt;уд/мин;\r\n1;2.5;\r\n\r\n\r\n\r\n"
                                  "Empty\r\n\r\n\r\n"));
        // Writes to the same path again: the shorter text must replace the old file whole, with
        // nothing of it left at the end.
        QVERIFY(XLSXHelper::dataToCSV(rows.mid(1, 1), path, "One", ",", "\n"));
        QCOMPARE(kavtest::fileContent(path), bom + QByteArray("One\n1,2.5,\n\n\n"));
        QVERIFY(!XLSXHelper::dataToCSV(rows, dir.filePath("data.csv/below.csv"), "S", ";", "\n"));
    }

    void transpose_data()
    {
        QTest::addColumn<XLSXHelper::Rows>("rows");
        QTest::addColumn<XLSXHelper::Rows>("expected");
        const QVariant e{QString()};
        // The longest row sets the number of result rows, and missing places are filled with an
        // empty string, not an invalid variant. {1, 2, 3} over {4} gives three rows, the last
        // being {3, ""}. Rows that are all empty give no rows at all.
        QTest::newRow("short second row")
            << XLSXHelper::Rows{{1, 2, 3}, {4}} << XLSXHelper::Rows{{1, 4}, {2, e}, {3, e}};
        QTest::newRow("short first row")
            << XLSXHelper::Rows{{"a"}, {"b", "c"}} << XLSXHelper::Rows{{"a", "b"}, {e, "c"}};
        QTest::newRow("empty") << XLSXHelper::Rows{} << XLSXHelper::Rows{};
        QTest::newRow("empty rows only") << XLSXHelper::Rows{{}, {}} << XLSXHelper::Rows{};
    }

    void transpose()
    {
        QFETCH(XLSXHelper::Rows, rows);
        QFETCH(XLSXHelper::Rows, expected);
        QCOMPARE(XLSXHelper::transpose(rows), expected);
    }

    void workbookToCSV()
    {
        XlsxDocument doc;
        doc.addSheet("Values");
        doc.write(1, 1, 1.5);
        doc.write(1, 3, "a.b");
        doc.write(3, 2, 7);
        doc.addSheet("Empty");
        doc.addSheet("Second");
        // Writing an invalid variant creates no cell, so the used range of this sheet stays A1 and
        // its CSV has one row with one field.
        doc.write(2, 2, QVariant());
        doc.write(1, 1, "x");
        doc.selectSheet("Empty");
        const QString path = dir.filePath("book.csv");
        QVERIFY(XLSXHelper::saveXLSXtoCSV(&doc, path, ";", "\n"));
        // The rows run from A1 to the far corner of the used range: A1, C1 and B3 make 3 x 3, so
        // the unused row 2 comes out as ";;;". The decimal point in 1.5 depends on the system
        // locale; XlsxCsvDecimalComma covers the comma.
        QCOMPARE(kavtest::fileContent(path),
                 bom + QByteArray("Values\n\n1.5;;a.b;\n;;;\n;7;;\n\n\n"
                                  "Empty\n\n\n\n"
                                  "Second\n\nx;\n\n\n"));
        // The export visits every sheet but must leave the caller's selection where it was.
        QCOMPARE(doc.currentWorksheet()->name(), QStringLiteral("Empty"));
        QVERIFY(!XLSXHelper::saveXLSXtoCSV(nullptr, path, ";", "\n"));
        QVERIFY(!XLSXHelper::saveXLSXtoCSV(&doc, dir.filePath("book.csv/below.csv"), ";", "\n"));
    }

    // Every save is written beside its file and put in its place only when
    // complete: a disk that fills up leaves the previous file whole.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("rows as CSV") << "rows.csv";
        QTest::newRow("workbook as CSV") << "book.csv";
        QTest::newRow("rows as workbook") << "rows.xlsx";
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, name);
        const QString path = dir.filePath("full/" + name);
        QVERIFY(QDir().mkpath(dir.filePath("full")));
        const QByteArray old = "old content";
        QVERIFY(kavtest::writeFileContent(path, old));
        XLSXHelper::Rows rows;
        for (int i = 0; i < 2000; ++i)
            rows.append({i, QString("row %1").arg(i), i * 0.5});
        XlsxDocument doc;
        doc.addSheet("Rows");
        for (int i = 0; i < 2000; ++i)
            doc.write(i + 1, 1, QString("row %1").arg(i));
        {
            // The limit is 11 + 200 = 211 bytes, far less than 2000 rows need, so each save breaks
            // off partway. The enclosing block ends this object's life before the checks below
            // read the directory.
            kavtest::FileSizeLimit limit(rlim_t(old.size() + 200));
            QVERIFY(limit.active());
            if (name == "rows.csv")
                QVERIFY(!XLSXHelper::dataToCSV(rows, path, "Rows", ";", "\n"));
            else if (name == "book.csv")
                QVERIFY(!XLSXHelper::saveXLSXtoCSV(&doc, path, ";", "\n"));
            else
                QVERIFY(!XLSXHelper::dataToXLSX(rows, path, "Rows"));
        }
        QCOMPARE(kavtest::fileContent(path), old);
        // The pattern also matches names that extend the target's, so a partial file left beside
        // it under such a name would fail the test.
        QCOMPARE(QDir(dir.filePath("full")).entryList({name + "*"}, QDir::Files), QStringList{name});
    }
};

// Table widgets need a QApplication, which this macro creates; the guiless variant used by the
// other tests would not do.
QTEST_MAIN(XLSXHelperTest)
#include "XLSXHelperTest.moc"
