/*
 * Drives button widgets with synthetic mouse, enter and leave events and with enable, hide and
 * cursor calls, then compares the signals, cursors and icons that result. The signal test turns
 * each emission into a line of text in one list, so a single comparison per row covers order,
 * arguments and repeats. The themes are registered once at the start with light selected; the icon
 * test relies on that and puts light back after trying dark. The cursor test changes settings
 * shared between widgets and switches them off again before it ends, because the icon test after
 * it expects the standard hand.
 */
#include <QtTest>

#include "CursorHelper.h"
#include "DoubleClickButton.h"
#include "MediaHelper.h"
#include "NPushButton.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The action a signalOrder row performs once recording has begun. SetEnabledTrue and
// SetEnabledFalse go through the button's setEnabledState(), while SetEnabledDirectly calls
// setEnabled(false).
enum class Step { Enable, Disable, SetEnabledTrue, SetEnabledFalse, SetEnabledDirectly, HideShow, DoubleClick, Hover };

// Every signal of the button, in the order it came, as "name" or
// "name(argument)".
QStringList &record(NPushButton *button, QStringList &log)
{
    // The inner lambda copies the name pointer, which works because string literals are passed,
    // but it refers to the caller's list. That list must therefore live as long as the connections
    // do.
    const auto note = [&log](const char *name) { return [&log, name] { log << QLatin1String(name); }; };
    const auto noteFlag = [&log](const char *name) {
        return [&log, name](bool flag) { log << QStringLiteral("%1(%2)").arg(QLatin1String(name), flag ? "true" : "false"); };
    };
    // The button is also the context object, so the connections end with it. Slots run during the
    // emit in the same thread, which makes the order of the log the order of emission.
    QObject::connect(button, &NPushButton::mouseHover, button, note("mouseHover"));
    QObject::connect(button, &NPushButton::mouseLeft, button, note("mouseLeft"));
    QObject::connect(button, &NPushButton::mouseHoverChanged, button, noteFlag("mouseHoverChanged"));
    QObject::connect(button, &NPushButton::disabled, button, note("disabled"));
    QObject::connect(button, &NPushButton::enabled, button, note("enabled"));
    QObject::connect(button, &NPushButton::enabledStateChanged, button, noteFlag("enabledStateChanged"));
    QObject::connect(button, &NPushButton::doubleClicked, button, note("doubleClicked"));
    QObject::connect(button, &NPushButton::onHidden, button, note("onHidden"));
    QObject::connect(button, &NPushButton::onShown, button, note("onShown"));
    QObject::connect(button, &NPushButton::onVisibleChanged, button, noteFlag("onVisibleChanged"));
    QObject::connect(button, &NPushButton::clicked, button, note("clicked"));
    return log;
}

// Press, release, double click, release: what the platform delivers for a
// double click.
void doubleClick(QWidget *widget, Qt::MouseButton button)
{
    const QPointF at(widget->rect().center());
    QTest::mousePress(widget, button, {}, at.toPoint());
    QTest::mouseRelease(widget, button, {}, at.toPoint());
    // Built by hand and sent synchronously. The mouse button is given both as the cause and as
    // currently held, since it is still down at this point; the release below lets it go.
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    QTest::mouseRelease(widget, button, {}, at.toPoint());
}

// Compares rendered pixels, because QIcon has no equality operator and two icons made from one
// file are separate objects. Two null icons would also count as equal.
bool sameImage(const QIcon &a, const QIcon &b)
{
    return a.pixmap(QSize(16, 16)).toImage() == b.pixmap(QSize(16, 16)).toImage();
}

} // namespace

// Lets the enum be stored in a test data column. The macro specializes a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class tst_Buttons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    }

    void constructors()
    {
        // The third argument is expected back as the object name, and a null string there must
        // leave the name empty.
        NPushButton full(MediaHelper::icon(QStringLiteral(":/icons/close.svg")), QStringLiteral("Close"),
                         QStringLiteral("negative"));
        QCOMPARE(full.objectName(), QStringLiteral("negative"));
        QCOMPARE(full.text(), QStringLiteral("Close"));
        QVERIFY(!full.icon().isNull());
        NPushButton unnamed(QIcon(), QStringLiteral("x"), QString());
        QVERIFY(unnamed.objectName().isEmpty());
        NPushButton text(QStringLiteral("Record"));
        NPushButton bare;
        for (NPushButton *button : {&full, &unnamed, &text, &bare})
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!bare.isHovered());
    }

    void signalOrder_data()
    {
        QTest::addColumn<bool>("startEnabled");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("signals");
        // For rows whose call changes nothing: repeating the current state must not emit again.
        const QStringList none;
        QTest::newRow("disable an enabled button") << true << Step::Disable
                                                   << QStringList{"disabled", "enabledStateChanged(false)"};
        QTest::newRow("disable a disabled button") << false << Step::Disable << none;
        QTest::newRow("enable a disabled button") << false << Step::Enable
                                                  << QStringList{"enabled", "enabledStateChanged(true)"};
        QTest::newRow("enable an enabled button") << true << Step::Enable << none;
        QTest::newRow("setEnabledState(true) when disabled")
            << false << Step::SetEnabledTrue << QStringList{"enabled", "enabledStateChanged(true)"};
        QTest::newRow("setEnabledState(false) when enabled")
            << true << Step::SetEnabledFalse << QStringList{"disabled", "enabledStateChanged(false)"};
        QTest::newRow("setEnabledState(true) when enabled") << true << Step::SetEnabledTrue << none;
        // The button does become disabled here, yet the log must stay empty. The enabled and
        // disabled signals go with the button's own methods, not with a change made through
        // QWidget.
        QTest::newRow("QWidget::setEnabled") << true << Step::SetEnabledDirectly << none;
        QTest::newRow("hide, then show")
            << true << Step::HideShow
            << QStringList{"onHidden", "onVisibleChanged(false)", "onShown", "onVisibleChanged(true)"};
        // One clicked, although the mouse goes down and up twice. An ordinary QPushButton takes
        // the double click event as a further press and clicks again on its release, so this row
        // fails if that default comes through.
        QTest::newRow("double click") << true << Step::DoubleClick << QStringList{"clicked", "doubleClicked"};
        QTest::newRow("enter, then leave")
            << true << Step::Hover
            << QStringList{"mouseHover", "mouseHoverChanged(true)", "mouseLeft", "mouseHoverChanged(false)"};
    }
    void signalOrder()
    {
        QFETCH(bool, startEnabled);
        QFETCH(Step, step);
        QStringList log; // outlives the window, whose destruction hides the button
        QWidget window;
        auto *button = new NPushButton(QStringLiteral("Start"), &window);
        // Done before recording, so that preparing the start state leaves nothing in the log.
        button->setEnabled(startEnabled);
        // Away from the pointer, which rests at the window's corner.
        window.resize(200, 100);
        button->move(80, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!button->isHovered());
        // Connected after the window is exposed, so that whatever the first show emits stays out
        // of the comparison.
        record(button, log);

        switch (step) {
        case Step::Enable: button->enable(); break;
        case Step::Disable: button->disable(); break;
        case Step::SetEnabledTrue: button->setEnabledState(true); break;
        case Step::SetEnabledFalse: button->setEnabledState(false); break;
        case Step::SetEnabledDirectly: button->setEnabled(false); break;
        case Step::HideShow:
            button->hide();
            button->show();
            break;
        case Step::DoubleClick: doubleClick(button, Qt::LeftButton); break;
        case Step::Hover: {
            // Sent straight to the button instead of moving the pointer, so the row does not
            // depend on the window system to deliver the crossing. The hover flag is checked after
            // each of the two events.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
            QCoreApplication::sendEvent(button, &enter);
            QVERIFY(button->isHovered());
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
            QVERIFY(!button->isHovered());
            break;
        }
        }
        // Compares the whole list with the row's column, so a missing, surplus or misplaced signal
        // fails the row.
        QTEST(log, "signals");
    }

    void doubleClickButtonReportsTheLeftButtonOnly_data()
    {
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::addColumn<int>("doubleClicks");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left") << Qt::LeftButton << 1 << 1;
        // The right button goes through the same four events as the left but must produce neither
        // signal.
        QTest::newRow("right") << Qt::RightButton << 0 << 0;
    }
    void doubleClickButtonReportsTheLeftButtonOnly()
    {
        QFETCH(Qt::MouseButton, mouseButton);
        DoubleClickButton button(QStringLiteral("Mark"));
        button.show();
        QSignalSpy doubleClicked(&button, &DoubleClickButton::doubleClicked);
        QSignalSpy clicked(&button, &DoubleClickButton::clicked);
        doubleClick(&button, mouseButton);
        // QTEST needs the same type as the column, and count() need not return an int.
        QTEST(int(doubleClicked.count()), "doubleClicks");
        QTEST(int(clicked.count()), "clicks");
    }

    // Custom cursors reach every registered widget at once, and switching
    // them off gives the standard shapes back. Widgets registered for other
    // shapes keep theirs.
    void customCursors()
    {
        NPushButton first;
        // On the heap so that it can be destroyed halfway through, while the other button lives
        // on.
        auto *second = new NPushButton;
        QWidget beam;
        CursorHelper::setCursor(&beam, Qt::IBeamCursor);
        // A null widget must be accepted without effect; the check is simply that the call
        // returns.
        CursorHelper::setCursor(nullptr, Qt::IBeamCursor);

        QPixmap hand(16, 16);
        hand.fill(Qt::red);
        CursorHelper::setIsCustomCursorEnabled(true);
        QVERIFY(CursorHelper::getIsCustomCursorEnabled());
        // The pixmap replaces one shape, the pointing hand that the buttons use. The unusual hot
        // spot (3, 4) shows that the coordinates arrive unswapped.
        CursorHelper::InstallCursor(Qt::PointingHandCursor, hand, 3, 4);
        for (QWidget *widget : {static_cast<QWidget *>(&first), static_cast<QWidget *>(second)}) {
            QCOMPARE(widget->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(widget->cursor().hotSpot(), QPoint(3, 4));
        }
        QCOMPARE(beam.cursor().shape(), Qt::IBeamCursor);

        // A destroyed widget is forgotten: re-applying must not touch it.
        delete second;
        // Created while custom cursors are on, so it must pick up the installed pixmap without
        // another InstallCursor() call.
        NPushButton later;
        QCOMPARE(later.cursor().shape(), Qt::BitmapCursor);

        // This reaches the remaining registered widgets, and here a stale entry for the deleted
        // button would be followed.
        CursorHelper::setIsCustomCursorEnabled(false);
        QCOMPARE(first.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(later.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(beam.cursor().shape(), Qt::IBeamCursor);
    }

    void toggleButtonSwapsItsIcons()
    {
        const QString unchecked = QStringLiteral(":/icons/close.svg");
        const QString checked = QStringLiteral(":/icons/check.svg");
        // The factory hands over a raw pointer without a parent, so the test owns the button. The
        // last argument decides whether it is flat, as the second button below confirms with
        // false.
        std::unique_ptr<QPushButton> button(NPushButton::ToggleButton(unchecked, checked, true));
        QVERIFY(button->isCheckable());
        QVERIFY(button->isFlat());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // Expected icons for the two themes: #303030 under light and white under dark, drawn from
        // the same files in the same mode.
        const auto ink = [](const QString &path) { return MediaHelper::iconColored(path, QStringLiteral("#303030"), MediaHelper::Ink); };
        const auto white = [](const QString &path) { return MediaHelper::iconColored(path, QStringLiteral("#FFF"), MediaHelper::Ink); };
        QVERIFY(sameImage(button->icon(), ink(unchecked)));
        button->setChecked(true);
        QVERIFY(sameImage(button->icon(), ink(checked)));

        // A theme change alone leaves the icon; the next toggle takes the theme.
        StyleHelper::Instance()->selectTheme(QStringLiteral("dark"));
        QVERIFY(sameImage(button->icon(), ink(checked)));
        // File and colour both change in this step, so the comparison with the white unchecked
        // icon covers the two at once.
        button->setChecked(false);
        QVERIFY(sameImage(button->icon(), white(unchecked)));
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));

        std::unique_ptr<QPushButton> raised(NPushButton::ToggleButton(unchecked, checked, false));
        QVERIFY(!raised->isFlat());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Buttons)
#include "tst_Buttons.moc"
