// The program's loop ends when its main window closes, at whatever moment
// of the start: before the loop runs, as it starts while the splash is still
// up, while a window of the start runs a loop of its own, or later, also
// while a box the program showed unasked is up. The splash goes once the
// window has appeared.
#include "AnalysedRecord.h"
#include "BaseDravisoneMainWindow.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "Experiment.h"
#include "GeneratorModelFixture.h"
#include "MainWindowLoop.h"
#include "PageKavrolinthViewRecord.h"
#include "TestSupport.h"
#include "UncleanExitCheck.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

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

    void oneCloseEndsItWhileABoxItShowedUnaskedIsUp_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("records the start could not repair") << "unrepaired";
        QTest::newRow("records whose names are not valid UTF-8, at start") << "names";
        QTest::newRow("an analysis that cannot be saved, as the user works") << "save";
    }

    // What the program tells unasked (at start, or as a write fails while
    // the user goes on) comes in a box that holds nothing: the user's one
    // close of the main window ends the program while it is up, and the box
    // goes with it.
    void oneCloseEndsItWhileABoxItShowedUnaskedIsUp()
    {
        QFETCH(QString, box);
        kavtest::GeneratorModelFixture fixture;
        QVERIFY(fixture.isValid());
        const QString records = QDir(fixture.dataFolder()).filePath(QStringLiteral("Records"));
        QVERIFY(QDir().mkpath(records));
        // Removed by its bytes at the end: QTemporaryDir cannot name it.
        const QByteArray undecodable = QFile::encodeName(records) + QByteArrayLiteral("/\xFF\xFE.edf");
        const auto removeIt = qScopeGuard([&] { ::unlink(undecodable.constData()); });
        std::unique_ptr<UncleanExitCheck> check;
        if (box == QLatin1String("names")) {
            const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        } else if (box == QLatin1String("unrepaired")) {
            QVERIFY(kavtest::writeFileContent(records + QStringLiteral("/broken.edf"),
                                              QByteArray("0       ") + QByteArray(300, 'x')));
            // Left by a run killed while it recorded that file.
            QVERIFY(kavtest::writeFileContent(UncleanExitCheck::markerPath(fixture.dataFolder()),
                                              UncleanExitCheck::markerContent(1, {records + "/broken.edf"})));
            check = std::make_unique<UncleanExitCheck>(fixture.dataFolder());
        }
        DravisoneMainWindow window(fixture.makeModel().release(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MainWindowLoop loop(&window);
        if (check)
            QCOMPARE(check->repairRecords(window.model()->recordsFolder()).size(), 1);
        if (box == QLatin1String("save")) {
            const QString record = window.model()->recordsFolder() + QStringLiteral("unsaved.edf");
            kavtest::AnalysedRecord analysed;
            analysed.peaks = kavtest::peaksOf(20, {800});
            analysed.seconds = 20;
            QVERIFY(kavtest::writeAnalysedRecord(record, analysed));
            PageKavrolinthViewRecord *page = window.recordsPage();
            page->openFile(record);
            QTRY_VERIFY(page->experiment() && page->experiment()->isReady());
            // The write of an edit fails, as a full disk fails it.
            emit page->experiment()->saveFailed(record + QStringLiteral(".settings"),
                                                QStringLiteral("No space left on device"));
        }

        QPointer<QMessageBox> shown;
        int lostCloses = 0;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            if (!shown && !(shown = visibleBox()))
                return;
            if (closeAsTheUser(window))
                return;
            // Closes that never arrive: the box is answered, and the window
            // closed from here, so the test ends.
            if (++lostCloses == 5) {
                shown->accept();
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
        QVERIFY(shown.isNull());
    }
};

QTEST_MAIN(tst_MainWindowLoop)
#include "tst_MainWindowLoop.moc"
