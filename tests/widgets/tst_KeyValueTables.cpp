/*
 * Tests two key-value tables: one that mirrors a text file of alternating key and value lines, and
 * one that keeps its pairs in memory behind cell editors. The file tests write lines to disk,
 * build a widget on them, change table items and then compare the rows, the pairs map, the signal
 * count and the file read back. The in-memory tests drive the cell editors with synthetic focus
 * events, because leaving an editor is what commits its text. Signal spies are created after the
 * setup pairs are added, so their counts cover just the steps under test. Two tests deal with
 * editors that outlive their row or lose the focus while the table is torn down.
 */
#include <QtTest>

#include "KeyValueTableWidget.h"
#include "LineEditAdapter.h"
#include "MultilineKeyValueTable.h"
#include "ScriptedMessageBoxes.h"
#include "TextEditAdapter.h"
#include "WidgetTestSupport.h"

#include <QFocusEvent>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// Gives an empty list for a file that cannot be opened, the same as for an empty one.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Splitting "b\n\n" gives "b", "" and "". Just the last is dropped, so an empty value on the
    // final line still shows up as "b", "". An empty file splits into one empty string, which is
    // dropped too.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    for (const QString &line : lines)
        file.write(line.toUtf8() + '\n');
}

// One "key=value" text per row, with "-" for a cell that has no item. A cell whose item holds
// empty text adds nothing, so "z=" and "-=-" tell a stored empty value from an untouched row.
QStringList rowTexts(const QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *key = table->item(row, 0);
        const QTableWidgetItem *value = table->item(row, 1);
        texts << (key ? key->text() : QStringLiteral("-")) + QLatin1Char('=') + (value ? value->text() : QStringLiteral("-"));
    }
    return texts;
}

// Delivers the event directly, before returning, so a test can check the result on the next line
// and needs no active window. sendEvent does not take ownership, which is why the event can live
// on the stack.
void sendFocus(QWidget *editor, QEvent::Type type)
{
    QFocusEvent event(type, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(editor, &event);
}

// Null when the cell holds no widget or one of another type. The tests use the result unchecked,
// so the row must exist.
LineEditAdapter *keyEditorAt(const MultilineKeyValueTable &table, int row)
{
    return qobject_cast<LineEditAdapter *>(table.cellWidget(row, 0));
}

TextEditAdapter *valueEditorAt(const MultilineKeyValueTable &table, int row)
{
    return qobject_cast<TextEditAdapter *>(table.cellWidget(row, 1));
}

} // namespace

// The pairs-file table and the in-memory table with multi-line values.
class tst_KeyValueTables : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. The directory is shared by the whole run,
    // and the rising number gives every run a path no earlier one has written to. The file itself
    // is not created here.
    void init()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("pairs-%1.txt").arg(++fileNumber));
    }

    void loadsInKeyOrderWithATrailingEmptyRow_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("rows");
        // The file lists b before a, the table shows a first. The closing "-=-" is the empty row
        // for a new pair.
        QTest::newRow("two pairs") << QStringList{"b", "2", "a", "1"} << QStringList{"a=1", "b=2", "-=-"};
        QTest::newRow("later duplicate wins")
            << QStringList{"a", "1", "a", "3"} << QStringList{"a=3", "-=-"};
        // An odd number of lines leaves z without a value line. It is loaded with an empty value
        // item, not a missing one, hence "z=" and not "z=-".
        QTest::newRow("key without value") << QStringList{"a", "1", "z"} << QStringList{"a=1", "z=", "-=-"};
        QTest::newRow("empty file") << QStringList{} << QStringList{"-=-"};
    }
    void loadsInKeyOrderWithATrailingEmptyRow()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, rows);
        writeLines(path, lines);
        KeyValueTableWidget widget(path, false);
        QCOMPARE(rowTexts(widget.table()), rows);
        QCOMPARE(widget.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Key/Name"));
    }

    void missingFileGivesOneEmptyRow()
    {
        // The folder "none" does not exist either, so there is nothing to open, and the table must
        // still offer its entry row.
        KeyValueTableWidget widget(dir.filePath(QStringLiteral("none/pairs.txt")), true);
        QCOMPARE(rowTexts(widget.table()), QStringList{"-=-"});
    }

    void editingStoresAndSaves()
    {
        writeLines(path, {"b", "2", "a", "1"});
        KeyValueTableWidget widget(path, false);
        QSignalSpy changed(&widget, &KeyValueTableWidget::dataChanged);
        QTableWidget *table = widget.table();

        // A value typed where no key exists stores nothing.
        table->setItem(2, 1, new QTableWidgetItem(QStringLiteral("orphan")));
        // The file still has b before a. A save would have put the keys in order, so the unchanged
        // order also shows that nothing was written.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(readLines(path), (QStringList{"b", "2", "a", "1"}));

        // A key typed into the last row stores the pair and adds a row.
        table->setItem(2, 0, new QTableWidgetItem(QStringLiteral("c")));
        // The value typed earlier is picked up from the row together with the new key: one signal,
        // and "c" is saved with "orphan". The table had two pairs and an empty row; it now has
        // three pairs and a new empty row.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(readLines(path), (QStringList{"a", "1", "b", "2", "c", "orphan"}));

        table->item(0, 1)->setText(QStringLiteral("one"));
        QCOMPARE(widget.pairs().value(QStringLiteral("a")), QStringLiteral("one"));
        QCOMPARE(readLines(path), (QStringList{"a", "one", "b", "2", "c", "orphan"}));

        // Renaming keeps the old pair as well.
        table->item(0, 0)->setText(QStringLiteral("d"));
        // The renamed row stores d with the value of a, and a stays in the map. The map now has
        // four pairs, yet the table keeps its four rows (d, b, c and the empty one), since a no
        // longer has a row of its own.
        QCOMPARE(readLines(path), (QStringList{"a", "one", "b", "2", "c", "orphan", "d", "one"}));
        QCOMPARE(table->rowCount(), 4);
    }

    void deleteKey()
    {
        writeLines(path, {"a", "1", "b", "2"});
        {
            // The inner block ends the widget's life before the last check, which looks at what
            // its destructor wrote.
            KeyValueTableWidget widget(path, true);
            widget.show();
            QSignalSpy changed(&widget, &KeyValueTableWidget::dataChanged);
            QTableWidget *table = widget.table();

            table->setCurrentCell(1, 1);
            QTest::keyClick(table, Qt::Key_Delete);
            // With "gone" as the default, an empty result proves that the key is still there with
            // an empty value. Delete in the value column clears the value and keeps the pair.
            QCOMPARE(widget.pairs().value(QStringLiteral("b"), QStringLiteral("gone")), QString());
            QCOMPARE(readLines(path), (QStringList{"a", "1", "b", ""}));
            QCOMPARE(changed.count(), 2); // the stored value, then the key press

            table->setCurrentCell(0, 0);
            QTest::keyClick(table, Qt::Key_Delete);
            // Delete in the key column removes the row and its pair, unlike in the value column.
            QCOMPARE(rowTexts(table), (QStringList{"b=", "-=-"}));
            QVERIFY(!widget.pairs().contains(QStringLiteral("a")));
            // Not rewritten until the next save.
            QCOMPARE(readLines(path), (QStringList{"a", "1", "b", ""}));
            QCOMPARE(changed.count(), 3);

            QTest::keyClick(table, Qt::Key_A);
            // A key press that deletes nothing raises the signal as well.
            QCOMPARE(changed.count(), 4);
        }
        // Saved on destruction.
        QCOMPARE(readLines(path), (QStringList{"b", ""}));
    }

    void unwritableFileKeepsChangesInMemory()
    {
        // A folder where the file should be: it cannot be replaced.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
        KeyValueTableWidget widget(dir.filePath(QStringLiteral("taken")), true);
        // Typing the key triggers a save that must fail, because the path names a folder. The pair
        // has to stay in the map and the folder must be left alone.
        widget.table()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("k")));
        QVERIFY(widget.pairs().contains(QStringLiteral("k")));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());
    }

    void multilineRows()
    {
        MultilineKeyValueTable table;
        QCOMPARE(table.columnCount(), 2);
        QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
        table.addPair(QStringLiteral("x"), QStringLiteral("1"));
        table.addPair(QStringLiteral("z"), QStringLiteral("3\nthree"));
        // Inserting at 1 pushes z from row 1 to row 2, which the editor checks below rely on.
        table.insertMultilineRow(1, QStringLiteral("y"), QStringLiteral("2"));
        QCOMPARE(table.getKeys(), (QList<QString>{"x", "y", "z"}));
        QCOMPARE(keyEditorAt(table, 1)->text(), QStringLiteral("y"));
        QCOMPARE(valueEditorAt(table, 2)->toPlainText(), QStringLiteral("3\nthree"));
        QCOMPARE(valueEditorAt(table, 2)->lineWrapMode(), QTextEdit::NoWrap);
        QCOMPARE(table.valueByKey(QStringLiteral("z")), QStringLiteral("3\nthree"));
        // An unknown key gives an empty string, so valueByKey alone cannot tell it from a key with
        // an empty value.
        QCOMPARE(table.valueByKey(QStringLiteral("none")), QString());

        // A key already there gets a second row; the newer value counts.
        table.addPair(QStringLiteral("x"), QStringLiteral("again"));
        QCOMPARE(table.rowCount(), 4);
        QCOMPARE(table.valueByKey(QStringLiteral("x")), QStringLiteral("again"));

        QSignalSpy changed(&table, &MultilineKeyValueTable::changed);
        table.removeMultilineRow(1);
        // Rows 7 and -1 are out of range and must be ignored: from x, y, z, x only y is gone.
        table.removeMultilineRow(7);
        table.removeMultilineRow(-1);
        QCOMPARE(table.getKeys(), (QList<QString>{"x", "z", "x"}));
        QCOMPARE(table.valueByKey(QStringLiteral("y")), QString());
        // The first x goes; the other row keeps its value.
        table.removeMultilineRow(0);
        QCOMPARE(table.getKeys(), (QList<QString>{"z", "x"}));
        QCOMPARE(table.valueByKey(QStringLiteral("x")), QStringLiteral("again"));
        QCOMPARE(changed.count(), 0);
    }

    void multilineEditing()
    {
        ScriptedMessageBoxes boxes;
        MultilineKeyValueTable table;
        table.addPair(QStringLiteral("x"), QStringLiteral("1"));
        table.addPair(QStringLiteral("y"), QStringLiteral("2"));
        QSignalSpy changed(&table, &MultilineKeyValueTable::changed);

        // Entering and leaving a key without a change.
        sendFocus(keyEditorAt(table, 1), QEvent::FocusIn);
        QCOMPARE(table.currentRow(), 1);
        QCOMPARE(table.currentColumn(), 0);
        sendFocus(keyEditorAt(table, 1), QEvent::FocusOut);
        QCOMPARE(changed.count(), 0);

        // A value is taken when its editor lets the focus go.
        valueEditorAt(table, 0)->setPlainText(QStringLiteral("one\nuno"));
        // Text set in the editor is not yet the table's value. Until the focus leaves, valueByKey
        // answers with the last committed one.
        QCOMPARE(table.valueByKey(QStringLiteral("x")), QStringLiteral("1"));
        sendFocus(valueEditorAt(table, 0), QEvent::FocusIn);
        QCOMPARE(table.currentColumn(), 1);
        sendFocus(valueEditorAt(table, 0), QEvent::FocusOut);
        QCOMPARE(table.valueByKey(QStringLiteral("x")), QStringLiteral("one\nuno"));
        QCOMPARE(changed.count(), 1);

        // Renaming y to x is refused with a warning.
        keyEditorAt(table, 1)->setText(QStringLiteral("x"));
        sendFocus(keyEditorAt(table, 1), QEvent::FocusOut);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Key already exists!"));
        QCOMPARE(boxes.last().text, QStringLiteral("Define different key!"));
        QCOMPARE(boxes.last().parent, &table);
        // After the refusal the table still knows the row as y with its value 2, while the editor
        // goes on showing the rejected x. Stored key and visible text may differ until a valid key
        // is entered.
        QCOMPARE(table.getKeys(), (QList<QString>{"x", "y"}));
        QCOMPARE(table.valueByKey(QStringLiteral("y")), QStringLiteral("2"));
        QCOMPARE(keyEditorAt(table, 1)->text(), QStringLiteral("x"));
        QCOMPARE(changed.count(), 1);

        // Renaming y to z moves its value.
        keyEditorAt(table, 1)->setText(QStringLiteral("z"));
        sendFocus(keyEditorAt(table, 1), QEvent::FocusOut);
        // The rename starts from the stored key y, not from the x that was refused in between, so
        // y disappears and its value 2 moves to z.
        QCOMPARE(table.getKeys(), (QList<QString>{"x", "z"}));
        QCOMPARE(table.valueByKey(QStringLiteral("z")), QStringLiteral("2"));
        QCOMPARE(table.valueByKey(QStringLiteral("y")), QString());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(boxes.shown().size(), 1);
    }

    // A removed row's editors are hidden, and so lose the focus, before they
    // go; they must not write into the row that took their place.
    void removedRowEditorsStayQuiet()
    {
        ScriptedMessageBoxes boxes;
        MultilineKeyValueTable table;
        table.addPair(QStringLiteral("x"), QStringLiteral("1"));
        table.addPair(QStringLiteral("y"), QStringLiteral("2"));
        table.resize(400, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy changed(&table, &MultilineKeyValueTable::changed);

        // The guarded pointers turn null once the editors are deleted, so the test can tell
        // "released" from "deleted".
        QPointer<LineEditAdapter> removedKey = keyEditorAt(table, 0);
        QPointer<TextEditAdapter> removedValue = valueEditorAt(table, 0);
        // Both editors hold uncommitted text when their row goes, so a late focus loss has
        // something to write.
        removedKey->setText(QStringLiteral("renamed"));
        removedValue->setPlainText(QStringLiteral("typed"));
        table.removeMultilineRow(0);
        sendFocus(removedKey, QEvent::FocusOut);
        sendFocus(removedValue, QEvent::FocusOut);
        removedValue->setPlainText(QStringLiteral("typed again"));

        // y has moved up to row 0, the old place of x. An editor that still wrote by its former
        // row number would overwrite it.
        QCOMPARE(table.getKeys(), QList<QString>{"y"});
        QCOMPARE(table.valueByKey(QStringLiteral("y")), QStringLiteral("2"));
        QCOMPARE(keyEditorAt(table, 0)->text(), QStringLiteral("y"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(boxes.shown().size(), 0);
        kavtest::flushDeferredDeletes();
        QVERIFY(!removedKey);
        QVERIFY(!removedValue);
    }

    // Tearing the table down takes the focus from its editor; the editor's
    // report must not reach the half-destroyed table.
    void destroyedWithAnEditorFocused()
    {
        // Held by pointer so that the test picks the moment of destruction.
        auto table = std::make_unique<MultilineKeyValueTable>();
        table->addPair(QStringLiteral("x"), QStringLiteral("1"));
        table->show();
        activate(table.get());
        valueEditorAt(*table, 0)->setFocus();
        QTRY_VERIFY(valueEditorAt(*table, 0)->hasFocus());
        valueEditorAt(*table, 0)->setPlainText(QStringLiteral("typed"));
        // Nothing is compared afterwards: the test passes if the teardown, with typed text still
        // uncommitted, does not crash.
        table.reset();
    }

private:
    // A widget gets the real keyboard focus only in an active window, so this has to come before
    // setFocus and hasFocus.
    static void activate(QWidget *window)
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    QTemporaryDir dir;
    QString path;
    int fileNumber = 0;
};

// The generated moc file is included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(tst_KeyValueTables)
#include "tst_KeyValueTables.moc"
