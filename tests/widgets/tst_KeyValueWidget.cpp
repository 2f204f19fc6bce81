/*
 * Tests a table widget that edits a key-value file and writes every accepted edit to disk at once.
 * Each test starts from a file with the pairs a=1 and b=2 and a widget built on it, then works the
 * cell editors and buttons as a user would. Results are checked on three levels: the cells, the
 * file object in memory, and the disk as read by a separate reader. Cells dropped by a rebuild are
 * deleted later, so several tests flush deferred deletions to tell kept editors from replaced
 * ones. The widget works on a file object it is handed as a raw pointer, so the file must outlive
 * it.
 */
#include <QtTest>

#include "KeyValueFile.h"
#include "KeyValueWidget.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetTestSupport.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

namespace {

QTextEdit *editorAt(const KeyValueWidget &widget, int row, int column)
{
    return qobject_cast<QTextEdit *>(widget.table()->cellWidget(row, column));
}

// The button sits inside a container that fills the cell, so it is looked up among the container's
// children. Null when the cell has no widget or no button.
QPushButton *buttonAt(const KeyValueWidget &widget, int row, int column)
{
    QWidget *cell = widget.table()->cellWidget(row, column);
    return cell ? cell->findChild<QPushButton *>() : nullptr;
}

// What a fresh reader finds in the file on disk.
QMap<QString, QString> onDisk(const QString &path)
{
    // A new object for each call, so the answer comes from the disk and not from the state of the
    // file object under test.
    KeyValueFile reader(path, true, false);
    QMap<QString, QString> map;
    for (const QString &key : reader.keys())
        map.insert(key, reader.getValue(key));
    return map;
}

void sendFocusIn(QWidget *editor)
{
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(editor, &event);
}

} // namespace

// The table editor of a key-value file: every edit reaches the file on disk.
class tst_KeyValueWidget : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("pairs-%1.xml").arg(++fileNumber));
        // The file has to exist and hold its pairs before the widget is built, since the widget
        // makes its rows from it.
        file = std::make_unique<KeyValueFile>(path, false, true);
        QVERIFY(file->setMap({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}}));
        widget = std::make_unique<KeyValueWidget>(file.get());
    }
    void cleanup()
    {
        // The widget goes before the file it points to. Resetting an already empty pointer does
        // nothing, so a test may destroy the widget itself. The flush then keeps late deletions
        // out of the next test.
        widget.reset();
        file.reset();
        kavtest::flushDeferredDeletes();
    }

    void showsOneRowPerKeyAndANewKeyRow()
    {
        QTableWidget *table = widget->table();
        // Two keys and the row for a new one. The columns hold key, value and delete button.
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(editorAt(*widget, 0, 0)->toPlainText(), QStringLiteral("a"));
        QCOMPARE(editorAt(*widget, 1, 1)->toPlainText(), QStringLiteral("2"));
        QCOMPARE(editorAt(*widget, 2, 0)->toPlainText(), QString());
        QCOMPARE(editorAt(*widget, 2, 0)->placeholderText(), QStringLiteral("Новый"));
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Ключ"));
        QVERIFY(editorAt(*widget, 0, 1)->height() >= 30);
        QCOMPARE(widget->getMapFromTable(), onDisk(path));
    }

    // The typed key is compared without its surrounding blanks: " a " counts as the existing a and
    // turns red, " d " is new and shows the plus button. Blanks alone are neither, so there is no
    // colour and no button.
    void newKeyRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("plusShown");
        QTest::newRow("existing key") << QStringLiteral("a") << true << false;
        QTest::newRow("new key") << QStringLiteral("c") << false << true;
        QTest::newRow("blanks only") << QStringLiteral("   ") << false << false;
        QTest::newRow("blanks around") << QStringLiteral(" d ") << false << true;
        QTest::newRow("existing key with blanks") << QStringLiteral(" a ") << true << false;
    }
    void newKeyRow()
    {
        QFETCH(QString, typed);
        QFETCH(bool, red);
        QFETCH(bool, plusShown);
        QTextEdit *editor = editorAt(*widget, 2, 0);
        QPushButton *plus = buttonAt(*widget, 2, 1);
        QVERIFY(plus);
        // The widget is never shown in this test, so isVisible would be false for every button.
        // isHidden reports whether the button itself was hidden.
        QVERIFY(plus->isHidden());
        editor->setPlainText(typed);
        QCOMPARE(editor->styleSheet(), red ? QStringLiteral("color: red") : QString());
        QCOMPARE(!plus->isHidden(), plusShown);
        if (!plusShown)
            return;

        plus->click();
        // The key is stored as typed, blanks and all, with an empty value.
        QMap<QString, QString> expected{{"a", "1"}, {"b", "2"}, {typed, ""}};
        QCOMPARE(onDisk(path), expected);
        // Three rows become four: a, b, the added key and a fresh row for the next one, whose key
        // editor is now in row 3 and empty.
        QCOMPARE(widget->table()->rowCount(), 4);
        QCOMPARE(widget->getMapFromTable(), expected);
        QCOMPARE(editorAt(*widget, 3, 0)->toPlainText(), QString());
    }

    void valuesSaveAtEveryKeystrokeWithoutRebuilding()
    {
        QTextEdit *value = editorAt(*widget, 0, 1);
        QPointer<QTextEdit> guard = value;
        // The cursor starts at the beginning, so without this step typing "23" would give "231"
        // and not "123".
        value->moveCursor(QTextCursor::End);
        QTest::keyClicks(value, QStringLiteral("23"));
        QCOMPARE(file->getValue(QStringLiteral("a")), QStringLiteral("123"));
        QCOMPARE(onDisk(path).value(QStringLiteral("a")), QStringLiteral("123"));
        value->setPlainText(QStringLiteral("line 1\nline 2"));
        QCOMPARE(onDisk(path).value(QStringLiteral("a")), QStringLiteral("line 1\nline 2"));
        // Had a keystroke rebuilt the table, the old editor would be deleted here and the guard
        // would be null. Replacing the editor while typing would cost the user cursor and focus.
        kavtest::flushDeferredDeletes();
        QVERIFY(guard);
        QCOMPARE(editorAt(*widget, 0, 1), value);
    }

    void renamingKeys()
    {
        QTextEdit *key = editorAt(*widget, 0, 0);
        key->setPlainText(QStringLiteral("b"));
        QCOMPARE(key->styleSheet(), QStringLiteral("color: red"));
        // A key that is already taken is only marked red. Nothing is written, so the pair b=2 is
        // not overwritten.
        QCOMPARE(onDisk(path), (QMap<QString, QString>{{"a", "1"}, {"b", "2"}}));

        key->setPlainText(QStringLiteral("e"));
        QCOMPARE(key->styleSheet(), QString());
        // The rename starts from the stored key a, although the editor showed b in between. Row 0
        // now holds e even though e sorts after b, because the table is not rebuilt.
        QCOMPARE(onDisk(path), (QMap<QString, QString>{{"e", "1"}, {"b", "2"}}));
        // The file's signals were blocked: the same editors stay.
        QCOMPARE(editorAt(*widget, 0, 0), key);
    }

    void deleteButtons()
    {
        QPushButton *first = buttonAt(*widget, 0, 2);
        QPushButton *second = buttonAt(*widget, 1, 2);
        QVERIFY(first && second);
        QVERIFY(first->isHidden() && second->isHidden());
        // Focus in any cell editor of a row shows that row's delete button and hides the other.
        // Here it is a value editor first, then a key editor.
        sendFocusIn(editorAt(*widget, 1, 1));
        QVERIFY(first->isHidden());
        QVERIFY(!second->isHidden());
        sendFocusIn(editorAt(*widget, 0, 0));
        QVERIFY(!first->isHidden());
        QVERIFY(second->isHidden());
        QCOMPARE(widget->table()->selectionModel()->selectedRows().value(0).row(), 0);

        // The click removes the very row the button is in. The guard shows that the button is
        // really deleted once the deferred deletions have run, not merely taken out of the table.
        QPointer<QPushButton> clicked = first;
        first->click();
        QCOMPARE(onDisk(path), (QMap<QString, QString>{{"b", "2"}}));
        QCOMPARE(widget->table()->rowCount(), 2);
        QCOMPARE(editorAt(*widget, 0, 0)->toPlainText(), QStringLiteral("b"));
        kavtest::flushDeferredDeletes();
        QVERIFY(!clicked);
    }

    void valueSetElsewhereShowsAfterTheEventLoop()
    {
        QTextEdit *value = editorAt(*widget, 1, 1);
        file->setValue(QStringLiteral("b"), QStringLiteral("from elsewhere"));
        // The change was made on the file object, past the widget. The cell still shows the old
        // text here; it follows once QTRY_COMPARE lets events run, and in the same editor.
        QCOMPARE(value->toPlainText(), QStringLiteral("2"));
        QTRY_COMPARE(value->toPlainText(), QStringLiteral("from elsewhere"));
        QCOMPARE(editorAt(*widget, 1, 1), value);
    }

    // Released rows are hidden at once and deleted later; whatever they
    // still emit in between must not reach the rebuilt table or the file.
    void releasedRowsStayQuiet()
    {
        QPointer<QTextEdit> oldKey = editorAt(*widget, 0, 0);
        QPointer<QTextEdit> oldValue = editorAt(*widget, 0, 1);
        widget->rebuild();
        // The old editors must still be alive at this point, or the edits below would test
        // nothing.
        QVERIFY(oldKey && oldValue);
        oldValue->setPlainText(QStringLiteral("stale"));
        oldKey->setPlainText(QStringLiteral("stale key"));
        sendFocusIn(oldKey);
        QCOMPARE(onDisk(path), (QMap<QString, QString>{{"a", "1"}, {"b", "2"}}));
        QCOMPARE(widget->getMapFromTable(), onDisk(path));
        kavtest::flushDeferredDeletes();
        QVERIFY(!oldKey);
        QVERIFY(!oldValue);
    }

    void failedSaveIsReported()
    {
        ScriptedMessageBoxes boxes;
        QSignalSpy failed(widget.get(), &KeyValueWidget::saveFailed);
        // A folder in the file's place: nothing can be written there.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));

        QTextEdit *value = editorAt(*widget, 0, 1);
        value->setPlainText(QStringLiteral("x"));
        value->setPlainText(QStringLiteral("xy"));
        // Each of the two edits fails and is signalled, but only the first opens a warning box.
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(0).at(0).toString(), path);
        // One warning for the run of failures, naming the file.
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QVERIFY2(boxes.last().text.contains(path), qPrintable(boxes.last().text));
        // and the reason the file layer gave.
        QVERIFY(!file->saveError().isEmpty());
        QVERIFY2(boxes.last().text.contains(file->saveError()), qPrintable(boxes.last().text));
        // The failed save does not roll back the edit: memory is ahead of the disk.
        QCOMPARE(file->getValue(QStringLiteral("a")), QStringLiteral("xy"));

        // Writable again: the next failure warns again.
        QVERIFY(QDir(dir.path()).rmdir(QFileInfo(path).fileName()));
        // A save that succeeds ends the run of failures and shows no box of its own. The rename
        // below is then the third failure and the second warning.
        value->setPlainText(QStringLiteral("saved"));
        QCOMPARE(onDisk(path).value(QStringLiteral("a")), QStringLiteral("saved"));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(path).fileName()));
        editorAt(*widget, 1, 0)->setPlainText(QStringLiteral("renamed"));
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(failed.count(), 3);
    }

    void destroyedWithAnEditorFocused()
    {
        widget->show();
        widget->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(widget.get()));
        editorAt(*widget, 0, 1)->setFocus();
        QTRY_VERIFY(editorAt(*widget, 0, 1)->hasFocus());
        // The focused editor loses the focus during destruction, and that must neither crash nor
        // change the file.
        widget.reset();
        QCOMPARE(onDisk(path), (QMap<QString, QString>{{"a", "1"}, {"b", "2"}}));
    }

private:
    QTemporaryDir dir;
    QString path;
    int fileNumber = 0;
    // Declared before the widget, so that it is destroyed after it even without cleanup.
    std::unique_ptr<KeyValueFile> file;
    std::unique_ptr<KeyValueWidget> widget;
};

QTEST_MAIN(tst_KeyValueWidget)
#include "tst_KeyValueWidget.moc"
