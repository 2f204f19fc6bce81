/*
 * Checks where a square-cell grid layout puts its widgets and how it stores, measures and hands
 * back its items. Most of the layouts are driven directly: none is installed on the host widget,
 * so geometry changes only when a test calls setGeometry(). The labels are children of the host,
 * which deletes them, and the layout is declared after the host so that it goes first.
 */
#include <QtTest>

#include "SquareLayout.h"

#include <QLabel>
#include <QVBoxLayout>

class tst_SquareLayout : public QObject
{
    Q_OBJECT
private slots:
    // The side is the smaller of width / 3 and height / 2 inside the margins, and the block is
    // centred. "wide": min(100, 50) = 50, so x = (300 - 150) / 2 = 75. With margins of 10, 280 x
    // 80 gives side 40 and x = 10 + (280 - 120) / 2 = 90.
    void placement_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<int>("side");
        QTest::addColumn<QPoint>("firstAt");
        QTest::newRow("wide") << QRect(0, 0, 300, 100) << QMargins() << 50 << QPoint(75, 0);
        QTest::newRow("tall") << QRect(0, 0, 90, 400) << QMargins() << 30 << QPoint(0, 170);
        QTest::newRow("margins shrink the side") << QRect(0, 0, 300, 100) << QMargins(10, 10, 10, 10) << 40
                                                 << QPoint(90, 10);
        QTest::newRow("away from the origin") << QRect(20, 30, 300, 100) << QMargins() << 50 << QPoint(95, 30);
    }
    void placement()
    {
        QFETCH(QRect, area);
        QFETCH(QMargins, margins);
        QFETCH(int, side);
        QFETCH(QPoint, firstAt);
        QWidget host;
        SquareLayout layout(3, 2);
        layout.setContentsMargins(margins);
        QList<QWidget *> cells;
        for (int index = 0; index < 7; ++index) {
            auto *cell = new QLabel(QString::number(index), &host);
            // A start rectangle no grid cell has, so an untouched label can be told from a placed
            // one.
            cell->setGeometry(0, 0, 1, 1);
            cells << cell;
            layout.addWidget(cell);
        }
        host.show();
        layout.setGeometry(area);

        for (int index = 0; index < 6; ++index) {
            // Cells fill row by row: index 4 is column 1, row 1.
            const QPoint expected = firstAt + QPoint(index % 3, index / 3) * side;
            QCOMPARE(cells[index]->geometry(), QRect(expected, QSize(side, side)));
        }
        // The seventh is kept but not placed.
        QCOMPARE(layout.count(), 7);
        QCOMPARE(cells[6]->geometry(), QRect(0, 0, 1, 1));
    }

    void items()
    {
        SquareLayout layout(2, 2);
        QCOMPARE(layout.expandingDirections(), Qt::Horizontal);
        QVERIFY(!layout.hasHeightForWidth());
        QVERIFY(!layout.itemAt(0));
        QVERIFY(!layout.takeAt(-1));

        auto *small = new QSpacerItem(10, 30, QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *wide = new QSpacerItem(40, 5, QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout.addItem(small);
        layout.addItem(wide);
        layout.setContentsMargins(1, 2, 3, 4);
        // The widest and the tallest item count separately, here from different items, plus
        // margins 1 + 3 and 2 + 4.
        QCOMPARE(layout.minimumSize(), QSize(40 + 4, 30 + 6));
        QCOMPARE(layout.sizeHint(), layout.minimumSize());

        QCOMPARE(layout.itemAt(1), wide);
        QVERIFY(!layout.itemAt(2));
        QCOMPARE(layout.takeAt(0), small);
        // takeAt() gives up ownership, so the caller deletes the item.
        delete small;
        QCOMPARE(layout.count(), 1);
        QVERIFY(!layout.takeAt(1));
    }

    void emptyGridPlacesNothing()
    {
        QWidget host;
        SquareLayout layout(0, 2);
        auto *cell = new QLabel(&host);
        cell->setGeometry(1, 2, 3, 4);
        layout.addWidget(cell);
        host.show();
        // With zero columns there is no width to divide, and the label must keep its rectangle.
        layout.setGeometry(QRect(0, 0, 100, 100));
        QCOMPARE(cell->geometry(), QRect(1, 2, 3, 4));
    }
};

QTEST_MAIN(tst_SquareLayout)
#include "tst_SquareLayout.moc"
