/*
 * Presses Ctrl+C and Ctrl+V on tables and compares the clipboard, the cells and the message boxes
 * with the expected ones. Small helpers turn a list of rows into table cells and back, so a whole
 * table is compared in one step. The clipboard is shared and keeps its content from test to test,
 * so a test that depends on what was there before puts its own text in first. ScriptedMessageBoxes
 * records the boxes and has to exist before the key press that may raise one.
 */
#include <QtTest>

#include "LanguageContext.h"
#include "QTableWidgetWithCopyPaste.h"
#include "ScriptedMessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

using Cells = QList<QStringList>;
using Block = QList<QPoint>;   // (column, row) of each selected cell

// The opening shared by the expected HTML texts; it ends inside the first cell, so a row goes on
// with that cell's text. The style rule tells a spreadsheet to keep a line break within its cell
// instead of starting a new row.
const QString htmlStart = QStringLiteral("<html><style>br{mso-data-placement:same-cell;}</style><table><tr><td>");
const QString invalidData = QStringLiteral("Invalid clipboard data, unable to perform paste operation.");
const QString wrongColumns = QStringLiteral("Invalid clipboard data, incorrect number of columns.");

// Sets the row count but not the column count, which must already fit from the constructor. The
// table takes ownership of the items.
void fill(QTableWidget &table, const Cells &cells)
{
    table.setRowCount(static_cast<int>(cells.size()));
    for (int row = 0; row < cells.size(); ++row)
        for (int column = 0; column < cells[row].size(); ++column)
            table.setItem(row, column, new QTableWidgetItem(cells[row][column]));
}

Cells contents(const QTableWidget &table)
{
    Cells cells;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList line;
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem *item = table.item(row, column);
            line << (item ? item->text() : QStringLiteral("<none>"));
        }
        cells << line;
    }
    return cells;
}

void putText(const QString &text, const QString &html = QString())
{
    auto *data = new QMimeData;
    data->setText(text);
    // Without the second argument the data has no HTML format at all, and this is what lets a
    // paste go ahead.
    if (!html.isNull())
        data->setHtml(html);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

const Cells grid = {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}};

} // namespace

class tst_CopyPasteTable : public QObject
{
    Q_OBJECT
private slots:
    void copy_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<Block>("selection");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");

        // The cells are selected out of order but must come out row by row. Points are (column,
        // row), so {1, 0} is "b" and {0, 1} is "d".
        QTest::newRow("2x2 block") << grid << Block{{1, 1}, {0, 0}, {1, 0}, {0, 1}}
                                   << "a\tb\nd\te"
                                   << htmlStart + "a</td><td>b</td></tr><tr><td>d</td><td>e</td></tr>";
        QTest::newRow("single cell") << grid << Block{{2, 1}} << "f" << htmlStart + "f</td></tr>";
        // Gaps are closed, not padded. Nothing marks the unselected "b" between "a" and "c", the
        // middle row leaves no empty line, and "i" from the third column comes first in its line.
        QTest::newRow("scattered cells") << grid << Block{{2, 2}, {0, 0}, {2, 0}}
                                         << "a\tc\ni"
                                         << htmlStart + "a</td><td>c</td></tr><tr><td>i</td></tr>";
        // Line breaks stay inside their cell in every position, the last
        // cell's too.
        QTest::newRow("two-line cells") << Cells{{"x\ny", "z"}, {"p", "q\nr"}} << Block{{0, 0}, {1, 0}, {0, 1}, {1, 1}}
                                        << "x\ny\tz\np\tq\nr"
                                        << htmlStart + "x<br>y</td><td>z</td></tr><tr><td>p</td><td>q<br>r</td></tr>";
        // Markup characters in a cell are text, not HTML.
        QTest::newRow("markup in a cell") << Cells{{"a<b", "R&D"}} << Block{{0, 0}, {1, 0}}
                                          << "a<b\tR&D" << htmlStart + "a&lt;b</td><td>R&amp;D</td></tr>";
    }
    void copy()
    {
        QFETCH(Cells, cells);
        QFETCH(Block, selection);
        QFETCH(QString, text);
        QFETCH(QString, html);

        QTableWidgetWithCopyPaste table(0, static_cast<int>(cells.first().size()));
        fill(table, cells);
        // The model index takes the row first, so y goes before x.
        for (const QPoint &cell : selection)
            table.selectionModel()->select(table.model()->index(cell.y(), cell.x()), QItemSelectionModel::Select);
        // Known text, so that a copy that does nothing fails the comparison instead of passing on
        // the previous row's result.
        putText(QStringLiteral("before"));

        QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);

        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        QVERIFY(data->hasHtml());
        QCOMPARE(data->html(), html);
    }

    void copyWithoutSelectionLeavesTheClipboard()
    {
        QTableWidgetWithCopyPaste table(3, 3);
        fill(table, grid);
        table.clearSelection();
        putText(QStringLiteral("before"));
        QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // The HTML check also rules out a copy that rewrote the clipboard with the same text.
        QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
    }

    // The table holds three rows of old cells; a refused paste leaves them.
    void paste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("columns");
        QTest::addColumn<Cells>("expected");
        QTest::addColumn<QString>("message");

        QTest::newRow("two rows") << "1\t2\n3\t4\n" << 2 << Cells{{"1", "2"}, {"3", "4"}} << QString();
        // A final line feed ends the last line and does not start another, so this text and the
        // one above give the same two rows.
        QTest::newRow("last line without line feed") << "1\t2\n3\t4" << 2 << Cells{{"1", "2"}, {"3", "4"}}
                                                     << QString();
        QTest::newRow("one line") << "1\t2" << 2 << Cells{{"1", "2"}} << QString();
        // The tab before the line feed still separates two fields, the second of them empty.
        // Dropping it would leave one field and make the rows uneven.
        QTest::newRow("empty last cell") << "1\t2\n3\t\n" << 2 << Cells{{"1", "2"}, {"3", ""}} << QString();
        QTest::newRow("empty cells inside") << "\t2\n\t\n" << 2 << Cells{{"", "2"}, {"", ""}} << QString();
        QTest::newRow("one column") << "x\ny\nz\n" << 1 << Cells{{"x"}, {"y"}, {"z"}} << QString();
        // The lines agree with each other at two fields each, but the table has three columns, so
        // the message names the column count.
        QTest::newRow("wrong columns") << "1\t2\n3\t4\n" << 3 << Cells{} << wrongColumns;
        // Three fields, then one. Neither line fits the two columns, yet the general message is
        // expected, so uneven lines take precedence over a wrong column count.
        QTest::newRow("ragged rows") << "1\t2\t3\n4\n" << 2 << Cells{} << invalidData;
        // Empty text is refused with a message and does not clear the table.
        QTest::newRow("empty text") << "" << 2 << Cells{} << invalidData;
    }
    void paste()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, columns);
        QFETCH(Cells, expected);
        QFETCH(QString, message);

        QTableWidgetWithCopyPaste table(0, columns);
        Cells old;
        // The table starts with three rows whatever is pasted, so a result of one or two rows
        // shows that a paste replaces the old content and shrinks the table.
        for (int row = 0; row < 3; ++row)
            old << QStringList(columns, QStringLiteral("old"));
        fill(table, old);
        table.allowPaste(true);
        putText(clipboard);
        ScriptedMessageBoxes boxes;

        QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier);

        // An empty message marks a row whose paste must succeed without a box.
        if (message.isEmpty()) {
            QVERIFY(boxes.shown().isEmpty());
            QCOMPARE(contents(table), expected);
        } else {
            QCOMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.last().icon, QMessageBox::Critical);
            QCOMPARE(boxes.last().title, QStringLiteral("Error"));
            QCOMPARE(boxes.last().text, message);
            QVERIFY(boxes.last().buttons.isEmpty());
            QCOMPARE(contents(table), old);
        }
    }

    // A block copied out of one table and offered as plain text pastes into
    // another one cell for cell.
    void blockRoundTrip()
    {
        QTableWidgetWithCopyPaste source(3, 3);
        fill(source, grid);
        // The range is given as top, left, bottom, right: rows 1 to 2 and columns 0 to 2, the six
        // cells from "d" to "i".
        source.setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 2), true);
        QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();

        // Starts with a single row, so the paste also has to add one.
        QTableWidgetWithCopyPaste target(1, 3);
        target.allowPaste(true);
        // The copy put HTML on the clipboard as well, and such data is not pasted. Putting the
        // text back alone makes it acceptable.
        putText(copied);
        QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(contents(target), (Cells{{"d", "e", "f"}, {"g", "h", "i"}}));
    }

    // Data that also carries HTML, as a spreadsheet's copy does, is not
    // pasted, and nothing is said about it.
    void pasteIgnoresHtml()
    {
        QTableWidgetWithCopyPaste table(1, 2);
        fill(table, {{"old", "old"}});
        table.allowPaste(true);
        // The plain text would fit the two columns by itself, so the HTML is the one reason for
        // leaving the cells alone.
        putText(QStringLiteral("1\t2\n"), QStringLiteral("<table><tr><td>1</td><td>2</td></tr></table>"));
        ScriptedMessageBoxes boxes;
        QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(contents(table), (Cells{{"old", "old"}}));
    }

    // The box speaks the interface language.
    void messagesTranslated()
    {
        LanguageContext::UseFilesInRootDir = false;
        // The returned name is checked, so a failed switch shows here and not as a puzzling text
        // difference below.
        QCOMPARE(LanguageContext::setLanguage(QStringLiteral("ru_RU")), QStringLiteral("ru_RU"));
        QTableWidgetWithCopyPaste table(1, 3);
        table.allowPaste(true);
        ScriptedMessageBoxes boxes;
        // Two fields for three columns bring up the column message; the uneven lines further down
        // bring up the general one.
        putText(QStringLiteral("1\t2\n"));
        QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier);
        putText(QStringLiteral("1\t2\t3\n4\n"));
        QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier);
        // English returns before the comparisons, because a failed comparison leaves the function
        // at once and would hand Russian on to later tests.
        LanguageContext::setLanguage(QStringLiteral("en_US"));

        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.shown().at(0).text, QStringLiteral("Неверные данные в буфере обмена, неверное число столбцов."));
        QCOMPARE(boxes.shown().at(1).text, QStringLiteral("Неверные данные в буфере обмена, вставка невозможна."));
    }

    void pasteNotAllowedGoesToTheTable()
    {
        QTableWidgetWithCopyPaste table(2, 2);
        fill(table, {{"old", "old"}, {"old", "old"}});
        QVERIFY(!table.isPasteAllowed());
        // The text fits the table, so the missing permission is what stops the paste.
        putText(QStringLiteral("1\t2\n"));
        ScriptedMessageBoxes boxes;
        QTest::keyClick(&table, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(contents(table), (Cells{{"old", "old"}, {"old", "old"}}));

        table.setCurrentCell(0, 0);
        // Other keys must still reach the ordinary table handling: Down moves the current cell
        // from row 0 to row 1.
        QTest::keyClick(&table, Qt::Key_Down);
        QCOMPARE(table.currentRow(), 1);
    }
};

QTEST_MAIN(tst_CopyPasteTable)
#include "tst_CopyPasteTable.moc"
