// The main window over the real pages: the page menu after set-up, the
// pages' titles, record files dropped onto the window, the blood-pressure
// keys, one second device window, and the order of destruction (pages, then
// the model). Its look with every page, light and dark.
#include "AnalysedRecord.h"
#include "BaseDravisoneSettings.h"
#include "DravisoneMainMenu.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "ElidedLabel.h"
#include "ExportToZipAction.h"
#include "FileTransferJob.h"
#include "Experiment.h"
#include "BaseDataSequenceWidget.h"
#include "BaseItem.h"
#include "RRStatTable.h"
#include "RecordsTableWidget.h"
#include "RecordsTreeWidget.h"
#include "GeneratorModelFixture.h"
#include "HeldKeys.h"
#include "LanguageContext.h"
#include "NewVersionButton.h"
#include "PageAbout.h"
#include "PageDevice.h"
#include "PageKavrolinthViewRecord.h"
#include "PageSettings.h"
#include "PropertyTabWidget.h"
#include "RecordsFixture.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "WidgetTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QStackedLayout>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Builds the payload of a file drop from plain strings. A string holding "://" is taken as a
// finished URL; anything else becomes a local file URL, so "/data/r/x.edf" reaches the window as a
// file and the https row of dropAcceptance_data() as a web address. An empty list gives mime data
// with an empty URL list. The caller owns the result: the events built from it hold a bare
// pointer, so it has to outlive them.
QMimeData *filesData(const QList<QString> &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

} // namespace

// A test row runs between init() and cleanup(): init() makes a new fixture, the test calls
// makeWindow() for a window over a model from that fixture, and cleanup() takes both down. What
// outlasts a row is process-wide: the font, the registered themes, the chosen theme and the
// language. A test that changes one of these puts it back at its end.
class tst_DravisoneMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuAfterSetUp();
    void pagesInTheirOrderWithEnglishTitles();
    void dropAcceptance_data();
    void dropAcceptance();
    void dropOpensTheRecordsPage();
    void bloodPressureKeys_data();
    void bloodPressureKeys();
    void secondDeviceWindowIsOneWindow();
    void hotKeysWhicheverKeyGoesUpFirst_data();
    void hotKeysWhicheverKeyGoesUpFirst();
    void hotKeysWhileAnEditorHasTheFocus();
    void heldKeysActOnce_data();
    void heldKeysActOnce();
    void settingsEditorsAreMadeWhenThePageIsFirstOpened();
    void destructionDeletesPagesThenModel();
    void closingWritesTheOpenAnalysisFirst();
    void closingStopsATransferAtOnce();
    void look_data();
    void look();
    void recordsPageAtSmallSizes_data();
    void recordsPageAtSmallSizes();
    void recordsTreeBorderMovesAndIsRemembered_data();
    void recordsTreeBorderMovesAndIsRemembered();

private:
    DravisoneMainWindow *makeWindow();

    // Has to outlive the window, whose model it made. It also stays in place while a test replaces
    // its window, so the second window finds the records and the saved settings of the first.
    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
    // A guarded pointer, because some tests delete the window themselves. It then reads null, and
    // the delete in cleanup() does nothing.
    QPointer<DravisoneMainWindow> m_window;
};

// Sets what the whole process shares, before the first window exists. The titles and tool tips are
// compared in English, so the language has to be known, and the comparison with the returned name
// shows that the switch took place.
void tst_DravisoneMainWindow::initTestCase()
{
    // The layout tests measure texts against the width of titles and columns, so their outcome
    // depends on the font in use.
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

void tst_DravisoneMainWindow::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    QVERIFY(m_fixture->isValid());
}

// Takes things down in the reverse order of their making: the window with its model, then what is
// still queued after that, and last the fixture. Resetting the fixture first would pull it away
// from under a living model.
void tst_DravisoneMainWindow::cleanup()
{
    delete m_window.data();
    kavtest::deliverQueued();
    m_fixture.reset();
}

// Makes the window under test and remembers it in m_window. A second call overwrites the pointer
// without deleting the former window, so a test that wants a new window deletes the old one before
// it calls this again.
DravisoneMainWindow *tst_DravisoneMainWindow::makeWindow()
{
    // The window owns the model from here on.
    m_window = new DravisoneMainWindow(m_fixture->makeModel().release(), nullptr);
    kavtest::deliverQueued();
    return m_window;
}

// Compares three views of the same state, the checked button, currentPage() and the widget on top
// of the stacked layout, once after set-up and once after a click, so that none of them can lag
// behind the others.
void tst_DravisoneMainWindow::menuAfterSetUp()
{
    DravisoneMainWindow *window = makeWindow();
    DravisoneMainMenu *menu = window->menu();
    QPushButton *device = menu->buttonOf(window->devicePage());
    QPushButton *records = menu->buttonOf(window->recordsPage());
    QVERIFY(device->isChecked());
    QCOMPARE(window->currentPage(), window->devicePage());
    auto *stack = window->findChild<QStackedLayout *>();
    QCOMPARE(stack->currentWidget(), window->devicePage());
    // The window is maximized from the start, which is why the tests that need a certain size call
    // showNormal() before resize().
    QVERIFY(window->isMaximized());
    QCOMPARE(window->minimumSize(), QSize(1000, 600));

    // Connected after set-up, so the choice of the first page is not counted and the click alone
    // has to account for the one signal.
    QSignalSpy spy(menu, &DravisoneMainMenu::selected);
    records->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<Page *>(), window->recordsPage());
    QVERIFY(!device->isChecked());
    QVERIFY(records->isChecked());
    QCOMPARE(stack->currentWidget(), window->recordsPage());
    QCOMPARE(window->currentPage(), window->recordsPage());
}

// The three lists run in parallel: index i stands for a page, its title, its tool tip and also its
// column in the menu's grid. Records, for example, is index 1 in all of them and has to sit in
// column 1.
void tst_DravisoneMainWindow::pagesInTheirOrderWithEnglishTitles()
{
    DravisoneMainWindow *window = makeWindow();
    DravisoneMainMenu *menu = window->menu();
    const QList<Page *> pages{window->devicePage(), window->recordsPage(), window->settingsPage(),
                              window->aboutPage()};
    const QStringList titles{"Device", "Records", "Settings", "About"};
    const QStringList tips{"Device connection and data", "View recorded data for current profile",
                           "System, device and connection settings", "Program info and feedback"};
    for (int i = 0; i < pages.size(); ++i) {
        QPushButton *button = menu->buttonOf(pages[i]);
        QVERIFY(button);
        QCOMPARE(button->text(), titles[i]);
        QCOMPARE(button->toolTip(), tips[i]);
        QVERIFY(!button->icon().isNull());
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        menu->grid()->getItemPosition(menu->grid()->indexOf(button), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(column, i);
    }
    // The window's notice of a newer version follows the pages and takes the
    // stretch; both notices stay hidden without an update.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    menu->grid()->getItemPosition(menu->grid()->indexOf(window->newVersionButton()), &row, &column, &rowSpan,
                                  &columnSpan);
    // The four pages take columns 0 to 3, so the notice comes next in column 4. A page added to
    // the menu moves this number and the stretch below with it.
    QCOMPARE(column, 4);
    QCOMPARE(menu->grid()->columnStretch(4), 100);
    QVERIFY(!window->newVersionButton()->hasNewVersion());
    // The name has to be followed by a space; what comes after it is left open here.
    QVERIFY(window->windowTitle().startsWith(QCoreApplication::applicationName() + QLatin1Char(' ')));
}

// A drop is welcome when it holds exactly one local file whose name ends in edf or bdf, in
// capitals or not. The refused rows break one condition at a time: another ending, the ending in
// the middle of the name, two files, no file, and an address that is not local.
void tst_DravisoneMainWindow::dropAcceptance_data()
{
    QTest::addColumn<QList<QString>>("paths");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one BDF in capitals") << QList<QString>{"/data/r/ECG.BDF"} << true;
    QTest::newRow("one edf") << QList<QString>{"/data/r/2024.01.02-10.00.00.000.edf"} << true;
    QTest::newRow("one Edf") << QList<QString>{"/data/r/x.Edf"} << true;
    QTest::newRow("text file") << QList<QString>{"/data/r/x.txt"} << false;
    QTest::newRow("edf in the name only") << QList<QString>{"/data/r/x.edf.settings"} << false;
    QTest::newRow("two records") << QList<QString>{"/data/a.edf", "/data/b.edf"} << false;
    QTest::newRow("nothing") << QList<QString>{} << false;
    QTest::newRow("web address") << QList<QString>{"https://example.org/x.edf"} << false;
}

// Asks the same question twice, first of the static check and then of a real window through its
// event handler, so that the two cannot drift apart.
void tst_DravisoneMainWindow::dropAcceptance()
{
    QFETCH(QList<QString>, paths);
    QFETCH(bool, accepted);
    std::unique_ptr<QMimeData> data(filesData(paths));
    QCOMPARE(DravisoneMainWindow::acceptsRecordDrop(data.get()), accepted);

    DravisoneMainWindow *window = makeWindow();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Starts from "refused", so that an accepted event can owe its state to the window alone.
    enter.setAccepted(false);
    // Straight to the window: outside a real drag the application's
    // dispatcher has no drag to route the event by.
    static_cast<QObject *>(window)->event(&enter);
    QCOMPARE(enter.isAccepted(), accepted);
}

// Drops a record that does not exist. The window still takes the drop and turns to the records
// page; what is wrong with the file is left to that page to say.
void tst_DravisoneMainWindow::dropOpensTheRecordsPage()
{
    DravisoneMainWindow *window = makeWindow();
    // In place before the drop, because the message about the missing file comes up while the
    // event is being handled and is looked at directly afterwards.
    ScriptedMessageBoxes boxes;
    const QString missing = m_fixture->dataFolder() + QStringLiteral("elsewhere/ECG.BDF");
    std::unique_ptr<QMimeData> data(filesData({missing}));
    QSignalSpy spy(window->menu(), &DravisoneMainMenu::selected);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject *>(window)->event(&drop);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(window->currentPage(), window->recordsPage());
    QVERIFY(drop.isAccepted());
    // The page reports the missing file itself, naming it.
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.last().text.contains(QLatin1String("ECG.BDF")), qPrintable(boxes.last().text));
}

// Ctrl and Alt are both needed, with B or P. The other rows drop one modifier, drop both, or keep
// both with another letter, and must leave the setting as it was.
void tst_DravisoneMainWindow::bloodPressureKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("flips");
    QTest::newRow("Ctrl+Alt+B") << int(Qt::Key_B) << int(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("Ctrl+Alt+P") << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+B") << int(Qt::Key_B) << int(Qt::AltModifier) << false;
    QTest::newRow("B") << int(Qt::Key_B) << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+Alt+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::AltModifier) << false;
}

void tst_DravisoneMainWindow::bloodPressureKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, flips);
    DravisoneMainWindow *window = makeWindow();
    DravisoneSettings *settings = window->model()->settings();
    const bool before = settings->getCalcBloodPressure();
    // Collects the keys the window hands on through keyPressed. The listener leaves the last
    // argument, a reference, untouched, so it does not influence what the window does with the
    // key.
    QList<int> passedOn;
    connect(window, &BaseDravisoneMainWindow::keyPressed, window,
            [&passedOn](Qt::Key k, bool, bool, bool &) { passedOn << k; });

    QTest::keyRelease(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // With the setting off at first, Ctrl+Alt+B turns it on here and the second release below
    // turns it off again. For the rows that do not flip, both comparisons expect the first value.
    QCOMPARE(settings->getCalcBloodPressure(), flips ? !before : before);
    // Every one of them goes on to the other listeners (with the releases of
    // the modifier keys the test presses around it).
    QCOMPARE(passedOn.count(key), 1);
    // The same keys once more have to restore the first value, which shows a toggle and not a key
    // that sets one fixed state.
    QTest::keyRelease(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(settings->getCalcBloodPressure(), before);
}

// Follows the second device window through its life: the first Ctrl+F1 opens it, another one while
// it is open keeps the same object, and after it was closed and deleted the keys make a new one.
void tst_DravisoneMainWindow::secondDeviceWindowIsOneWindow()
{
    DravisoneMainWindow *window = makeWindow();
    QTest::keyRelease(window, Qt::Key_F1, Qt::ControlModifier);
    // Guarded, so that the test can see below when closing has really deleted the window.
    QPointer<QWidget> second = window->deviceWindow();
    QVERIFY(second);
    QVERIFY(qobject_cast<PageDevice *>(second.data()));
    QVERIFY(second->isWindow());
    QVERIFY(second->isVisible());
    // On one screen it opens over the main window inside the screen, at
    // three quarters of it or the size its content needs, whichever is more.
    if (QGuiApplication::screens().size() == 1) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize needed = second->minimumSizeHint();
        QVERIFY2(available.contains(second->geometry()), qPrintable(QDebug::toString(second->geometry())));
        // The larger of three quarters and the needed size, but no more than the screen has. On
        // 1920 available pixels, three quarters are 1440: a content that needs 1200 gives at least
        // 1440, one that needs 1600 gives at least 1600, and one that needs 2000 is held to 1920.
        // The height follows the same rule.
        QVERIFY2(second->width() >= std::min(available.width(), std::max(needed.width(), available.width() * 3 / 4))
                     && second->height()
                            >= std::min(available.height(), std::max(needed.height(), available.height() * 3 / 4)),
                 qPrintable(QDebug::toString(second->size())));
    }

    QTest::keyRelease(window, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(window->deviceWindow(), second.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The device page inside the main window is a child widget and so is not among the top-level
    // widgets. What is counted here is the separate window, and one means that the second Ctrl+F1
    // did not open another.
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<PageDevice *>(w) && w->isVisible(); }),
             1);

    second->close();
    // The deletion may come some time after close(), through the event loop, so the pointer is
    // waited for and not read at once.
    QTRY_VERIFY(!second);
    QTest::keyRelease(window, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(window->deviceWindow());
}

// Keys as a keyboard sends them to the widget with the focus: people let the
// modifier go before the key as often as after it, and the shortcut must
// work either way; a key pressed alone stays a plain key.
void tst_DravisoneMainWindow::hotKeysWhicheverKeyGoesUpFirst_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Has no effect in the rows without modifiers: there is no modifier key to release, and both
    // branches of the test then send the same single release.
    QTest::addColumn<bool>("modifiersUpFirst");
    QTest::addColumn<bool>("acts");
    QTest::newRow("Ctrl+F1, F1 up first") << int(Qt::Key_F1) << int(Qt::ControlModifier) << false << true;
    QTest::newRow("Ctrl+F1, Ctrl up first") << int(Qt::Key_F1) << int(Qt::ControlModifier) << true << true;
    QTest::newRow("F1 alone") << int(Qt::Key_F1) << int(Qt::NoModifier) << false << false;
    QTest::newRow("Ctrl+Alt+B, B up first") << int(Qt::Key_B) << int(Qt::ControlModifier | Qt::AltModifier) << false
                                            << true;
    QTest::newRow("Ctrl+Alt+B, Ctrl and Alt up first")
        << int(Qt::Key_B) << int(Qt::ControlModifier | Qt::AltModifier) << true << true;
    QTest::newRow("B alone") << int(Qt::Key_B) << int(Qt::NoModifier) << true << false;
}

void tst_DravisoneMainWindow::hotKeysWhicheverKeyGoesUpFirst()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, modifiersUpFirst);
    QFETCH(bool, acts);
    DravisoneMainWindow *window = makeWindow();
    DravisoneSettings *settings = window->model()->settings();
    const bool pressureBefore = settings->getCalcBloodPressure();
    QWidget *focus = window->devicePage();
    // Sends to the device page and not to the window, so the window has to catch keys that were
    // meant for a widget inside it. The event lives on the stack, which is enough because
    // sendEvent() returns after it was handled.
    const auto send = [focus](QEvent::Type type, int k, Qt::KeyboardModifiers held) {
        QKeyEvent event(type, k, held);
        QApplication::sendEvent(focus, &event);
    };
    const Qt::KeyboardModifiers held(modifiers);
    // A row with Alt is taken to hold Ctrl as well, and a row with Ctrl alone presses just that
    // key. The order in the list is the order in which the keys go down and come up.
    const QList<int> modifierKeys = held.testFlag(Qt::AltModifier) ? QList<int>{Qt::Key_Control, Qt::Key_Alt}
                                    : held.testFlag(Qt::ControlModifier) ? QList<int>{Qt::Key_Control}
                                                                         : QList<int>{};
    // Grows with the keys pressed so far: for Ctrl+Alt+B the press of Ctrl carries Ctrl, the press
    // of Alt carries Ctrl and Alt, and B is then pressed with both.
    Qt::KeyboardModifiers down;
    for (int modifier : modifierKeys) {
        down |= modifier == Qt::Key_Control ? Qt::ControlModifier : Qt::AltModifier;
        send(QEvent::KeyPress, modifier, down);
    }
    send(QEvent::KeyPress, key, held);
    // In this order the release of the key no longer carries a modifier. Looked at by itself it is
    // a plain F1 or B, so the window has to know from the earlier presses that a shortcut was
    // meant.
    if (modifiersUpFirst) {
        for (int modifier : modifierKeys)
            send(QEvent::KeyRelease, modifier, Qt::NoModifier);
        send(QEvent::KeyRelease, key, Qt::NoModifier);
    } else {
        send(QEvent::KeyRelease, key, held);
        for (int modifier : modifierKeys)
            send(QEvent::KeyRelease, modifier, Qt::NoModifier);
    }
    // F1 shows its effect in the second device window, B in the blood-pressure setting. "F1 alone"
    // must leave no device window, and "B alone" the setting as it was.
    if (key == Qt::Key_F1)
        QCOMPARE(bool(window->deviceWindow()), acts);
    else
        QCOMPARE(settings->getCalcBloodPressure(), acts ? !pressureBefore : pressureBefore);
}

// A held key repeats, as X11 sends it (a release and a press for every
// repeat, flagged by the toolkit or not): the window's own keys and those it
// passes on act once per press, whichever key goes up first.
void tst_DravisoneMainWindow::heldKeysActOnce_data()
{
    // A script for HeldKeys::play(): keys going down, repeating a number of times and going up, in
    // the order written.
    QTest::addColumn<QString>("steps");
    // The name of the property that has to change exactly once while the script is played.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("flags"); // kavtest::HeldKeys::Flags
    const QList<std::pair<const char *, kavtest::HeldKeys::Flags>> flags{
        {"repeats flagged", kavtest::HeldKeys::Flags::All},
        {"repeats unflagged", kavtest::HeldKeys::Flags::None},
        {"some repeats flagged", kavtest::HeldKeys::Flags::Alternate}};
    // Three scripts for three ways of flagging make nine rows. The last script splits its repeats
    // into 6 before and 3 after the modifiers go up, so it also comes to 9, but the later ones
    // arrive as repeats of a bare B.
    for (const auto &[name, flag] : flags) {
        QTest::addRow("F12, %s", name) << "F12 down, F12 repeats 9, F12 up" << "FullScreen" << int(flag);
        QTest::addRow("Ctrl+Alt+B, B up first, %s", name)
            << "Ctrl down, Alt down, B down, B repeats 9, B up, Alt up, Ctrl up" << "CalcBloodPressure" << int(flag);
        QTest::addRow("Ctrl+Alt+B, Ctrl and Alt up first, %s", name)
            << "Ctrl down, Alt down, B down, B repeats 6, Alt up, Ctrl up, B repeats 3, B up" << "CalcBloodPressure"
            << int(flag);
    }
}

void tst_DravisoneMainWindow::heldKeysActOnce()
{
    QFETCH(QString, steps);
    QFETCH(QString, setting);
    QFETCH(int, flags);
    DravisoneMainWindow *window = makeWindow();
    // Shown first because the keys are played into the native window, and windowHandle() gives
    // null as long as there is none.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QStringList changes;
    // Notes the name of each property that changes. Changes of other settings may be among them,
    // so the test counts its own name and not the length of the list.
    connect(window->model()->settings(), &AbstractSettings::propertyChanged, window,
            [&changes](const QString &name) { changes << name; });

    kavtest::HeldKeys keys(window->windowHandle(), kavtest::HeldKeys::Flags(flags));
    QVERIFY(keys.play(steps));
    // Counts the changes and does not compare the value before and after: a setting flipped three
    // times ends where one flip would have left it, and only the count tells the two apart.
    QCOMPARE(changes.count(setting), 1);
}

// A spin box keeps the key releases it is given: the window's own keys act
// all the same, and the editor still gets the keys that are not the
// window's.
void tst_DravisoneMainWindow::hotKeysWhileAnEditorHasTheFocus()
{
    DravisoneMainWindow *window = makeWindow();
    auto *editor = new QSpinBox(window->devicePage());
    window->show();
    window->activateWindow();
    // A widget gets the keyboard focus only in an active window, so the wait has to come before
    // setFocus().
    QVERIFY(QTest::qWaitForWindowActive(window));
    kavtest::deliverQueued();
    editor->show();
    QVERIFY(editor->isVisible());
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QList<int> passedOn;
    connect(window, &BaseDravisoneMainWindow::keyPressed, window,
            [&passedOn](Qt::Key k, bool, bool, bool &) { passedOn << k; });

    // The digit replaces the selected text, so the value becomes 7 wherever the cursor stood in
    // the box.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_7);
    QCOMPARE(editor->value(), 7);
    QVERIFY(!window->deviceWindow());
    QTest::keyClick(editor, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(window->deviceWindow());
    // The window used up Ctrl+F1 itself. This differs from the blood-pressure keys, which act and
    // are still handed on through keyPressed.
    QVERIFY(!passedOn.contains(Qt::Key_F1));
}

// The tabs with the editors do not exist after set-up; choosing the page in the menu makes them.
// Code that uses tabs() therefore has to run after the page was opened once.
void tst_DravisoneMainWindow::settingsEditorsAreMadeWhenThePageIsFirstOpened()
{
    DravisoneMainWindow *window = makeWindow();
    PageSettings *page = window->settingsPage();
    QVERIFY(page->findChildren<PropertyTabWidget *>().isEmpty());
    window->menu()->selectPage(page);
    QCOMPARE(window->currentPage(), page);
    QVERIFY(page->isVisible());
    QCOMPARE(page->findChildren<PropertyTabWidget *>().size(), 1);
    QVERIFY(page->tabs()->isVisible());
    QVERIFY(page->tabs()->tabCount() > 1);
}

// Closing the window lets the record open on the records page go and waits
// for its analysis to be written, before the program's loop ends.
void tst_DravisoneMainWindow::closingWritesTheOpenAnalysisFirst()
{
    DravisoneMainWindow *window = makeWindow();
    const QString record = window->model()->recordsFolder() + QStringLiteral("closing.edf");
    kavtest::AnalysedRecord analysed;
    analysed.peaks = kavtest::peaksOf(20, {800});
    analysed.segments = {{QStringLiteral("Segment 1"), 0}};
    analysed.seconds = 20;
    QVERIFY(kavtest::writeAnalysedRecord(record, analysed));
    PageKavrolinthViewRecord *page = window->recordsPage();
    page->openFile(record);
    // Opening goes on after openFile() returns. The segments may be changed once the experiment
    // exists and is ready; before that there is nothing to append to.
    QTRY_VERIFY(page->experiment() && page->experiment()->isReady());
    // Changes the experiment in memory and calls nothing that saves, so the new segment can reach
    // the file only through the closing. Its start at 3 lies inside the 20 seconds of the record.
    page->experiment()->segments.append({QStringLiteral("Added"), 3});
    window->close();
    // Checked without waiting: when close() returns, the experiment is already gone and its
    // settings file written. The added segment is expected there as its name, a colon and its
    // start, "Added:3".
    QVERIFY(!page->experiment());
    QFile settings(record + QStringLiteral(".settings"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("Added:3"));
}

// Closing the window tells a zip export under way to stop at once, not when
// the window is destroyed: the program's end after a close takes seconds on
// a busy machine, in which the export would finish and leave an archive the
// user did not wait for.
void tst_DravisoneMainWindow::closingStopsATransferAtOnce()
{
    DravisoneMainWindow *window = makeWindow();
    const QString records = window->model()->recordsFolder();
    QVERIFY(recordstest::writeRecord(records, QStringLiteral("R")));
    // Gives the record 4 * 1024 * 1024 bytes, so that the export still has data to write when it
    // is let go after its first block.
    QVERIFY(kavtest::writeFileContent(records + QStringLiteral("R.edf"), recordstest::noise(4 * 1024 * 1024)));
    RecordsTableWidget *table = window->recordsPage()->recordsTable();
    // The window listed the folder before these files were written, so without a refresh the row
    // would not be found.
    table->refresh();
    auto *row = dynamic_cast<BaseItem *>(table->findItemByPath(records + QStringLiteral("R.edf")));
    QVERIFY(row);
    row->setChecked(true);
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("R.zip"));
    ScriptedRecordsDialogs dialogs;
    // Answers any dialog with 1, the value of QDialog::Accepted, and the question for a file with
    // the archive's path, so the export starts without a user.
    dialogs.onDialog = [](QDialog *) { return 1; };
    dialogs.fileAnswer = archive;

    // Held at its first block until the close has come.
    auto released = std::make_shared<std::atomic<bool>>(false);
    // Turns null when the job is deleted, which the test uses further down as the sign that the
    // export has ended.
    QPointer<FileTransferJob> job;
    ExportToZipAction exporting(table);
    connect(&exporting, &ExportToZipAction::started, [&job, released](FileTransferJob *started) {
        job = started;
        // Runs off the test's own thread, which goes on to close the window meanwhile. The flag is
        // shared by value, so it lives as long as the job needs it, even when a failed check ends
        // the test early. The wait goes in steps of 5 ms up to 20000, about 20 seconds, so a job
        // that is not released does not hang for good.
        started->whileRunning = [released] {
            for (int waited = 0; waited < 20000 && !released->load(); waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
    });
    exporting.trigger();
    QTRY_VERIFY(job);

    window->close();
    // The job is still held here, so it cannot have ended by itself: being cancelled already is
    // the work of close().
    QVERIFY(job->cancelled());
    released->store(true);
    // The export ends by itself as after Cancel, the window still there.
    QTRY_VERIFY_WITH_TIMEOUT(!job, 60000);
    // The folder was made for this archive alone. It has to be empty, without a finished archive
    // and without a partly written one.
    QCOMPARE(recordstest::entries(out.path()), QStringList());
}

// Notes the order in which the window's parts are destroyed. The pages and the second device
// window read the model, so it has to go after all of them.
void tst_DravisoneMainWindow::destructionDeletesPagesThenModel()
{
    DravisoneMainWindow *window = makeWindow();
    // A second device window reads the model too.
    QTest::keyRelease(window, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(window->deviceWindow());
    QStringList order;
    // The name is copied into the listener, while the list is used by reference and has to exist
    // until the window is gone; the delete further down in this test sees to that.
    const auto watch = [&order](QObject *object, const QString &name) {
        connect(object, &QObject::destroyed, [&order, name] { order << name; });
    };
    watch(window->devicePage(), QStringLiteral("page"));
    watch(window->recordsPage(), QStringLiteral("page"));
    watch(window->settingsPage(), QStringLiteral("page"));
    watch(window->aboutPage(), QStringLiteral("page"));
    watch(window->deviceWindow(), QStringLiteral("device window"));
    watch(window->model(), QStringLiteral("model"));
    QCOMPARE(DravisoneModel::instance(), window->model());

    delete window;
    // Four pages, the device window and the model make 6, all of them gone by the time delete
    // returns. The four pages share one name because their order among themselves is free; what
    // counts is that the model comes last.
    QCOMPARE(order.size(), 6);
    QCOMPARE(order.last(), QStringLiteral("model"));
    // The static pointers are cleared along with the objects, so the next test row can make its
    // own window and model.
    QCOMPARE(DravisoneModel::instance(), nullptr);
    QCOMPARE(BaseDravisoneMainWindow::instance(), nullptr);
}

void tst_DravisoneMainWindow::look_data()
{
    QTest::addColumn<QString>("theme");
    // True makes the window appear in light and turns it dark while it is shown, which tests the
    // repainting of widgets that already exist. The other rows set their theme before the window
    // is shown.
    QTest::addColumn<bool>("liveSwitch");
    QTest::newRow("light") << "light" << false;
    QTest::newRow("dark") << "dark" << false;
    QTest::newRow("dark after a live switch") << "dark" << true;
}

void tst_DravisoneMainWindow::look()
{
    QFETCH(QString, theme);
    QFETCH(bool, liveSwitch);
    DravisoneMainWindow *window = makeWindow();
    // The live row asks for dark but gets light here, and dark follows once the window is exposed.
    // Its final state is the same as that of the plain dark row.
    window->model()->settings()->setColorTheme(theme == QLatin1String("dark") && !liveSwitch
                                                   ? StyleHelper::Dark
                                                   : StyleHelper::Light);
    kavtest::deliverQueued();
    window->showNormal();
    window->resize(1920, 1080);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (liveSwitch) {
        window->model()->settings()->setColorTheme(StyleHelper::Dark);
        kavtest::deliverQueued();
    }
    QCOMPARE(StyleHelper::Instance()->isDark(), theme == QLatin1String("dark"));

    const QList<QPair<Page *, QString>> pages{{window->devicePage(), "device"},
                                              {window->recordsPage(), "records"},
                                              {window->settingsPage(), "settings"},
                                              {window->aboutPage(), "about"}};
    // Read after the last change of theme, so it is the colour of the theme the pictures are taken
    // in.
    const QColor idle = StyleHelper::ThemeColor(QStringLiteral("--n-idle-bg"));
    for (const auto &[page, name] : pages) {
        window->menu()->selectPage(page);
        kavtest::deliverQueued();
        const QImage image = window->grab().toImage();
        // Gives names such as look-mainwindow-records-dark-live.png. The ending keeps the pictures
        // of the live row apart from those of the plain dark row, which would have the same names
        // without it.
        const QString file = QCoreApplication::applicationDirPath()
                             + QStringLiteral("/look-mainwindow-%1-%2%3.png")
                                   .arg(name, theme, liveSwitch ? QStringLiteral("-live") : QString());
        QVERIFY2(image.save(file), qPrintable(file));
        // The menu row carries the theme's idle colour right of the buttons.
        const QPoint menuPoint = window->menu()->mapTo(window, QPoint(window->menu()->width() - 5, 5));
        // The point is in the window's own units and the picture in device pixels. At a ratio of
        // 2, the point (100, 5) has to be read at (200, 10).
        QCOMPARE(image.pixelColor(menuPoint * image.devicePixelRatio()), idle);
        // The page below the menu is not blank.
        const QRect below(0, window->menu()->height() + 4, image.width(), image.height() - window->menu()->height() - 4);
        // Looks at every seventh pixel across and down, which is enough to tell a drawn page from
        // an empty one: a blank area would give a single colour, and more than three are asked
        // for.
        QSet<QRgb> colours;
        for (int y = below.top(); y < below.bottom(); y += 7)
            for (int x = below.left(); x < below.right(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 3, qPrintable(name));
    }
    // The theme belongs to the process and not to the window, so it is set back to light for the
    // rows and tests that follow.
    window->model()->settings()->setColorTheme(StyleHelper::Light);
    kavtest::deliverQueued();
}

// The records page in the whole window (page menu above, bar below) on a
// laptop's screen and at the window's first-start and smallest sizes, with a
// record open: every panel whole, beside the next and never over it, every
// title and control of a panel's header in sight, and at 1280x720 every
// indicator without scrolling.
void tst_DravisoneMainWindow::recordsPageAtSmallSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");
    QTest::newRow("1280x720") << QSize(1280, 720) << "en_US";
    QTest::newRow("1280x720, Russian") << QSize(1280, 720) << "ru_RU";
    QTest::newRow("1000x700") << QSize(1000, 700) << "en_US";
    QTest::newRow("1000x700, Russian") << QSize(1000, 700) << "ru_RU";
    QTest::newRow("1000x600, Russian") << QSize(1000, 600) << "ru_RU";
}

void tst_DravisoneMainWindow::recordsPageAtSmallSizes()
{
    QFETCH(QSize, size);
    QFETCH(QString, language);
    // Set before the window is made, so that its texts are in this language from the start.
    QCOMPARE(LanguageContext::setLanguage(language), language);
    // Runs when the test function is left, also through a failed check, so the tests after this
    // one find English again.
    const auto english = qScopeGuard([] { LanguageContext::setLanguage(QStringLiteral("en_US")); });
    DravisoneMainWindow *window = makeWindow();
    const QString record = window->model()->recordsFolder() + QStringLiteral("mitdb-100.edf");
    QVERIFY(QFile::copy(kavtest::sharedDataPath(QStringLiteral("ecg/mitdb-100.edf")), record));
    window->showNormal();
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->menu()->selectPage(window->recordsPage());
    auto *page = qobject_cast<PageKavrolinthViewRecord *>(window->recordsPage());
    QVERIFY(page);
    // Chosen in the tree, as the user does: the bar's offset row shows too.
    RecordsTableWidget *tree = page->recordsTable();
    tree->refresh(); // the record came after the window listed the folder
    tree->tree->expandAll();
    QTreeWidgetItem *item = tree->findItemByPath(record);
    // The record is expected to have one entry below it in the tree, and it is this entry that is
    // clicked, not the file's own row.
    QVERIFY(item && item->childCount() == 1);
    emit tree->tree->itemClicked(item->child(0), 0);
    // The click only starts the opening. The layout is judged once the page has finished opening
    // and the experiment is ready, with up to two minutes allowed for it.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isOpening() && page->experiment() && page->experiment()->isReady(), 120000);
    kavtest::deliverQueued();
    QTest::qWait(50);
    // A window whose content needs more room does not go down to the size it was given. The same
    // size after the record was opened shows that the page fits.
    QCOMPARE(window->size(), size);
    const QImage image = window->grab().toImage();
    const QString name = QStringLiteral("look-records-%1x%2-%3").arg(size.width()).arg(size.height()).arg(language);
    QVERIFY(image.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name + QStringLiteral(".png")));

    // The panels side by side, each whole: the row scrolls where the page
    // is too narrow for all of them.
    auto *row = page->findChild<QSplitter *>(QStringLiteral("panelRow"));
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("panelRowScroll"));
    QVERIFY(row && scroll);
    // Starts at -1 so that a first panel at 0 passes. The right edge of a QRect is its last pixel:
    // a panel at 0 with a width of 300 ends at 299, and the next one has to begin at 300 or later.
    int previousRight = -1;
    for (int i = 0; i < row->count(); ++i) {
        // The cast is not checked at run time, so the row may hold nothing but widgets of this
        // base class.
        auto *panel = static_cast<BaseDataSequenceWidget *>(row->widget(i));
        const QString which = QString::fromLatin1(panel->metaObject()->className());
        QVERIFY2(panel->width() >= panel->minimumWidth(), qPrintable(which));
        QVERIFY2(panel->geometry().left() > previousRight, qPrintable(which));
        previousRight = panel->geometry().right();
        ElidedLabel *title = panel->titleLabel();
        // A shortened title differs from its full text. The next check measures the shown text as
        // well, since a title can be unshortened and still be cut off by a label that is too
        // narrow.
        QVERIFY2(title->text() == title->fullText(), qPrintable(which + QStringLiteral(": ") + title->text()));
        QVERIFY2(title->fontMetrics().horizontalAdvance(title->text()) <= title->contentsRect().width(),
                 qPrintable(which + QStringLiteral(": ") + title->text()));
        // The header's controls inside the panel, none over the title.
        for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Leaves out the title itself, hidden controls and whatever begins below the title,
            // which is the panel's body. isVisibleTo() asks about the child relative to its panel,
            // so the answer does not depend on whether the panel itself is shown.
            if (child == title || !child->isVisibleTo(panel) || child->geometry().top() > title->geometry().bottom())
                continue;
            QVERIFY2(panel->rect().contains(child->geometry()), qPrintable(which + QLatin1Char(' ') + child->objectName()));
            QVERIFY2(!child->geometry().intersects(title->geometry()),
                     qPrintable(which + QLatin1Char(' ') + child->metaObject()->className()));
        }
    }
    // The scroll bar has to be there exactly when the row is wider than the area showing it:
    // neither missing when panels are out of sight nor standing there without need.
    QCOMPARE(row->width() > scroll->viewport()->width(), scroll->horizontalScrollBar()->isVisible());
    // On a laptop's screen the whole row in view, in either language.
    if (size.width() >= 1280)
        QVERIFY2(row->width() <= scroll->viewport()->width(),
                 qPrintable(QStringLiteral("%1 px in %2").arg(row->width()).arg(scroll->viewport()->width())));

    // The offset row's caption whole in the page's bar.
    auto *offsetRow = page->findChild<QWidget *>(QStringLiteral("offsetRow"));
    QVERIFY(offsetRow && offsetRow->isVisible());
    for (QLabel *label : offsetRow->findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        // Three ways for a caption to be cut: narrower than its text needs, reaching out of its
        // row, or running past the right edge of the window.
        QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
        QVERIFY2(offsetRow->rect().contains(label->geometry()), qPrintable(label->text()));
        QVERIFY2(label->mapTo(window, QPoint(label->width(), 0)).x() <= window->width(), qPrintable(label->text()));
    }

    // Every indicator in sight on a laptop's screen.
    if (size.height() >= 720) {
        QTableWidget *table = page->findChild<RRStatTable *>()->table();
        // Makes sure that the table is filled, since a table with few rows would fit on a screen
        // of any height. With 26 rows the last index is 25, and if that row ends inside the
        // viewport, the ones above it do too.
        QVERIFY(table->rowCount() >= 26);
        const int last = table->rowCount() - 1;
        QVERIFY2(table->visualItemRect(table->item(last, 0)).bottom() < table->viewport()->height(),
                 qPrintable(QStringLiteral("%1 rows of %2 px in %3 px").arg(table->rowCount())
                                .arg(table->rowHeight(0)).arg(table->viewport()->height())));
        // Every indicator's name whole.
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString text = table->item(r, 0)->text();
            // The name has to fit with 4 pixels to spare.
            QVERIFY2(table->fontMetrics().horizontalAdvance(text) + 4 <= table->columnWidth(0), qPrintable(text));
        }
    }
}

// The border between the records tree and the analysis follows the user's
// drag, and the next window gives the tree the width the user chose.
void tst_DravisoneMainWindow::recordsTreeBorderMovesAndIsRemembered_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<int>>("drags"); // pixels, one after the other
    // To the right and then back, so both directions are tried. The net change is 20 pixels, which
    // keeps the final width different from the first one.
    QTest::newRow("laptop") << QSize(1280, 720) << QList<int>{80, -60};
    // Over half the page: all of it comes back.
    QTest::newRow("first-start window, tree over half") << QSize(1000, 700) << QList<int>{178};
}

// Runs through two windows on one fixture: the first is dragged, its settings saved and the window
// deleted, and the second has to read the width back and use it once a record is open.
void tst_DravisoneMainWindow::recordsTreeBorderMovesAndIsRemembered()
{
    QFETCH(QSize, size);
    QFETCH(QList<int>, drags);
    DravisoneMainWindow *window = makeWindow();
    const QString record = window->model()->recordsFolder() + QStringLiteral("mitdb-100.edf");
    QVERIFY(QFile::copy(kavtest::sharedDataPath(QStringLiteral("ecg/mitdb-100.edf")), record));
    window->showNormal();
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->menu()->selectPage(window->recordsPage());
    auto *page = qobject_cast<PageKavrolinthViewRecord *>(window->recordsPage());
    page->openFile(record);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isOpening() && page->experiment(), 120000);
    kavtest::deliverQueued();
    auto *border = page->findChild<QSplitter *>(QStringLiteral("mainSplitter"));
    QVERIFY(border);
    const int before = border->sizes().at(0);
    for (const int by : std::as_const(drags)) {
        const int from = border->sizes().at(0);
        // Handle 1 of a splitter lies between its widgets 0 and 1, here the tree and the analysis.
        kavtest::dragHandle(border, 1, by);
        // Measured from the width just before this drag, so deviations do not add up over several
        // drags. From 300, a drag by 80 may end between 378 and 382.
        QVERIFY2(qAbs(border->sizes().at(0) - (from + by)) <= 2,
                 qPrintable(QStringLiteral("%1 + %2 gave %3").arg(from).arg(by).arg(border->sizes().at(0))));
    }
    // The width really reached, not the sum of the drags. The setting and the second window are
    // compared with it exactly, without the tolerance of 2 pixels used above.
    const int chosen = border->sizes().at(0);
    QVERIFY(chosen != before);
    QCOMPARE(window->model()->settings()->getRecordsPageTree(), chosen);
    // Written out while the first model still exists, so that the model of the second window can
    // read it.
    window->model()->settings()->save();

    // A new window, as after a restart.
    delete m_window.data();
    kavtest::deliverQueued();
    window = makeWindow();
    window->showNormal();
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->menu()->selectPage(window->recordsPage());
    kavtest::deliverQueued();
    // Nothing open: the tree has the page; with the record open again, the
    // width the user chose.
    page = qobject_cast<PageKavrolinthViewRecord *>(window->recordsPage());
    border = page->findChild<QSplitter *>(QStringLiteral("mainSplitter"));
    // isHidden() tells that the analysis was hidden itself; a widget that is out of sight just
    // because its parent is not shown would not count.
    QVERIFY(border->widget(1)->isHidden());
    QCOMPARE(page->recordsTable()->width(), page->width());
    page->openFile(record);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isOpening() && page->experiment(), 120000);
    kavtest::deliverQueued();
    QCOMPARE(border->sizes().at(0), chosen);
}

// Supplies main() with the application object the widgets need. The moc output is included below
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_DravisoneMainWindow)
#include "tst_DravisoneMainWindow.moc"
