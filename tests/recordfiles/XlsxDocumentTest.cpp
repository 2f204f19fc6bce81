/*
 * Checks the workbook classes from cell references up to finished files. Ranges, sheet names, cell
 * values, column widths and chart series are first checked in memory, and then, where they are
 * stored, in the saved file, which saveAndReadBack passes to a separate reader that returns JSON.
 * This way an error shared by the writing and reading side of XlsxDocument can't hide. Writes and
 * charts go to the current sheet, which addSheet and selectSheet change, so the order of those
 * calls decides where content lands.
 */
#include <QtTest>

#include "XlsxCellRange.h"
#include "XlsxChart.h"
#include "XlsxDocument.h"
#include "XlsxFileWriter.h"
#include "XlsxReadBack.h"
#include "XlsxWorksheet.h"

#include <cmath>
#include <limits>

using xlsxtest::cellsOf;
using xlsxtest::readBack;

class XlsxDocumentTest : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests that save, and removed together with its files when the test object is
    // destroyed.
    QTemporaryDir dir;

    // Returns a value, so it can't use QVERIFY, whose failure path is a plain return. It records
    // failures through qFail instead, which doesn't stop the calling test: the caller goes on with
    // an empty or partial object, and its own comparisons then fail as well.
    QJsonObject saveAndReadBack(XlsxDocument &doc, const QString &fileName)
    {
        const QString path = dir.filePath(fileName);
        if (!doc.saveAs(path)) {
            QTest::qFail(qPrintable("saveAs failed: " + doc.errorString()), __FILE__, __LINE__);
            return {};
        }
        QJsonObject workbook;
        QString error;
        if (!readBack(path, &workbook, &error))
            QTest::qFail(qPrintable("the reader refused the file: " + error), __FILE__, __LINE__);
        return workbook;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cellRangeParsing_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<XlsxCellRange>("expected");
        // The constructor takes first row, first column, last row, last column, the reverse of the
        // letter-first notation: "B2:B40" is (2, 2, 40, 2). Column letters count in base 26
        // without a zero, so AA is 1 * 26 + 1 = 27. Reversed corners are put in order, and a
        // malformed reference gives the default, invalid range.
        QTest::newRow("column") << "B2:B40" << XlsxCellRange(2, 2, 40, 2);
        QTest::newRow("absolute marks") << "$H$3:$I$12" << XlsxCellRange(3, 8, 12, 9);
        QTest::newRow("single cell, two letters") << "AA10" << XlsxCellRange(10, 27, 10, 27);
        QTest::newRow("lower case") << "b2" << XlsxCellRange(2, 2, 2, 2);
        QTest::newRow("corners reversed") << "C3:A1" << XlsxCellRange(1, 1, 3, 3);
        QTest::newRow("row 0") << "A0" << XlsxCellRange();
        QTest::newRow("digits first") << "2B" << XlsxCellRange();
        QTest::newRow("open end") << "B2:B" << XlsxCellRange();
    }

    void cellRangeParsing()
    {
        QFETCH(QString, reference);
        QFETCH(XlsxCellRange, expected);
        const XlsxCellRange range(reference);
        QCOMPARE(range, expected);
        // The text need not match the input, since "$H$3:$I$12" and "b2" lose their marks and
        // case, so the round trip compares ranges and not strings. Invalid ranges have no
        // reference to parse again.
        if (expected.isValid())
            QCOMPARE(XlsxCellRange(range.toString()), expected);
    }

    void columnNamesRoundTrip()
    {
        // The values sit on both sides of each change in name length: 26 is Z and 27 is AA, 702 is
        // ZZ and 703 is AAA. XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column of the format.
        for (int column : {1, 26, 27, 52, 702, 703, XlsxWorksheet::MaxColumns})
            QCOMPARE(XlsxCellRange::columnNumber(XlsxCellRange::columnName(column)), column);
        QCOMPARE(XlsxCellRange::columnName(XlsxWorksheet::MaxColumns), QStringLiteral("XFD"));
    }

    // Every kind of value reaches the file as a cell the other reader
    // understands, and reads back from memory unchanged.
    void cellsReachTheFileAsTheirType()
    {
        // The expected value is what the reader reports, which may differ from the value written:
        // dates come back as ISO text, and some values are stored as strings.
        struct Case
        {
            const char *name;
            QVariant value;
            const char *type; // openpyxl's data type: n, s, b, d
            QJsonValue expected;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A cell can't hold NaN or infinity as a number, and day numbers start in 1900, so such
        // values go out as text. A text starting with "=" must stay a string and not become a
        // formula. The control character literal is split in two because "\x01b" would be read as
        // one longer hex escape.
        const QList<Case> cases{
            {"integer", 42, "n", 42},
            {"negative double", -3.25, "n", -3.25},
            {"float", 0.5f, "n", 0.5},
            {"64-bit integer", qint64(1234567890123), "n", 1234567890123.0},
            {"boolean", true, "b", true},
            {"text", QStringLiteral("RR, ms"), "s", "RR, ms"},
            {"cyrillic text", QStringLiteral("уд/мин"), "s", "уд/мин"},
            {"text that looks like a formula", QStringLiteral("=1+2"), "s", "=1+2"},
            {"NaN", nan, "s", "nan"},
            {"infinity", inf, "s", "inf"},
            {"minus infinity", -inf, "s", "-inf"},
            {"float NaN", std::numeric_limits<float>::quiet_NaN(), "s", "nan"},
            {"date", QDate(2024, 2, 29), "d", "2024-02-29T00:00:00"},
            {"date and time", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)), "d",
             "2023-12-31T23:59:58"},
            // Stored in the file's escaped form, which this reader shows as is.
            {"control character", QStringLiteral("a\x01" "b\tc"), "s", "a_x0001_b\tc"},
            {"date before 1900", QDate(1850, 1, 1), "s", "1850-01-01"},
            {"text longer than a cell holds", QString(40000, QLatin1Char('x')), "s",
             QString(XlsxFileWriter::MaxCellTextLength, QLatin1Char('x'))},
        };

        XlsxDocument doc;
        doc.addSheet(QStringLiteral("Values"));
        // The values go into column B, one per row, so case i is found again as cell "B" followed
        // by i + 1.
        for (int i = 0; i < cases.size(); ++i)
            QVERIFY(doc.write(i + 1, 2, cases[i].value));
        for (int i = 0; i < cases.size(); ++i) {
            const QVariant back = doc.read(i + 1, 2);
            QCOMPARE(back.typeId(), cases[i].value.typeId());
            // NaN is unequal to itself, so QCOMPARE would fail on a value that was kept correctly.
            // In memory the document holds the original: the text of 40000 characters is read back
            // whole here and is cut only in the file.
            if (std::isnan(back.toDouble()))
                QVERIFY(std::isnan(cases[i].value.toDouble()));
            else
                QCOMPARE(back, cases[i].value);
        }

        const QJsonObject cells = cellsOf(saveAndReadBack(doc, "values.xlsx"), 0);
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            const QJsonObject cell = cells.value(QStringLiteral("B%1").arg(i + 1)).toObject();
            // The case name goes into the message because all cases run in one test function,
            // where a bare failure would not tell which one broke.
            QVERIFY2(cell.value("type").toString() == QLatin1String(c.type),
                     qPrintable(QStringLiteral("%1: type %2").arg(c.name, cell.value("type").toString())));
            QVERIFY2(cell.value("value") == c.expected,
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, cell.value("value").toVariant().toString().left(60))));
        }
    }

    void sheetNamesAreMadeValidAndUnique_data()
    {
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("expected");
        // 31 UTF-16 units is the longest sheet name, and a suffix counts towards it. A repeated
        // 31-letter name is therefore cut to 27 letters to make room for the four characters of "
        // (2)".
        const QString a31(31, QLatin1Char('a'));
        QTest::newRow("acceptable names stay")
            << QStringList{"Overall", "Ivanov|24.03.05 10.15| О2"}
            << QStringList{"Overall", "Ivanov|24.03.05 10.15| О2"};
        QTest::newRow("forbidden characters")
            << QStringList{"a/b\\c:d*e?f[g]h", QStringLiteral("tab\there")}
            << QStringList{"a_b_c_d_e_f_g_h", "tab_here"};
        QTest::newRow("apostrophes at the ends") << QStringList{"'quoted'", "it's"}
                                                 << QStringList{"quoted", "it's"};
        // Empty names are numbered from 1. A lone apostrophe is not empty when asked for, but
        // nothing is left once it is stripped, and it becomes plain "Sheet".
        QTest::newRow("empty names") << QStringList{"", "", "'"}
                                     << QStringList{"Sheet1", "Sheet2", "Sheet"};
        QTest::newRow("too long") << QStringList{QString(40, QLatin1Char('z'))}
                                  << QStringList{QString(31, QLatin1Char('z'))};
        // The number counts up over all names that are equal without case, while the spelling
        // asked for is kept: the third is "DATA (3)", not "Data (3)".
        QTest::newRow("duplicates ignoring case")
            << QStringList{"Data", "data", "DATA", "Data"}
            << QStringList{"Data", "data (2)", "DATA (3)", "Data (4)"};
        QTest::newRow("duplicate of full length")
            << QStringList{a31, a31} << QStringList{a31, QString(27, QLatin1Char('a')) + " (2)"};
        // Names are cut before they are compared: 35 and 33 letters differ, but both become the
        // same 31.
        QTest::newRow("names equal once cut")
            << QStringList{QString(35, QLatin1Char('b')), QString(33, QLatin1Char('b'))}
            << QStringList{QString(31, QLatin1Char('b')), QString(27, QLatin1Char('b')) + " (2)"};
        QTest::newRow("cyrillic duplicates ignoring case")
            << QStringList{"Пациент", "ПАЦИЕНТ"} << QStringList{"Пациент", "ПАЦИЕНТ (2)"};
        // The emoji takes two UTF-16 units, which makes 32 in all. A cut at 31 would leave half a
        // pair, so the whole character goes and 30 letters remain.
        QTest::newRow("surrogate pair at the cut")
            << QStringList{QString(30, QLatin1Char('c')) + QString::fromUtf8("\U0001F600")}
            << QStringList{QString(30, QLatin1Char('c'))};
    }

    void sheetNamesAreMadeValidAndUnique()
    {
        QFETCH(QStringList, asked);
        QFETCH(QStringList, expected);
        XlsxDocument doc;
        // addSheet makes the new sheet current, so the write lands in it. The index in A1 marks
        // each sheet for the check after reading back.
        for (int i = 0; i < asked.size(); ++i) {
            XlsxWorksheet *sheet = doc.addSheet(asked[i]);
            QCOMPARE(doc.currentWorksheet(), sheet);
            QVERIFY(doc.write(1, 1, i));
        }
        QCOMPARE(doc.sheetNames(), expected);

        const QJsonObject workbook = saveAndReadBack(doc, "names.xlsx");
        const QJsonArray sheets = workbook.value("sheets").toArray();
        QCOMPARE(sheets.size(), expected.size());
        // The default -1 for toInt keeps a missing cell apart from the 0 written to the first
        // sheet.
        for (int i = 0; i < sheets.size(); ++i) {
            QCOMPARE(sheets[i].toObject().value("name").toString(), expected[i]);
            // Each sheet kept its own content: none replaced another.
            QCOMPARE(cellsOf(workbook, i).value("A1").toObject().value("value").toInt(-1), i);
        }
    }

    void selectSheetPrefersTheSheetJustAdded()
    {
        XlsxDocument doc;
        QVERIFY(!doc.selectSheet("A"));
        QCOMPARE(doc.currentWorksheet(), nullptr);
        doc.addSheet("A");
        doc.write(1, 1, "first");
        doc.addSheet("A");
        // The second "A" was stored as "A (2)", yet the name as asked for leads to it while it is
        // the sheet added last. Callers can thus add a sheet and select it by the same name
        // without knowing about the suffix.
        QVERIFY(doc.selectSheet("A"));
        QCOMPARE(doc.currentWorksheet()->name(), QStringLiteral("A (2)"));
        doc.write(1, 1, "second");
        doc.addSheet("x/y");
        QVERIFY(doc.selectSheet("x/y"));
        QCOMPARE(doc.currentWorksheet()->name(), QStringLiteral("x_y"));

        // Now that "x/y" is the last one added, "A" means the sheet really named so. Other names
        // match without regard to case, and "x/y" still finds "x_y", the valid form of the name.
        const QList<std::pair<QString, QString>> selections{
            {"A", "A"}, {"a (2)", "A (2)"}, {"x/y", "x_y"}, {"x_y", "x_y"}};
        for (const auto &[name, reached] : selections) {
            // Moves away first, so that a selection which returns true without changing the sheet
            // is noticed for the names that lead elsewhere.
            doc.selectSheet("A (2)");
            QVERIFY2(doc.selectSheet(name), qPrintable(name));
            QCOMPARE(doc.currentWorksheet()->name(), reached);
        }
        // A failed selection keeps the current sheet, here "x_y" from the last pass of the loop,
        // so later writes still have a target.
        QVERIFY(!doc.selectSheet("missing"));
        QCOMPARE(doc.currentWorksheet()->name(), QStringLiteral("x_y"));
        QVERIFY(doc.selectSheet("A"));
        QCOMPARE(doc.read(1, 1), QVariant("first"));
        QCOMPARE(doc.sheet("A (2)")->read(1, 1), QVariant("second"));
    }

    void writeBoundsAndUsedRange()
    {
        XlsxDocument doc;
        QCOMPARE(doc.dimension(), XlsxCellRange());
        // Writing to a document without sheets creates "Sheet1" on the way.
        QVERIFY(doc.write(3, 2, 1.0));
        QCOMPARE(doc.sheetNames(), QStringList{"Sheet1"});
        // Rows and columns count from 1, and a position outside the limits is refused without a
        // cell being stored. The last row and column themselves are still valid.
        QVERIFY(!doc.write(0, 1, 1));
        QVERIFY(!doc.write(1, 0, 1));
        QVERIFY(!doc.write(XlsxWorksheet::MaxRows + 1, 1, 1));
        QVERIFY(!doc.write(1, XlsxWorksheet::MaxColumns + 1, 1));
        QVERIFY(doc.write(XlsxWorksheet::MaxRows, XlsxWorksheet::MaxColumns, "corner"));
        QVERIFY(doc.write(5, 4, "x"));
        // Writing an invalid variant removes the cell. The used range must shrink with it: after
        // the corner is gone, the cells at (3, 2) and (5, 4) span (3, 2, 5, 4).
        QVERIFY(doc.write(XlsxWorksheet::MaxRows, XlsxWorksheet::MaxColumns, QVariant()));
        QVERIFY(!doc.currentWorksheet()->hasCell(XlsxWorksheet::MaxRows, XlsxWorksheet::MaxColumns));
        QCOMPARE(doc.dimension(), XlsxCellRange(3, 2, 5, 4));
    }

    void columnWidthsFollowTheContent()
    {
        XlsxDocument doc;
        XlsxWorksheet *sheet = doc.addSheet("Widths");
        doc.write(1, 1, "ab");
        doc.write(1, 2, QString(40, QLatin1Char('w')));
        doc.write(2, 2, "x");
        doc.write(1, 3, 1234.5678);
        doc.write(2, 5, QStringLiteral("short\n") + QString(20, QLatin1Char('l')));
        QVERIFY(doc.autosizeColumnWidth());

        // The longest text of a column counts, not the last one: column 2 holds 40 characters and
        // then "x", against 2 characters in column 1.
        QVERIFY(sheet->columnWidth(2) > sheet->columnWidth(1) + 30);
        QVERIFY(sheet->columnWidth(3) >= QStringLiteral("1234.5678").size());
        // Column 4 has no cells, so it keeps the default width, and the file lists no width for D
        // below.
        QCOMPARE(sheet->columnWidth(4), XlsxWorksheet::DefaultColumnWidth);
        // A text with line breaks is measured by its longest line. The lines have 5 and 20
        // characters; taken as one text of 26 it would exceed the upper bound of 25.
        QVERIFY(sheet->columnWidth(5) >= 20 && sheet->columnWidth(5) < 25);

        const QJsonObject widths = saveAndReadBack(doc, "widths.xlsx")
                                       .value("sheets").toArray().at(0).toObject()
                                       .value("widths").toObject();
        QCOMPARE(widths.keys(), (QStringList{"A", "B", "C", "E"}));
        for (int column : {1, 2, 3, 5}) {
            const double stored = widths.value(XlsxCellRange::columnName(column)).toDouble();
            // Stored widths are rounded to the font's pixel grid.
            QVERIFY2(std::abs(stored - sheet->columnWidth(column)) < 1.0,
                     qPrintable(QStringLiteral("column %1: %2").arg(column).arg(stored)));
        }
    }

    void seriesLayout_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("headerH");
        QTest::addColumn<bool>("headerV");
        // values|categories|name per series, ";" between series; empty: refused
        QTest::addColumn<QString>("expected");
        // headerH takes the first row as series names and headerV the first column as categories;
        // each remaining column is one series. A1:C5 with both gives B2:B5 and C2:C5, named by B1
        // and C1, sharing A2:A5, while the corner A1 goes unused. A range with nothing left after
        // its headers is refused.
        QTest::newRow("one column") << "B2:B40" << false << false << "B2:B40||";
        QTest::newRow("categories in the first column")
            << "H3:I12" << false << true << "I3:I12|H3:H12|";
        QTest::newRow("names and categories")
            << "A1:C5" << true << true << "B2:B5|A2:A5|B1;C2:C5|A2:A5|C1";
        QTest::newRow("names only") << "A1:B3" << true << false << "A2:A3||A1;B2:B3||B1";
        QTest::newRow("one row, categories") << "H3:I3" << false << true << "I3|H3|";
        QTest::newRow("header row leaves nothing") << "B2:C2" << true << false << "";
        QTest::newRow("category column leaves nothing") << "B2:B9" << false << true << "";
    }

    void seriesLayout()
    {
        QFETCH(QString, range);
        QFETCH(bool, headerH);
        QFETCH(bool, headerV);
        QFETCH(QString, expected);
        XlsxWorksheet sheet("S");
        XlsxChart *chart = sheet.insertChart(0, 0, QSize(700, 300));
        QVERIFY(chart);
        // Without a sheet argument the series refers to the sheet that holds the chart. A refused
        // range must return false and also leave no series behind, since the joined text is then
        // compared with an empty string.
        QCOMPARE(chart->addSeries(XlsxCellRange(range), nullptr, headerH, headerV, true),
                 !expected.isEmpty());
        QStringList series;
        for (const XlsxChart::Series &s : chart->series()) {
            QCOMPARE(s.sheet, &sheet);
            series << s.values.toString() + "|" + s.categories.toString() + "|" + s.name.toString();
        }
        QCOMPARE(series.join(";"), expected);
    }

    void chartsReachTheFile()
    {
        XlsxDocument doc;
        // The apostrophe and the space force quoting in references: the name becomes 'It''s data',
        // with the inner apostrophe doubled. The pointer is used again after another sheet is
        // added, so adding sheets must not move existing ones.
        XlsxWorksheet *data = doc.addSheet("It's data");
        for (int row = 2; row <= 10; ++row)
            doc.write(row, 2, 800 + row);
        for (int row = 3; row <= 8; ++row) {
            doc.write(row, 8, 60 + row);
            doc.write(row, 9, row * 2);
        }
        // A negative position or an invalid size is refused with a null pointer, and no chart is
        // added: the sheet is found to have exactly two later on.
        QCOMPARE(doc.insertChart(-1, 0, QSize(700, 300)), nullptr);
        QCOMPARE(doc.insertChart(0, 0, QSize()), nullptr);

        // Chart positions count from 0, unlike cells, so (0, 13) is the corner of cell N1, and the
        // reader reports the same 0 and 13.
        XlsxChart *intervals = doc.insertChart(0, 13, QSize(700, 300));
        QVERIFY(intervals);
        QVERIFY(intervals->addSeries(XlsxCellRange("B2:B10")));
        intervals->setChartTitle("Intervallogramm, ms");
        XlsxChart *deviation = doc.insertChart(17, 13, QSize(700, 300));
        QVERIFY(deviation->addSeries(XlsxCellRange(3, 8, 8, 9), nullptr, false, true, true));
        deviation->setChartTitle(QStringLiteral("Deviation, уд/мин"));

        doc.addSheet("Summary");
        XlsxChart *other = doc.insertChart(2, 1, QSize(480, 288));
        // The chart stands on "Summary" but draws from the other sheet, which is why that sheet is
        // passed in. Row 2 was never written; the name I2 is only a reference, so it may point to
        // an empty cell.
        QVERIFY(other->addSeries(XlsxCellRange("H2:I8"), data, true, true));
        // A chart belongs to the sheet it was inserted into, not to the one its data comes from,
        // so the count here stays at 2.
        QCOMPARE(data->charts().size(), size_t(2));

        const QJsonArray sheets = saveAndReadBack(doc, "charts.xlsx").value("sheets").toArray();
        const QJsonArray charts = sheets.at(0).toObject().value("charts").toArray();
        QCOMPARE(charts.size(), 2);
        const QJsonObject first = charts.at(0).toObject();
        QCOMPARE(first.value("type").toString(), QStringLiteral("barChart"));
        QCOMPARE(first.value("direction").toString(), QStringLiteral("col"));
        QCOMPARE(first.value("title").toString(), QStringLiteral("Intervallogramm, ms"));
        QCOMPARE(first.value("row").toInt(), 0);
        QCOMPARE(first.value("column").toInt(), 13);
        QCOMPARE(first.value("series").toArray().size(), 1);
        const QJsonObject firstSeries = first.value("series").toArray().at(0).toObject();
        QCOMPARE(firstSeries.value("values").toString(), QStringLiteral("'It''s data'!$B$2:$B$10"));
        // isNull() is false for a missing key, so the reader has to report absent categories as an
        // explicit null.
        QVERIFY(firstSeries.value("categories").isNull());

        const QJsonObject second = charts.at(1).toObject();
        QCOMPARE(second.value("title").toString(), QStringLiteral("Deviation, уд/мин"));
        QCOMPARE(second.value("row").toInt(), 17);
        const QJsonObject secondSeries = second.value("series").toArray().at(0).toObject();
        QCOMPARE(secondSeries.value("values").toString(), QStringLiteral("'It''s data'!$I$3:$I$8"));
        QCOMPARE(secondSeries.value("categories").toString(), QStringLiteral("'It''s data'!$H$3:$H$8"));

        const QJsonArray summary = sheets.at(1).toObject().value("charts").toArray();
        QCOMPARE(summary.size(), 1);
        // Row 2 of H2:I8 holds the name and column H the categories, which leaves I3:I8 as values.
        const QJsonObject named = summary.at(0).toObject().value("series").toArray().at(0).toObject();
        QCOMPARE(named.value("values").toString(), QStringLiteral("'It''s data'!$I$3:$I$8"));
        QCOMPARE(named.value("name").toString(), QStringLiteral("'It''s data'!$I$2"));
    }

    void saveReplacesWholeFilesAndReportsFailure()
    {
        // Neither folder exists yet, so saveAs has to create the missing directories. A document
        // without sheets still saves, with one sheet named "Sheet1", as a workbook needs at least
        // one.
        const QString path = dir.filePath("nested/folder/replace.xlsx");
        XlsxDocument empty;
        QVERIFY(empty.saveAs(path));
        QJsonObject workbook;
        QString error;
        QVERIFY2(readBack(path, &workbook, &error), qPrintable(error));
        QCOMPARE(workbook.value("sheets").toArray().at(0).toObject().value("name").toString(),
                 QStringLiteral("Sheet1"));

        XlsxDocument doc;
        doc.addSheet("First");
        doc.addSheet("Second");
        doc.write(1, 1, "new");
        // Saves over the first file. The sheet added last is current, so the file opens on index
        // 1, the second sheet.
        QVERIFY(doc.saveAs(path));
        QVERIFY2(readBack(path, &workbook, &error), qPrintable(error));
        QCOMPARE(workbook.value("sheets").toArray().size(), 2);
        QCOMPARE(workbook.value("active").toInt(), 1);
        QCOMPARE(cellsOf(workbook, 1).value("A1").toObject().value("value").toString(),
                 QStringLiteral("new"));

        // A plain file stands where a directory would be needed, which makes the save fail
        // whatever rights the user has. The failure must leave a message in errorString; an empty
        // path is refused as well.
        const QString blocker = dir.filePath("plain-file");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!doc.saveAs(blocker + "/inside.xlsx"));
        QVERIFY(!doc.errorString().isEmpty());
        QVERIFY(!doc.saveAs(QString()));
    }
};

// Runs without a GUI application, so saving and fitting column widths must work where no fonts can
// be measured.
QTEST_GUILESS_MAIN(XlsxDocumentTest)
#include "XlsxDocumentTest.moc"
