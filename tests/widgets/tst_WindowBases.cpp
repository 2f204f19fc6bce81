/*
 * Tests the window base classes and the minimise, maximise and close buttons that steer them. Most
 * tests build a VXMainWindow on the stack, attach a WindowStateControlWidget to it, change the
 * state by code or by click, and then read signals, state flags and icons. Icons are compared as
 * rendered pixels, which relies on the checks in initTestCase. Theme and global connections are
 * shared by the whole process, so the order of the test slots matters.
 */
#include <QtTest>

#include "BasicWindow.h"
#include "ConnectionHelper.h"
#include "MediaHelper.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "VXMainWindow.h"
#include "WindowStateControlWidget.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// QIcon has no equality operator, so icons are compared as images. The size matches the buttons'
// icon size that controlLook requires.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(24, 24)).toImage();
}

// Loads the expected icon afresh on each call, so both sides are rendered under the theme current
// at that moment.
bool shows(const QPushButton *button, const QString &path)
{
    return iconImage(button->icon()) == iconImage(MediaHelper::icon(path));
}

const QString maximizeIcon = QStringLiteral(":/icons/maximize.svg");
const QString maximizedIcon = QStringLiteral(":/icons/maximized.svg");

} // namespace

class tst_WindowBases : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The themes are registered first, so that "light" exists when it is selected. It also
        // gives the last theme test a known starting point.
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        // Icons that failed to load could render as equal blank images, and shows() would then
        // match anything.
        for (const QString &path : {QStringLiteral(":/icons/minimize.svg"), maximizeIcon, maximizedIcon})
            QVERIFY2(QFile::exists(path), qPrintable(path));
        // The state tests tell the two states apart only by these pixels, so the two icons must
        // differ.
        QVERIFY(iconImage(MediaHelper::icon(maximizeIcon)) != iconImage(MediaHelper::icon(maximizedIcon)));
    }

    // --- VXMainWindow ---

    void mainWindowSignals()
    {
        VXMainWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("VXMainWindow"));
        QSignalSpy closing(&window, &VXMainWindow::closing);
        QSignalSpy resized(&window, &VXMainWindow::resized);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing the window may already have emitted resized, so only signals beyond this count
        // are credited to the resize below.
        const int resizesBefore = resized.count();
        window.resize(window.width() + 40, window.height() + 30);
        // The platform may deliver the resize later, so the check polls. close() below sends its
        // event directly and can be checked at once.
        QTRY_VERIFY(resized.count() > resizesBefore);

        window.close();
        QCOMPARE(closing.count(), 1);
        QVERIFY(!window.isVisible());
    }

    // Each row starts the window in one state, sets another, and names the
    // state the signal must report, and the icon then shown.
    void stateChanges_data()
    {
        QTest::addColumn<Qt::WindowStates>("from");
        QTest::addColumn<Qt::WindowStates>("to");
        QTest::addColumn<QString>("icon");
        // QtTest requires the streamed type to equal the column type. A bare Qt::WindowNoState is
        // an enum value and not Qt::WindowStates, hence the explicit conversions; two values
        // joined by | already have the flags type.
        QTest::newRow("maximise") << Qt::WindowStates(Qt::WindowNoState) << Qt::WindowStates(Qt::WindowMaximized)
                                  << maximizedIcon;
        QTest::newRow("restore") << Qt::WindowStates(Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowNoState)
                                 << maximizeIcon;
        // The maximised flag alone does not select the maximizedIcon: combined with minimised, or
        // with full screen in the next row, the button shows maximizeIcon.
        QTest::newRow("minimise a maximised window")
            << Qt::WindowStates(Qt::WindowMaximized) << (Qt::WindowMaximized | Qt::WindowMinimized) << maximizeIcon;
        QTest::newRow("full screen") << Qt::WindowStates(Qt::WindowNoState)
                                     << (Qt::WindowMaximized | Qt::WindowFullScreen) << maximizeIcon;
    }
    void stateChanges()
    {
        QFETCH(Qt::WindowStates, from);
        QFETCH(Qt::WindowStates, to);
        QFETCH(QString, icon);

        VXMainWindow window;
        // Set before the control and the spy exist, so the control has to read the starting state
        // itself and the spy counts just the second change.
        window.setWindowState(from);
        WindowStateControlWidget control(&window);
        QSignalSpy spy(&window, &VXMainWindow::windowStateChanged);
        window.setWindowState(to);

        QCOMPARE(spy.count(), 1);
        // The signal carries the state being left, not the new one: in the "restore" row it
        // reports Qt::WindowMaximized although the window is now normal.
        QCOMPARE(spy.at(0).at(0).value<Qt::WindowStates>(), from);
        // No event loop runs in between, so the icon has to be updated by the time
        // setWindowState() returns.
        QVERIFY(shows(control.maximizeButton(), icon));
    }

    // The maximise button restores only an exactly maximised window.
    void maximizeButton_data()
    {
        QTest::addColumn<Qt::WindowStates>("from");
        QTest::addColumn<Qt::WindowStates>("to");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowNoState);
        // Maximised plus minimised is not equal to maximised, so the click maximises, and the
        // result no longer has the minimised flag.
        QTest::newRow("maximised and minimised")
            << (Qt::WindowMaximized | Qt::WindowMinimized) << Qt::WindowStates(Qt::WindowMaximized);
    }
    void maximizeButton()
    {
        QFETCH(Qt::WindowStates, from);
        QFETCH(Qt::WindowStates, to);
        VXMainWindow window;
        window.setWindowState(from);
        WindowStateControlWidget control(&window);
        QTest::mouseClick(control.maximizeButton(), Qt::LeftButton);
        QCOMPARE(window.windowState(), to);
    }

    // The close button is clicked while the window is still minimised, so closing must work from
    // that state too. Only the minimised bit is tested, whatever other flags accompany it.
    void minimizeAndCloseButtons()
    {
        VXMainWindow window;
        WindowStateControlWidget control(&window);
        window.show();
        QSignalSpy closing(&window, &VXMainWindow::closing);
        QTest::mouseClick(control.minimizeButton(), Qt::LeftButton);
        QVERIFY(window.windowState() & Qt::WindowMinimized);
        QTest::mouseClick(control.closeButton(), Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
        QVERIFY(!window.isVisible());
    }

    void controlLook()
    {
        WindowStateControlWidget control(nullptr);
        // Equal to three buttons at their minimum width of 30 each.
        QCOMPARE(control.minimumWidth(), 90);
        QCOMPARE(control.minimumHeight(), 20);
        const QList<QPushButton *> buttons{control.minimizeButton(), control.maximizeButton(), control.closeButton()};
        for (QPushButton *button : buttons) {
            QCOMPARE(button->parentWidget(), &control);
            QVERIFY(button->isFlat());
            QCOMPARE(button->minimumSize(), QSize(30, 30));
            QCOMPARE(button->iconSize(), QSize(24, 24));
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(button->text().isEmpty());
        }
        QVERIFY(shows(control.minimizeButton(), QStringLiteral(":/icons/minimize.svg")));
        QVERIFY(shows(control.maximizeButton(), maximizeIcon));
        QVERIFY(shows(control.closeButton(), QStringLiteral(":/icons/close.svg")));
        // Looks for the colour as text in the style sheet, so another spelling of the same colour
        // would fail.
        QVERIFY(control.closeButton()->styleSheet().contains(QStringLiteral("#C30")));
        QVERIFY(control.minimizeButton()->styleSheet().contains(QStringLiteral("#CCC")));
        // Left to right: minimise, maximise, close.
        control.show();
        // The positions are meaningful only after show(), when the layout has placed the buttons.
        QVERIFY(control.minimizeButton()->x() < control.maximizeButton()->x());
        QVERIFY(control.maximizeButton()->x() < control.closeButton()->x());

        // Without a window the buttons do nothing (and do not fail).
        for (QPushButton *button : buttons)
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // The control outliving its window does not act on the dead window.
    void controlOutlivesWindow()
    {
        // On the heap so that it can die before the control. This requires that the window does
        // not own the control: as a child, the control would be deleted with it although it lives
        // on the stack.
        auto *window = new VXMainWindow;
        WindowStateControlWidget control(window);
        delete window;
        QTest::mouseClick(control.maximizeButton(), Qt::LeftButton);
        QTest::mouseClick(control.closeButton(), Qt::LeftButton);
    }

    // Must stay last: it cuts every theme binding of the process.
    void destructionCutsApplicationBindings()
    {
        // Both connections are made here, after the windows of the earlier tests are gone, so that
        // just the deletion below can cut them. A test that relies on theme or global connections
        // has to be declared above this one.
        QObject sender;
        int globalCalls = 0;
        *ConnectionHelper::Global() << connect(&sender, &QObject::objectNameChanged, [&globalCalls] { ++globalCalls; });
        int themeCalls = 0;
        // With false as the last argument the callback is not run at once: the count below is 1
        // after a single theme change, not 2.
        StyleHelper::Link(nullptr, [&themeCalls] { ++themeCalls; }, false);

        sender.setObjectName(QStringLiteral("one"));
        // The current theme is "light" from initTestCase, so this is a real change, as is the
        // return to "light" further down.
        StyleHelper::Instance()->selectTheme(QStringLiteral("dark"));
        QCOMPARE(globalCalls, 1);
        QCOMPARE(themeCalls, 1);

        delete new VXMainWindow;
        // "two" differs from "one", so the signal is emitted again. The count staying at 1
        // therefore shows that the connection is gone, not that nothing happened.
        sender.setObjectName(QStringLiteral("two"));
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        QCOMPARE(globalCalls, 1);
        QCOMPARE(themeCalls, 1);
    }

    // --- BasicWindow ---

    void basicWindowClosesWhateverTheReceiver()
    {
        BasicWindow window;
        window.show();
        BasicWindow *seenSender = nullptr;
        // Ignoring a close event normally keeps a widget open. Here the window must be hidden all
        // the same, so a receiver cannot veto the closing.
        connect(&window, &BasicWindow::closing, [&seenSender](BasicWindow *sender, QCloseEvent *event) {
            seenSender = sender;
            event->ignore();
        });
        window.close();
        QCOMPARE(seenSender, &window);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(tst_WindowBases)
#include "tst_WindowBases.moc"
