// The program's loop ends when its main window closes, at whatever moment
// of the start: before the loop runs, as it starts while the splash is still
// up, while a window of the start runs a loop of its own, or later. The
// splash goes once the window has appeared.
#include "BaseDravisoneMainWindow.h"
#include "MainWindowLoop.h"
#include "TestSupport.h"
#include "UncleanExitCheck.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A loop that never ends comes back with this code, long after any loop
// that works has ended.
constexpr int kStuck = 99;
constexpr int kStuckAfterMs = 10000;

enum class Moment { BeforeTheLoop, AsTheLoopStarts, DuringAnotherLoop, AfterItAppeared };

// Calls `then` once the watched widget is hidden.
class HideWatch : public QObject
{
public:
    HideWatch(QWidget *widget, std::function<void()> then) : m_then(std::move(then)) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && m_then) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, m_then);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

// The window system's close button, as the toolkit passes it on: never to a
// window that a modal one blocks. False when the close did not reach it.
bool closeAsTheUser(QWidget &window)
{
    const QWindow *modal = QGuiApplication::modalWindow();
    if (modal && modal != window.windowHandle())
        return false;
    return window.close();
}

QMessageBox *visibleBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class tst_MainWindowLoop : public QObject
{
    Q_OBJECT
private slots:
    void endsWhenTheWindowCloses_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::newRow("before the loop runs") << Moment::BeforeTheLoop;
        QTest::newRow("as the loop starts, the splash still up") << Moment::AsTheLoopStarts;
        QTest::newRow("while another window of the start runs its loop") << Moment::DuringAnotherLoop;
        QTest::newRow("after it appeared and the splash went") << Moment::AfterItAppeared;
    }

    void endsWhenTheWindowCloses()
    {
        QFETCH(Moment, moment);
        QSplashScreen splash;
        QPixmap picture(200, 100);
        picture.fill(Qt::darkBlue);
        splash.setPixmap(picture);
        splash.show();
        BaseDravisoneMainWindow window(nullptr);
        window.show();
        MainWindowLoop loop(&window);

        QWidget box;
        std::unique_ptr<HideWatch> watch;
        bool splashUpAtClose = false;
        switch (moment) {
        case Moment::BeforeTheLoop:
            window.close();
            break;
        case Moment::AsTheLoopStarts:
            QTimer::singleShot(0, &window, [&] {
                splashUpAtClose = splash.isVisible();
                window.close();
            });
            break;
        case Moment::DuringAnotherLoop:
            // A box of the start (a warning, a question) is a window of its
            // own with its own loop.
            QTimer::singleShot(0, &window, [&] {
                box.show();
                QEventLoop modal;
                QTimer::singleShot(0, &window, &QWidget::close);
                modal.exec();
            });
            break;
        case Moment::AfterItAppeared:
            watch = std::make_unique<HideWatch>(&splash, [&window] { window.close(); });
            break;
        }
        // Again and again: a loop that swallowed the first exit (one the
        // start ran itself) ends at the next.
        QTimer stuck;
        connect(&stuck, &QTimer::timeout, this, [] { QCoreApplication::exit(kStuck); });
        stuck.start(kStuckAfterMs);

        QCOMPARE(loop.exec(&splash), 0);
        QVERIFY(loop.windowClosed());
        QVERIFY(!window.isVisible());
        QVERIFY(!splash.isVisible());
        if (moment == Moment::AsTheLoopStarts)
            QVERIFY(splashUpAtClose);
    }

    // The start names the records it could not repair in a box; the user
    // closes the main window while it is up: that one close ends the
    // program, and the box goes with it.
    void oneCloseEndsItWhileAWarningOfTheStartIsUp()
    {
        QTemporaryDir data;
        const QString records = data.filePath(QStringLiteral("Records/"));
        QVERIFY(QDir().mkpath(records));
        QVERIFY(kavtest::writeFileContent(records + QStringLiteral("broken.edf"),
                                          QByteArray("0       ") + QByteArray(300, 'x')));
        QVERIFY(kavtest::writeFileContent(UncleanExitCheck::markerPath(data.path()), "1\n"));
        UncleanExitCheck check(data.path());
        BaseDravisoneMainWindow window(nullptr);
        window.show();
        MainWindowLoop loop(&window);
        QCOMPARE(check.repairRecords(records).size(), 1);

        QPointer<QMessageBox> box;
        int lostCloses = 0;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            if (!box && !(box = visibleBox()))
                return;
            if (closeAsTheUser(window))
                return;
            // Closes that never arrive: the box is answered, and the window
            // closed from here, so the test ends.
            if (++lostCloses == 5) {
                box->accept();
                window.close();
            }
        });
        user.start(20);
        QTimer stuck;
        connect(&stuck, &QTimer::timeout, this, [] { QCoreApplication::exit(kStuck); });
        stuck.start(kStuckAfterMs);

        QCOMPARE(loop.exec(), 0);
        QCOMPARE(lostCloses, 0);
        QVERIFY(loop.windowClosed());
        QVERIFY(box.isNull());
    }
};

QTEST_MAIN(tst_MainWindowLoop)
#include "tst_MainWindowLoop.moc"
