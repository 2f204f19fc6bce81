/*
 * Drives EnumStringListPropertyView and StringListPropertyView against a settings object that
 * saves to an XML file in a temporary folder. A test sets a property, builds a view from that
 * property's description, works the view's widgets and then reads the property back. Data moves
 * both ways: user actions reach the settings at once, while changes in the settings reach the
 * widgets only after kavtest::settle(). Assertions on widgets therefore follow a settle() call,
 * and assertions on settings can come straight after a click. init() must run first, since it
 * creates the settings and fills in the choices that the drop-down tests rely on.
 */
#include <QtTest>

#include "AbstractMetaDescription.h"
#include "EnumStringListPropertyView.h"
#include "FakeTranslator.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"
#include "StringListPropertyView.h"
#include "WidgetTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

// The drop-down over choices the owning code supplies (storing the choice or
// its position) and the editable list of texts.
class tst_ListPropertyViews : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so the test functions share one folder and one file name;
    // init() clears the file between them.
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<PropertySettingsFixture> settings;

    AbstractMetaDescription *describe(const QString &property)
    {
        return kavtest::describe(*settings, property);
    }

    // Collects the row texts in the order getLineEdits() returns them, so one comparison checks
    // number, order and content of the rows.
    static QStringList texts(StringListPropertyView *view)
    {
        QStringList shown;
        for (QLineEdit *edit : view->getLineEdits())
            shown << edit->text();
        return shown;
    }

    // Delete, up and down of a row, or add (row -1).
    static QPushButton *button(StringListPropertyView *view, int row, int column)
    {
        // The buttons form one flat list, three per row, with the add button at the end. With
        // three rows, up of the last row is 2 * 3 + 1 = 7 and the add button is 9. The column is
        // ignored for a negative row.
        const QList<QPushButton *> buttons = view->getButtons();
        return row < 0 ? buttons.last() : buttons.at(row * 3 + column);
    }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("Settings.xml"));
        // Values saved by the previous test function would otherwise be loaded by reload() below.
        // The result is not checked because there is nothing to remove on the first run.
        QFile::remove(path);
        settings = std::make_unique<PropertySettingsFixture>(path, true);
        QVERIFY(settings->reload());
        // The choices must be in place before a test builds its view, because the entries are
        // expected as soon as the constructor returns. Channel gets three, so its valid positions
        // are 0 to 2.
        describe("Language")->choices = QStringList{"en_US", "ru_RU"};
        describe("Channel")->choices = QStringList{"A", "B", "C"};
    }

    void cleanup()
    {
        // By now the test function's local parent widget has already taken its views along. The
        // settings go next, and the last two calls work off what is still queued, so that it
        // cannot run into the next test.
        settings.reset();
        kavtest::settle();
        kavtest::flushDeferredDeletes();
    }

    // Under a catalogue the entries show translations, but the property
    // keeps holding the choices themselves, and a stored choice is found
    // again.
    void choiceTextStored()
    {
        // Each entry maps a context and a source text to a translation. The object is declared
        // before the parent widget, so it is still there while the view is in use and is destroyed
        // after it.
        const FakeTranslator english({{{"Generic", "en_US"}, QStringLiteral("English")},
                                      {{"Generic", "ru_RU"}, QStringLiteral("Русский")}});
        // The default is en_US, as the reset at the end shows, so starting from ru_RU makes the
        // default button begin checked.
        settings->setLanguage(QStringLiteral("ru_RU"));
        QWidget parent;
        auto *view = new EnumStringListPropertyView(describe("Language"), &parent);
        QVERIFY(!view->isIndexMode());
        auto *box = qobject_cast<QComboBox *>(view->getEditor());
        QCOMPARE(box->itemText(0), QStringLiteral("English"));
        QCOMPARE(box->itemText(1), QStringLiteral("Русский"));
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(view->getDefaultButton()->isChecked());

        // Choosing an entry writes the property and the file synchronously. The default button
        // follows only after settle(), which is why its check comes later.
        box->setCurrentIndex(0);
        QCOMPARE(settings->getLanguage(), QStringLiteral("en_US"));
        QCOMPARE(PropertySettingsFixture::savedValue(path, "Language").toString(), QStringLiteral("en_US"));
        kavtest::settle();
        QVERIFY(!view->getDefaultButton()->isChecked());

        settings->setLanguage(QStringLiteral("ru_RU"));
        kavtest::settle();
        QCOMPARE(box->currentIndex(), 1);

        // Not a choice: the entry shown stays.
        settings->setLanguage(QStringLiteral("de_DE"));
        kavtest::settle();
        QCOMPARE(box->currentIndex(), 1);

        // The property holds de_DE while the box still shows entry 1. The reset must therefore
        // change both, giving en_US and entry 0.
        view->getDefaultButton()->click();
        kavtest::settle();
        QCOMPARE(settings->getLanguage(), QStringLiteral("en_US"));
        QCOMPARE(box->currentIndex(), 0);
    }

    // Position 3 is the first one outside the three choices and guards against an off-by-one
    // check; -1 is how QComboBox reports that nothing is selected.
    void choicePosition_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("selected");
        QTest::newRow("third") << 2 << 2;
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("none") << -1 << -1;
        QTest::newRow("past the end") << 7 << -1;
        QTest::newRow("one past the end") << 3 << -1;
    }

    void choicePosition()
    {
        QFETCH(int, value);
        QFETCH(int, selected);
        // Set before the view exists, so the row tests the initial selection and not a later
        // update.
        settings->setChannel(value);
        QWidget parent;
        auto *view = new EnumStringListPropertyView(describe("Channel"), &parent);
        QVERIFY(view->isIndexMode());
        auto *box = qobject_cast<QComboBox *>(view->getEditor());
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentIndex(), selected);
        // Building the view must not write back. A stored 7 shows as no selection, yet the
        // property still holds 7.
        QCOMPARE(settings->getChannel(), value);
    }

    void choicePositionWritten()
    {
        QWidget parent;
        auto *view = new EnumStringListPropertyView(describe("Channel"), &parent);
        auto *box = qobject_cast<QComboBox *>(view->getEditor());
        // No channel was set here, so the box shows the default, position 1, and the button is
        // unchecked.
        QCOMPARE(box->currentText(), QStringLiteral("B"));
        QVERIFY(!view->getDefaultButton()->isChecked());
        box->setCurrentIndex(2);
        QCOMPARE(settings->getChannel(), 2);
        QCOMPARE(PropertySettingsFixture::savedValue(path, "Channel").toInt(), 2);
        kavtest::settle();
        QVERIFY(view->getDefaultButton()->isChecked());

        settings->setChannel(0);
        kavtest::settle();
        QCOMPARE(box->currentIndex(), 0);
        // A view that is already showing an entry keeps it when the new position is out of range:
        // 9 leaves entry 0 selected. A view built on such a value selects nothing, as
        // choicePosition() checks.
        settings->setChannel(9);
        kavtest::settle();
        QCOMPARE(box->currentIndex(), 0);
    }

    void listRows()
    {
        settings->setItems({"a", "b", "c"});
        QWidget parent;
        auto *view = new StringListPropertyView(describe("Items"), &parent);
        QCOMPARE(texts(view), (QStringList{"a", "b", "c"}));
        // Three rows with three buttons each, plus the add button: 3 * 3 + 1 = 10.
        QCOMPARE(view->getButtons().size(), 10);
        QCOMPARE(button(view, 0, 0)->text(), QStringLiteral("\u0425"));
        QCOMPARE(button(view, 0, 1)->text(), QStringLiteral("\u2191"));
        QCOMPARE(button(view, 0, 2)->text(), QStringLiteral("\u2193"));
        QCOMPARE(button(view, -1, 0)->text(), QStringLiteral("+"));
        // The first row cannot move up and the last cannot move down, so those two buttons are
        // disabled.
        QVERIFY(!button(view, 0, 1)->isEnabled());
        QVERIFY(button(view, 0, 2)->isEnabled());
        QVERIFY(button(view, 1, 1)->isEnabled());
        QVERIFY(button(view, 2, 1)->isEnabled());
        QVERIFY(!button(view, 2, 2)->isEnabled());
    }

    // Columns are 0 for delete, 1 for up and 2 for down. Moving swaps neighbours, so down on row 0
    // turns a, b, c into b, a, c. Adding appends an empty text.
    void listActions_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("written");

        QTest::newRow("down of the first") << 0 << 2 << QStringList{"b", "a", "c"};
        QTest::newRow("up of the last") << 2 << 1 << QStringList{"a", "c", "b"};
        QTest::newRow("delete the middle") << 1 << 0 << QStringList{"a", "c"};
        QTest::newRow("delete the last") << 2 << 0 << QStringList{"a", "b"};
        QTest::newRow("add") << -1 << 0 << QStringList{"a", "b", "c", ""};
    }

    // Each action writes the whole list; the rows are rebuilt from it.
    void listActions()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QStringList, written);
        settings->setItems({"a", "b", "c"});
        QWidget parent;
        auto *view = new StringListPropertyView(describe("Items"), &parent);
        // A QPointer, because the rebuild destroys the clicked button. Its turning null below
        // proves that the buttons are replaced, the add button included.
        QPointer<QPushButton> clicked = button(view, row, column);
        clicked->click();
        QCOMPARE(settings->getItems(), written);
        kavtest::settle();
        kavtest::flushDeferredDeletes();
        QVERIFY(!clicked);
        QCOMPARE(texts(view), written);
        // After a delete two rows remain, giving 7 buttons; after an add there are four rows and
        // 13 buttons.
        QCOMPARE(view->getButtons().size(), written.size() * 3 + 1);
    }

    // A row edit is written when editing finishes, not per keystroke.
    void listEditFinished()
    {
        settings->setItems({"a", "b"});
        QWidget parent;
        auto *view = new StringListPropertyView(describe("Items"), &parent);
        QLineEdit *edit = view->getLineEdits().at(1);
        // With the old text selected, typing replaces it; otherwise the keys would be inserted
        // next to "b".
        edit->selectAll();
        QTest::keyClicks(edit, "beta");
        kavtest::settle();
        QCOMPARE(settings->getItems(), (QStringList{"a", "b"}));
        // Return makes QLineEdit emit editingFinished, and the write happens within that signal,
        // before settle().
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(settings->getItems(), (QStringList{"a", "beta"}));
        kavtest::settle();
        QCOMPARE(texts(view), (QStringList{"a", "beta"}));
    }

    // A row that the list no longer has (its rebuild has not come yet)
    // writes nothing.
    void listStaleRow()
    {
        settings->setItems({"a", "b", "c"});
        QWidget parent;
        auto *view = new StringListPropertyView(describe("Items"), &parent);
        // The raw pointers stay valid only until the rebuild. No settle() may come between
        // setItems() and the last use of them, or they would dangle.
        QPushButton *deleteLast = button(view, 2, 0);
        QPushButton *downFirst = button(view, 0, 2);
        QLineEdit *lastEdit = view->getLineEdits().at(2);
        settings->setItems({"x"});
        deleteLast->click();
        downFirst->click();
        // setText() does not emit editingFinished, so the signal is emitted by hand. With only "x"
        // left, row 2 does not exist and row 0 has no neighbour below to swap with.
        lastEdit->setText(QStringLiteral("changed"));
        emit lastEdit->editingFinished();
        QCOMPARE(settings->getItems(), QStringList{"x"});
        kavtest::settle();
        QCOMPARE(texts(view), QStringList{"x"});
    }

    void listEmptyAndNone()
    {
        QWidget parent;
        auto *empty = new StringListPropertyView(describe("Items"), &parent);
        QCOMPARE(empty->getLineEdits().size(), 0);
        QCOMPARE(empty->getButtons().size(), 1);
        QVERIFY(empty->getEditor());

        // Without a description the view builds nothing, not even the add button that an empty
        // list still gets, so getEditor() and getDefaultButton() return null.
        auto *none = new StringListPropertyView(nullptr, &parent);
        QCOMPARE(none->getLineEdits().size(), 0);
        QCOMPARE(none->getButtons().size(), 0);
        QVERIFY(!none->getEditor());
        QVERIFY(!none->getDefaultButton());
    }

    // The button is checked while the list differs from its default, the
    // empty list; clicking it empties the list.
    void listDefault()
    {
        QWidget parent;
        auto *view = new StringListPropertyView(describe("Items"), &parent);
        QPushButton *reset = view->getDefaultButton();
        QVERIFY(reset);
        QVERIFY(!reset->isChecked());
        // Adding gives a list with one empty text, which is not equal to the empty list, so the
        // button becomes checked.
        button(view, -1, 0)->click();
        kavtest::settle();
        QVERIFY(reset->isChecked());
        reset->click();
        QCOMPARE(settings->getItems(), QStringList());
        kavtest::settle();
        QVERIFY(!reset->isChecked());
        QCOMPARE(view->getLineEdits().size(), 0);
    }
};

// The class is declared in a source file, so its moc output has to be included after the class
// definition.
QTEST_MAIN(tst_ListPropertyViews)
#include "tst_ListPropertyViews.moc"
