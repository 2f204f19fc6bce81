// The program's loop ends when its main window closes, at whatever moment
// of the start: before the loop runs, as it starts while the splash is still
// up, while a window of the start runs a loop of its own, or later. The
// splash goes once the window has appeared.
#include "BaseDravisoneMainWindow.h"
#include "MainWindowLoop.h"

#include <QEventLoop>
#include <QSplashScreen>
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
};

QTEST_MAIN(tst_MainWindowLoop)
#include "tst_MainWindowLoop.moc"
