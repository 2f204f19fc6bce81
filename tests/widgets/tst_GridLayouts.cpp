/*
 * Checks where two grid layouts put their items, and how both behave as plain QLayout containers.
 * A placement test fills the layout with labels, calls setGeometry directly instead of installing
 * the layout on the host, and compares the labels with rectangles worked out from the cell size in
 * the data row. A cell includes the spacing around its item, so the item is smaller than its cell
 * by twice the spacing. FixedGridLayout is told its number of lines, while UniformGridLayout has
 * to arrive at a column count itself.
 */
#include <QtTest>

#include "FixedGridLayout.h"
#include "UniformGridLayout.h"

#include <QLabel>
#include <QSpacerItem>

#include <memory>

namespace {

// Child widgets of a host, put into the layout in order; the host is shown so
// that the layout can place them.
QList<QWidget *> fill(QWidget &host, QLayout &layout, int n)
{
    QList<QWidget *> cells;
    for (int index = 0; index < n; ++index) {
        // The host owns the labels as their parent, so neither the tests nor the layouts delete
        // them.
        auto *cell = new QLabel(QString::number(index), &host);
        cells << cell;
        layout.addWidget(cell);
    }
    // Showing comes last: children made before the show become visible with their parent, while a
    // child added to a visible parent stays hidden until it is shown itself.
    host.show();
    return cells;
}

} // namespace

class tst_GridLayouts : public QObject
{
    Q_OBJECT
private slots:
    void fixedPlacement_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("items");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<QSize>("minItem");
        QTest::addColumn<QSize>("cell");
        // Item index, then its column and row.
        QTest::addColumn<QList<QPoint>>("columnRowOf");

        // Seven items in 3 columns need 3 rows, so 300 x 300 divides into cells of 100 x 100.
        QTest::newRow("vertical fills rows left to right")
            << Qt::Vertical << 3 << 7 << QRect(0, 0, 300, 300) << 0 << QSize(10, 10) << QSize(100, 100)
            << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}};
        // Horizontal turns the line count into a number of rows: 5 items in 2 rows need 3 columns.
        QTest::newRow("horizontal fills columns top to bottom")
            << Qt::Horizontal << 2 << 5 << QRect(0, 0, 300, 200) << 0 << QSize(10, 10) << QSize(100, 100)
            << QList<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
        // Integer division gives 101 / 2 = 50 and 51 / 2 = 25; the odd pixel stays unused at the
        // right and bottom.
        QTest::newRow("remainder dropped, away from the origin")
            << Qt::Vertical << 2 << 3 << QRect(10, 20, 101, 51) << 0 << QSize(1, 1) << QSize(50, 25)
            << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}};
        // A cell must hold the minimum item plus spacing on both sides: 120 + 2 * 5 = 130, more
        // than the 100 of an even split, so three columns take 390 pixels of the 300.
        QTest::newRow("minimum cell reaches past the area")
            << Qt::Vertical << 3 << 3 << QRect(0, 0, 300, 300) << 5 << QSize(120, 10) << QSize(130, 300)
            << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
        QTest::newRow("line count below 1 counts as 1")
            << Qt::Vertical << 0 << 2 << QRect(0, 0, 100, 100) << 0 << QSize(1, 1) << QSize(100, 50)
            << QList<QPoint>{{0, 0}, {0, 1}};
    }
    void fixedPlacement()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, lineCount);
        QFETCH(int, items);
        QFETCH(QRect, area);
        QFETCH(int, spacing);
        QFETCH(QSize, minItem);
        QFETCH(QSize, cell);
        QFETCH(QList<QPoint>, columnRowOf);

        QWidget host;
        // Declared after the host, so the layout is destroyed first, while the labels it refers to
        // still exist.
        FixedGridLayout layout(orientation, lineCount, minItem);
        layout.setContentsMargins(0, 0, 0, 0);
        layout.setSpacing(spacing);
        const QList<QWidget *> cells = fill(host, layout, items);
        layout.setGeometry(area);

        for (int index = 0; index < items; ++index) {
            QCOMPARE(cells[index]->minimumSize(), minItem);
            const QPoint at = columnRowOf[index];
            // In the minimum-cell row, item 2 starts at x = 0 + 5 + 2 * 130 = 265 and is 130 - 10
            // = 120 wide.
            const QRect expected(area.left() + spacing + at.x() * cell.width(),
                                 area.top() + spacing + at.y() * cell.height(), cell.width() - 2 * spacing,
                                 cell.height() - 2 * spacing);
            QCOMPARE(cells[index]->geometry(), expected);
        }
    }

    void fixedMarginsShrinkTheArea()
    {
        QWidget host;
        FixedGridLayout layout(Qt::Vertical, 2, QSize(1, 1));
        layout.setContentsMargins(10, 20, 30, 40);
        layout.setSpacing(0);
        const QList<QWidget *> cells = fill(host, layout, 4);
        // Margins leave 240 - 10 - 30 = 200 by 260 - 20 - 40 = 200, hence cells of 100 x 100. Item
        // 3 sits in column 1, row 1, at 10 + 100 and 20 + 100.
        layout.setGeometry(QRect(0, 0, 240, 260));
        QCOMPARE(cells[0]->geometry(), QRect(10, 20, 100, 100));
        QCOMPARE(cells[3]->geometry(), QRect(110, 120, 100, 100));
    }

    void uniformPlacement_data()
    {
        QTest::addColumn<QSize>("itemSize");
        QTest::addColumn<Qt::AspectRatioMode>("mode");
        QTest::addColumn<int>("items");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSize>("cell");

        // Three columns would give two rows of 50 x 50.
        QTest::newRow("one row of four") << QSize(100, 100) << Qt::KeepAspectRatio << 4 << QRect(0, 0, 400, 100) << 0
                                         << 4 << QSize(100, 100);
        // One column would limit a square cell to 50 (200 / 4 rows) and three columns to 66, so
        // two columns with 100 win.
        QTest::newRow("square area, two by two")
            << QSize(10, 10) << Qt::KeepAspectRatio << 4 << QRect(0, 0, 200, 200) << 0 << 2 << QSize(100, 100);
        QTest::newRow("wide items stack") << QSize(40, 10) << Qt::KeepAspectRatio << 3 << QRect(0, 0, 400, 300) << 0
                                          << 1 << QSize(400, 100);
        // One column offers 100 x 50 per item and two offer 50 x 100; a square of 50 fits either
        // way. The cell is the fitted square, not the whole share.
        QTest::newRow("tie keeps fewer columns")
            << QSize(10, 10) << Qt::KeepAspectRatio << 2 << QRect(0, 0, 100, 100) << 0 << 1 << QSize(50, 50);
        QTest::newRow("spacing inside the cells")
            << QSize(10, 10) << Qt::KeepAspectRatio << 4 << QRect(0, 0, 400, 100) << 5 << 4 << QSize(100, 100);
        QTest::newRow("ignoring the ratio fills the area")
            << QSize(100, 100) << Qt::IgnoreAspectRatio << 4 << QRect(0, 0, 400, 150) << 0 << 4 << QSize(100, 150);
        // Squares of 100 fit with 2 columns and with 3, and the expected result is the smaller
        // count. The cell then takes its full share, 300 / 2 by 200 / 2.
        QTest::newRow("ignoring the ratio, rows share the height")
            << QSize(10, 10) << Qt::IgnoreAspectRatio << 3 << QRect(0, 0, 300, 200) << 0 << 2 << QSize(150, 100);
    }
    void uniformPlacement()
    {
        QFETCH(QSize, itemSize);
        QFETCH(Qt::AspectRatioMode, mode);
        QFETCH(int, items);
        QFETCH(QRect, area);
        QFETCH(int, spacing);
        QFETCH(int, columns);
        QFETCH(QSize, cell);

        QWidget host;
        UniformGridLayout layout(itemSize, mode);
        layout.setContentsMargins(0, 0, 0, 0);
        layout.setSpacing(spacing);
        const QList<QWidget *> cells = fill(host, layout, items);
        layout.setGeometry(area);

        for (int index = 0; index < items; ++index) {
            QCOMPARE(cells[index]->minimumSize(), itemSize);
            // Items run row by row here: with 2 columns, index 3 lands in column 1, row 1.
            const QRect expected(area.left() + spacing + (index % columns) * cell.width(),
                                 area.top() + spacing + (index / columns) * cell.height(),
                                 cell.width() - 2 * spacing, cell.height() - 2 * spacing);
            QCOMPARE(cells[index]->geometry(), expected);
        }
    }

    void emptyLayoutsPlaceNothing()
    {
        FixedGridLayout fixed(Qt::Vertical, 3, QSize(10, 10));
        // Without items there are no rows or columns to divide the area by, so the call itself
        // must get through before the counts are compared.
        fixed.setGeometry(QRect(0, 0, 100, 100));
        UniformGridLayout uniform(QSize(10, 10), Qt::KeepAspectRatio);
        uniform.setGeometry(QRect(0, 0, 100, 100));
        QCOMPARE(fixed.count(), 0);
        QCOMPARE(uniform.count(), 0);
    }

    // The item list is shared by both layouts; each is run through it.
    void items_data()
    {
        QTest::addColumn<bool>("uniform");
        QTest::newRow("fixed") << false;
        QTest::newRow("uniform") << true;
    }
    void items()
    {
        QFETCH(bool, uniform);
        std::unique_ptr<QLayout> layout;
        if (uniform)
            layout = std::make_unique<UniformGridLayout>(QSize(1, 1), Qt::KeepAspectRatio);
        else
            layout = std::make_unique<FixedGridLayout>(Qt::Vertical, 2, QSize(1, 1));

        // An empty layout reports an invalid size, not 0 x 0. This has to be read before the
        // spacers go in.
        QCOMPARE(layout->minimumSize(), QSize(-1, -1));
        auto *wide = new QSpacerItem(50, 20, QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *tall = new QSpacerItem(30, 40, QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addItem(wide);
        layout->addItem(tall);
        layout->setContentsMargins(5, 5, 5, 5);
        // Widest and tallest are taken separately, not summed: 50 from one spacer and 40 from the
        // other, plus 5 on each side, make 60 x 50.
        QCOMPARE(layout->minimumSize(), QSize(60, 50));
        QCOMPARE(layout->sizeHint(), QSize(60, 50));

        QCOMPARE(layout->count(), 2);
        QCOMPARE(layout->itemAt(1), tall);
        // Generic QLayout code walks the items until itemAt returns null, so an index out of range
        // must give null and leave the list as it was.
        QVERIFY(!layout->itemAt(2));
        QVERIFY(!layout->itemAt(-1));
        QVERIFY(!layout->takeAt(2));
        QVERIFY(!layout->takeAt(-1));
        QCOMPARE(layout->count(), 2);
        // Taking an item hands it to the caller, hence the delete below, and moves the later items
        // down by one.
        QCOMPARE(layout->takeAt(0), wide);
        delete wide;
        QCOMPARE(layout->count(), 1);
        QCOMPARE(layout->itemAt(0), tall);
        // The remaining item goes with the layout (the sanitizer build
        // reports it otherwise).
    }
};

QTEST_MAIN(tst_GridLayouts)
#include "tst_GridLayouts.moc"
