// The main window over the real pages: the page menu after set-up, the
// pages' titles, record files dropped onto the window, the blood-pressure
// keys, one second device window, and the order of destruction (pages, then
// the model). Its look with every page, light and dark.
#include "BaseDravisoneSettings.h"
#include "DravisoneMainMenu.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "GeneratorModelFixture.h"
#include "HeldKeys.h"
#include "LanguageContext.h"
#include "NewVersionButton.h"
#include "PageAbout.h"
#include "PageDevice.h"
#include "PageKavrolinthViewRecord.h"
#include "PageSettings.h"
#include "PropertyTabWidget.h"
#include "ScriptedMessageBoxes.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedLayout>
#include <QtTest>

#include <memory>

namespace {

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
    void look_data();
    void look();

private:
    DravisoneMainWindow *makeWindow();

    std::unique_ptr<kavtest::GeneratorModelFixture> m_fixture;
    QPointer<DravisoneMainWindow> m_window;
};

void tst_DravisoneMainWindow::initTestCase()
{
    QVERIFY(kavtest::useApplicationFont());
    kavtest::registerApplicationThemes(StyleHelper::Instance());
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
}

void tst_DravisoneMainWindow::init()
{
    m_fixture = std::make_unique<kavtest::GeneratorModelFixture>();
    QVERIFY(m_fixture->isValid());
}

void tst_DravisoneMainWindow::cleanup()
{
    delete m_window.data();
    kavtest::deliverQueued();
    m_fixture.reset();
}

DravisoneMainWindow *tst_DravisoneMainWindow::makeWindow()
{
    // The window owns the model from here on.
    m_window = new DravisoneMainWindow(m_fixture->makeModel().release(), nullptr);
    kavtest::deliverQueued();
    return m_window;
}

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
    QVERIFY(window->isMaximized());
    QCOMPARE(window->minimumSize(), QSize(1000, 600));

    QSignalSpy spy(menu, &DravisoneMainMenu::selected);
    records->click();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<Page *>(), window->recordsPage());
    QVERIFY(!device->isChecked());
    QVERIFY(records->isChecked());
    QCOMPARE(stack->currentWidget(), window->recordsPage());
    QCOMPARE(window->currentPage(), window->recordsPage());
}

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
    QCOMPARE(column, 4);
    QCOMPARE(menu->grid()->columnStretch(4), 100);
    QVERIFY(!window->newVersionButton()->hasNewVersion());
    QVERIFY(window->windowTitle().startsWith(QCoreApplication::applicationName() + QLatin1Char(' ')));
}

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

void tst_DravisoneMainWindow::dropAcceptance()
{
    QFETCH(QList<QString>, paths);
    QFETCH(bool, accepted);
    std::unique_ptr<QMimeData> data(filesData(paths));
    QCOMPARE(DravisoneMainWindow::acceptsRecordDrop(data.get()), accepted);

    DravisoneMainWindow *window = makeWindow();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    // Straight to the window: outside a real drag the application's
    // dispatcher has no drag to route the event by.
    static_cast<QObject *>(window)->event(&enter);
    QCOMPARE(enter.isAccepted(), accepted);
}

void tst_DravisoneMainWindow::dropOpensTheRecordsPage()
{
    DravisoneMainWindow *window = makeWindow();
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
    QList<int> passedOn;
    connect(window, &BaseDravisoneMainWindow::keyPressed, window,
            [&passedOn](Qt::Key k, bool, bool, bool &) { passedOn << k; });

    QTest::keyRelease(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(settings->getCalcBloodPressure(), flips ? !before : before);
    // Every one of them goes on to the other listeners (with the releases of
    // the modifier keys the test presses around it).
    QCOMPARE(passedOn.count(key), 1);
    QTest::keyRelease(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(settings->getCalcBloodPressure(), before);
}

void tst_DravisoneMainWindow::secondDeviceWindowIsOneWindow()
{
    DravisoneMainWindow *window = makeWindow();
    QTest::keyRelease(window, Qt::Key_F1, Qt::ControlModifier);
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
        QVERIFY2(second->width() >= std::min(available.width(), std::max(needed.width(), available.width() * 3 / 4))
                     && second->height()
                            >= std::min(available.height(), std::max(needed.height(), available.height() * 3 / 4)),
                 qPrintable(QDebug::toString(second->size())));
    }

    QTest::keyRelease(window, Qt::Key_F1, Qt::ControlModifier);
    QCOMPARE(window->deviceWindow(), second.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<PageDevice *>(w) && w->isVisible(); }),
             1);

    second->close();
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
    const auto send = [focus](QEvent::Type type, int k, Qt::KeyboardModifiers held) {
        QKeyEvent event(type, k, held);
        QApplication::sendEvent(focus, &event);
    };
    const Qt::KeyboardModifiers held(modifiers);
    const QList<int> modifierKeys = held.testFlag(Qt::AltModifier) ? QList<int>{Qt::Key_Control, Qt::Key_Alt}
                                    : held.testFlag(Qt::ControlModifier) ? QList<int>{Qt::Key_Control}
                                                                         : QList<int>{};
    Qt::KeyboardModifiers down;
    for (int modifier : modifierKeys) {
        down |= modifier == Qt::Key_Control ? Qt::ControlModifier : Qt::AltModifier;
        send(QEvent::KeyPress, modifier, down);
    }
    send(QEvent::KeyPress, key, held);
    if (modifiersUpFirst) {
        for (int modifier : modifierKeys)
            send(QEvent::KeyRelease, modifier, Qt::NoModifier);
        send(QEvent::KeyRelease, key, Qt::NoModifier);
    } else {
        send(QEvent::KeyRelease, key, held);
        for (int modifier : modifierKeys)
            send(QEvent::KeyRelease, modifier, Qt::NoModifier);
    }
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
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("flags"); // kavtest::HeldKeys::Flags
    const QList<std::pair<const char *, kavtest::HeldKeys::Flags>> flags{
        {"repeats flagged", kavtest::HeldKeys::Flags::All},
        {"repeats unflagged", kavtest::HeldKeys::Flags::None},
        {"some repeats flagged", kavtest::HeldKeys::Flags::Alternate}};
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
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QStringList changes;
    connect(window->model()->settings(), &AbstractSettings::propertyChanged, window,
            [&changes](const QString &name) { changes << name; });

    kavtest::HeldKeys keys(window->windowHandle(), kavtest::HeldKeys::Flags(flags));
    QVERIFY(keys.play(steps));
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
    QVERIFY(QTest::qWaitForWindowActive(window));
    kavtest::deliverQueued();
    editor->show();
    QVERIFY(editor->isVisible());
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QList<int> passedOn;
    connect(window, &BaseDravisoneMainWindow::keyPressed, window,
            [&passedOn](Qt::Key k, bool, bool, bool &) { passedOn << k; });

    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_7);
    QCOMPARE(editor->value(), 7);
    QVERIFY(!window->deviceWindow());
    QTest::keyClick(editor, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(window->deviceWindow());
    QVERIFY(!passedOn.contains(Qt::Key_F1));
}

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

void tst_DravisoneMainWindow::destructionDeletesPagesThenModel()
{
    DravisoneMainWindow *window = makeWindow();
    // A second device window reads the model too.
    QTest::keyRelease(window, Qt::Key_F1, Qt::ControlModifier);
    QVERIFY(window->deviceWindow());
    QStringList order;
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
    QCOMPARE(order.size(), 6);
    QCOMPARE(order.last(), QStringLiteral("model"));
    QCOMPARE(DravisoneModel::instance(), nullptr);
    QCOMPARE(BaseDravisoneMainWindow::instance(), nullptr);
}

void tst_DravisoneMainWindow::look_data()
{
    QTest::addColumn<QString>("theme");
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
    const QColor idle = StyleHelper::ThemeColor(QStringLiteral("--n-idle-bg"));
    for (const auto &[page, name] : pages) {
        window->menu()->selectPage(page);
        kavtest::deliverQueued();
        const QImage image = window->grab().toImage();
        const QString file = QCoreApplication::applicationDirPath()
                             + QStringLiteral("/look-mainwindow-%1-%2%3.png")
                                   .arg(name, theme, liveSwitch ? QStringLiteral("-live") : QString());
        QVERIFY2(image.save(file), qPrintable(file));
        // The menu row carries the theme's idle colour right of the buttons.
        const QPoint menuPoint = window->menu()->mapTo(window, QPoint(window->menu()->width() - 5, 5));
        QCOMPARE(image.pixelColor(menuPoint * image.devicePixelRatio()), idle);
        // The page below the menu is not blank.
        const QRect below(0, window->menu()->height() + 4, image.width(), image.height() - window->menu()->height() - 4);
        QSet<QRgb> colours;
        for (int y = below.top(); y < below.bottom(); y += 7)
            for (int x = below.left(); x < below.right(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 3, qPrintable(name));
    }
    window->model()->settings()->setColorTheme(StyleHelper::Light);
    kavtest::deliverQueued();
}

QTEST_MAIN(tst_DravisoneMainWindow)
#include "tst_DravisoneMainWindow.moc"
