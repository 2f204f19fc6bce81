#include <QtTest>

#include "AppHelper.h"
#include "AsidePlacement.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

QList<QMessageBox *> shownBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

} // namespace

// The boxes the program shows unasked (AppHelper::warningAside): each stands
// by the main window, above it as long as it is open, and takes no keys; two
// open at once stand apart, both readable, inside the screen.
class tst_AsideBoxes : public QObject
{
    Q_OBJECT
private slots:
    void placesLeaveEveryBoxReadable_data()
    {
        QTest::addColumn<QList<QRect>>("taken");
        QTest::addColumn<QSize>("size");
        const QRect centred(QPoint(710, 455), QSize(500, 170));
        QTest::newRow("the first box") << QList<QRect>{} << QSize(500, 170);
        QTest::newRow("a second of the same size") << QList<QRect>{centred} << QSize(500, 170);
        QTest::newRow("a third") << QList<QRect>{centred, centred.translated(0, 234)} << QSize(500, 170);
        QTest::newRow("a taller one beside a box") << QList<QRect>{centred} << QSize(600, 400);
        QTest::newRow("beside a box at the screen's top")
            << QList<QRect>{QRect(QPoint(700, 40), QSize(520, 300))} << QSize(500, 170);
    }

    void placesLeaveEveryBoxReadable()
    {
        QFETCH(QList<QRect>, taken);
        QFETCH(QSize, size);
        const QRect screen(0, 0, 1920, 1050);
        const QPoint centre(960, 540);
        const QRect placed(AsidePlacement::place(size, centre, screen, taken), size);
        QVERIFY(screen.contains(placed));
        for (const QRect &other : std::as_const(taken))
            QVERIFY2(!other.intersects(placed),
                     qPrintable(QStringLiteral("%1,%2").arg(placed.x()).arg(placed.y())));
        if (taken.isEmpty())
            QVERIFY((placed.center() - centre).manhattanLength() <= 2);
        // Beside the box already there, not far off: its title still near
        // the middle of the screen.
        if (taken.size() == 1)
            QVERIFY(std::abs(placed.center().y() - centre.y()) < size.height() + taken.first().height());
    }

    void noRoomLeftCascades()
    {
        const QRect screen(0, 0, 800, 600);
        const QList<QRect> taken{QRect(100, 100, 600, 400)};
        const QRect placed(AsidePlacement::place(QSize(600, 400), QPoint(400, 300), screen, taken), QSize(600, 400));
        QVERIFY(screen.contains(placed));
        // The box under it keeps its title and left edge in view.
        QVERIFY(placed.top() > taken.first().top() && placed.left() > taken.first().left());
    }

    // Shown by the main window: transient for it, so the window manager
    // keeps each above it until it is closed; not modal and not activated,
    // so the keys stay with the window; two of them apart from each other.
    void boxesStandByTheMainWindow()
    {
        QMainWindow window;
        window.resize(1000, 560);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        AppHelper::warningAside(QStringLiteral("These records could not be repaired and may not open:\n\n"
                                               "/records/broken.edf: the header is not that of an EDF file"));
        AppHelper::warningAside(QStringLiteral("These records are not listed: their file names are not valid "
                                               "UTF-8.\n/records/r\\377\\376.edf"));
        QCoreApplication::processEvents();
        const QList<QMessageBox *> boxes = shownBoxes();
        QCOMPARE(boxes.size(), 2);
        const QRect screen = window.screen()->availableGeometry();
        for (QMessageBox *box : boxes) {
            QCOMPARE(box->parentWidget(), &window);
            QVERIFY(box->windowHandle());
            QCOMPARE(box->windowHandle()->transientParent(), window.windowHandle());
            QCOMPARE(box->windowModality(), Qt::NonModal);
            QVERIFY(box->testAttribute(Qt::WA_ShowWithoutActivating));
            QVERIFY2(screen.contains(box->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                       .arg(box->x())
                                                                       .arg(box->y())
                                                                       .arg(box->width())
                                                                       .arg(box->height())));
        }
        QVERIFY(!AsidePlacement::frameOf(boxes.at(0)).intersects(AsidePlacement::frameOf(boxes.at(1))));
        // Whether the window manager gives it the keys is for the window
        // system (the offscreen platform activates every window shown): the
        // box asks not to be activated.

        // Closed, a box goes; the other stays where it was.
        const QRect kept = boxes.at(1)->geometry();
        QPointer<QMessageBox> closed = boxes.at(0);
        closed->close();
        QTRY_VERIFY(closed.isNull());
        QCOMPARE(boxes.at(1)->geometry(), kept);
        // The next one takes the room the closed one left.
        AppHelper::warningAside(QStringLiteral("The changes to this record are not saved."));
        QCoreApplication::processEvents();
        const QList<QMessageBox *> now = shownBoxes();
        QCOMPARE(now.size(), 2);
        QVERIFY(!AsidePlacement::frameOf(now.at(0)).intersects(AsidePlacement::frameOf(now.at(1))));
    }

    // Without a main window on the screen (a box of a start that stopped
    // before it) the box stands by itself, still shown.
    void withoutAMainWindowABoxStandsAlone()
    {
        AppHelper::warningAside(QStringLiteral("alone"));
        QCoreApplication::processEvents();
        const QList<QMessageBox *> boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!boxes.first()->parentWidget());
        delete boxes.first();
    }
};

QTEST_MAIN(tst_AsideBoxes)
#include "tst_AsideBoxes.moc"
