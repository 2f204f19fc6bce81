/*
 * Tests the geometry, item ownership and painting of NStackPanel, NScrollViewer and NRectangle.
 * Layout tests use labels of known size and compare positions; ownership tests add, remove and
 * delete labels, flushing deferred deletes to see which objects are really gone. Painting tests
 * render a rectangle to an image and judge pixels by how far they are covered. The viewer's tests
 * follow its placeholder, which shows while there are no items, and the style sheets it builds for
 * its scroll area.
 */
#include <QtTest>

#include "NRectangle.h"
#include "NScrollViewer.h"
#include "NStackPanel.h"
#include "WidgetTestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The fixed height makes positions in a vertical stack predictable. The label has no parent, so it
// belongs to the caller until a panel takes it.
QLabel *item(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFixedHeight(20);
    return label;
}

// Whether the pixel is painted in the fill colour, left as the background, or
// partly covered (antialiased edge).
enum class Cover { Fill, Empty, Partial };

// Judges by alpha alone: 0 is Empty, 255 is Fill and 1 to 254 is Partial. This works because the
// rectangles tested are opaque and rendered onto transparency.
Cover coverAt(const QImage &image, QPoint point)
{
    const QColor colour = kavtest::colourAt(image, point, true);
    if (colour.alpha() == 0)
        return Cover::Empty;
    return colour.alpha() == 255 ? Cover::Fill : Cover::Partial;
}

} // namespace

// Lets lists of Cover be stored as a column of test data.
Q_DECLARE_METATYPE(Cover)

class tst_Panels : public QObject
{
    Q_OBJECT
private slots:
    void stackPanelPacksAtTheStart_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("vertical") << Qt::Vertical;
        QTest::newRow("horizontal") << Qt::Horizontal;
    }
    void stackPanelPacksAtTheStart()
    {
        QFETCH(Qt::Orientation, orientation);
        NStackPanel panel(orientation);
        auto *a = item(QStringLiteral("a"));
        auto *b = item(QStringLiteral("b"));
        a->setFixedWidth(40);
        b->setFixedWidth(40);
        panel << a << b;
        // A null widget is ignored, so the count below stays at 2.
        panel.add(nullptr);
        panel.setSpacing(6);
        panel.resize(400, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QCOMPARE(panel.count(), 2);
        // Packed along the stacking direction; across it the layout centres.
        const auto along = [](QWidget *widget, Qt::Orientation direction) {
            return direction == Qt::Vertical ? widget->y() : widget->x();
        };
        QCOMPARE(panel.boxOrientation(), orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        QCOMPARE(along(a, orientation), 0);
        // The second item starts after the first one and the spacing: 20 + 6 = 26 when stacked by
        // height, 40 + 6 = 46 when stacked by width.
        QCOMPARE(along(b, orientation), 26 + (orientation == Qt::Vertical ? 0 : 20));

        // Turning it round turns both layouts.
        const Qt::Orientation turned = orientation == Qt::Vertical ? Qt::Horizontal : Qt::Vertical;
        panel.setOrientation(turned);
        // Recomputes the positions now; otherwise they would change when the event loop next
        // handles the layout request.
        panel.layout()->activate();
        QCOMPARE(along(a, turned), 0);
        QCOMPARE(along(b, turned), 26 + (turned == Qt::Vertical ? 0 : 20));

        panel.setPadding(5, 7, 0, 0);
        panel.layout()->activate();
        // The padding is 5 at the left and 7 at the top, so the side that counts depends on the
        // stacking direction.
        QCOMPARE(along(a, turned), turned == Qt::Vertical ? 7 : 5);
    }

    void stackPanelItems()
    {
        NStackPanel panel(Qt::Vertical);
        // Set while the panel is empty, this has no effect on items added later, as the zero
        // margins below show. The second call, made with the items in place, does reach them.
        panel.setItemPadding(4);
        auto *a = item(QStringLiteral("a"));
        auto *b = item(QStringLiteral("b"));
        panel << a << b;
        QCOMPARE(a->contentsMargins(), QMargins());

        QCOMPARE(panel.at(0), a);
        QCOMPARE(panel.at(1), b);
        // An index outside 0 to count - 1 gives null.
        QVERIFY(!panel.at(-1));
        QVERIFY(!panel.at(panel.count()));

        panel.setItemPadding(1, 2, 3, 4);
        QCOMPARE(b->contentsMargins(), QMargins(1, 2, 3, 4));

        // Removing a widget that is not in the panel, or null, changes nothing.
        QLabel stranger;
        panel.remove(&stranger);
        panel.remove(nullptr);
        QCOMPARE(panel.count(), 2);

        // Removing hands the widget back unparented, not deleted.
        panel.remove(a);
        QCOMPARE(panel.count(), 1);
        QCOMPARE(panel.at(0), b);
        QVERIFY(!a->parent());
        // Gives any deletion that remove() might have scheduled the chance to run; the delete that
        // follows would then be a second one.
        kavtest::flushDeferredDeletes();
        delete a;

        panel.setItemAlignmentByIndex(0, Qt::AlignRight);
        // An index past the end and a null widget are both ignored.
        panel.setItemAlignmentByIndex(5, Qt::AlignRight);
        panel.setItemAlignment(nullptr, Qt::AlignRight);
        // The panel's own layout holds an inner layout as its first entry, and the items sit in
        // that one.
        const QLayout *inner = panel.layout()->itemAt(0)->layout();
        QCOMPARE(inner->itemAt(0)->alignment(), Qt::AlignRight);

        QPointer<QLabel> guard = b;
        // Unlike remove(), clear() gives the items up for deletion. They are hidden and unparented
        // at once but destroyed with the deferred deletes, so b may still be read until the flush.
        panel.clear();
        QCOMPARE(panel.count(), 0);
        QVERIFY(b->isHidden());
        QVERIFY(!b->parent());
        kavtest::flushDeferredDeletes();
        QVERIFY(!guard);
    }

    // Cards deleted by whoever made them leave no dangling entry behind: the
    // panel counts what is left, its later calls touch only live items, and
    // the viewer's placeholder comes back with the last one gone.
    void itemsDeletedByTheirOwnerDropOut()
    {
        NStackPanel panel(Qt::Vertical);
        auto *a = item(QStringLiteral("a"));
        auto *b = item(QStringLiteral("b"));
        panel << a << b;
        delete a;
        // The count is right immediately after the delete, with no events processed in between.
        QCOMPARE(panel.count(), 1);
        QCOMPARE(panel.at(0), b);
        // Walks over the remaining items, so an entry left behind for the deleted label would be
        // touched here.
        panel.setItemPadding(2);
        QCOMPARE(b->contentsMargins(), QMargins(2, 2, 2, 2));

        // Handed back, then deleted by the caller: no longer the panel's affair.
        panel.remove(b);
        auto *c = item(QStringLiteral("c"));
        panel << c;
        delete b;
        QCOMPARE(panel.count(), 1);
        QCOMPARE(panel.at(0), c);
        panel.clear();
        kavtest::flushDeferredDeletes();
        QCOMPARE(panel.count(), 0);

        NScrollViewer viewer;
        QLabel *placeholder = viewer.setPlaceholderText(QStringLiteral("No devices found"));
        viewer.show();
        auto *card = item(QStringLiteral("card"));
        viewer.add(card);
        QVERIFY(!placeholder->isVisible());
        delete card;
        // Here too the viewer reacts during the delete itself: the count drops and the placeholder
        // returns without any event processing.
        QCOMPARE(viewer.count(), 0);
        QVERIFY(placeholder->isVisible());

        // Destroyed with its items still in it.
        auto *owner = new NScrollViewer;
        owner->add(item(QStringLiteral("x")));
        owner->add(item(QStringLiteral("y")));
        // There is nothing to compare here; the test is that tearing down a viewer that still
        // holds items ends without a crash.
        delete owner;
    }

    // A 40 x 30 black rectangle on transparency, read one pixel inside each
    // corner: the fill spans width - 1 by height - 1 pixels and, once
    // rounded, is shifted by half a pixel and antialiased, so the outermost
    // pixels are only partly covered even at square corners.
    void rectangleCorners_data()
    {
        QTest::addColumn<QList<int>>("radii"); // top-left, top-right, bottom-right, bottom-left
        QTest::addColumn<QList<Cover>>("corners"); // same order
        const Cover F = Cover::Fill, E = Cover::Empty;
        QTest::newRow("square") << QList<int>{0, 0, 0, 0} << QList<Cover>{F, F, F, F};
        // With the half pixel shift, the corner's arc is centred on (8.5, 8.5). The inner edge of
        // pixel (1, 1) is at (2, 2), about 9.2 away and so outside the radius of 8, which leaves
        // the pixel empty.
        QTest::newRow("uniform 8") << QList<int>{8, 8, 8, 8} << QList<Cover>{E, E, E, E};
        QTest::newRow("8 0 8 0") << QList<int>{8, 0, 8, 0} << QList<Cover>{E, F, E, F};
        QTest::newRow("0 8 0 8") << QList<int>{0, 8, 0, 8} << QList<Cover>{F, E, F, E};
        QTest::newRow("bottom-left only") << QList<int>{0, 0, 0, 10} << QList<Cover>{F, F, F, E};
    }
    void rectangleCorners()
    {
        QFETCH(QList<int>, radii);
        QFETCH(QList<Cover>, corners);
        QWidget host;
        auto *rect = new NRectangle(Qt::black, &host);
        rect->resize(40, 30);
        rect->setBorderRadius(radii[0], radii[1], radii[2], radii[3]);

        const QImage image = kavtest::render(rect);
        // Same order as the radii: clockwise from the top left. The far probes are 40 - 2 = 38 and
        // 30 - 2 = 28, one pixel inside the widget.
        const QList<QPoint> probes{QPoint(1, 1), QPoint(38, 1), QPoint(38, 28), QPoint(1, 28)};
        for (int corner = 0; corner < 4; ++corner)
            QCOMPARE(coverAt(image, probes[corner]), corners[corner]);
        QCOMPARE(coverAt(image, QPoint(20, 15)), Cover::Fill);
        const bool square = std::all_of(radii.cbegin(), radii.cend(), [](int radius) { return radius <= 0; });
        // The last column tells the two ways of drawing apart. A square fill covers columns 0 to
        // 38 and leaves column 39 empty, while a rounded one runs from 0.5 to 39.5 and covers half
        // of it.
        QCOMPARE(coverAt(image, QPoint(39, 15)), square ? Cover::Empty : Cover::Partial);
    }

    // Changing the radii at the same size redraws with the new corners (the
    // outline is not kept from the earlier paint).
    void rectangleRadiiChangeWithoutResize()
    {
        QWidget host;
        auto *rect = new NRectangle(Qt::black, &host);
        rect->resize(40, 30);
        rect->setBorderRadius(8, 0, 8, 0);
        QImage image = kavtest::render(rect);
        QCOMPARE(coverAt(image, QPoint(1, 1)), Cover::Empty);
        QCOMPARE(coverAt(image, QPoint(38, 1)), Cover::Fill);

        // Swaps round and square corners, so both corners checked above have to change.
        rect->setBorderRadius(0, 8, 0, 8);
        image = kavtest::render(rect);
        QCOMPARE(coverAt(image, QPoint(1, 1)), Cover::Fill);
        QCOMPARE(coverAt(image, QPoint(38, 1)), Cover::Empty);
        QCOMPARE(coverAt(image, QPoint(1, 28)), Cover::Empty);
    }

    // A negative radius is 0: a plain square, drawn without antialiasing.
    void negativeRadiusIsSquare()
    {
        QWidget host;
        auto *rect = new NRectangle(Qt::black, &host);
        rect->resize(20, 20);
        rect->setBorderRadius(-3);
        const QImage image = kavtest::render(rect);
        // Reads every pixel: the fill is exactly 19 by 19 in a widget of 20 by 20, with no partly
        // covered edge.
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x)
                QCOMPARE(coverAt(image, QPoint(x, y)), x < 19 && y < 19 ? Cover::Fill : Cover::Empty);
        }
        rect->setBorderRadius(-1, 4, -2, 0);
        // One positive radius is enough to switch the whole outline to the antialiased, shifted
        // drawing. The top left corner is still square, but the shift leaves just a quarter of
        // pixel (0, 0) covered.
        QCOMPARE(coverAt(kavtest::render(rect), QPoint(0, 0)), Cover::Partial);
    }

    void rectangleBorderAndChild()
    {
        QWidget host;
        auto *bordered = new NRectangle(QColor("#FFFFFF"), QColor("#FF0000"), 3, &host);
        QCOMPARE(bordered->borderWidth(), 3);
        bordered->resize(20, 20);
        const QImage image = kavtest::render(bordered);
        // A one-pixel outline whatever the width.
        QCOMPARE(kavtest::colourAt(image, QPoint(0, 10)), QColor("#FF0000"));
        QCOMPARE(kavtest::colourAt(image, QPoint(1, 10)), QColor("#FFFFFF"));
        QCOMPARE(kavtest::colourAt(image, QPoint(19, 10)), QColor("#FF0000"));

        NRectangle rect(Qt::white);

        NRectangle sized(Qt::white, 30, 0);
        // Equal minimum and maximum mean the width is fixed at 30, while a height of 0 leaves the
        // minimum height at 0.
        QCOMPARE(sized.minimumWidth(), 30);
        QCOMPARE(sized.maximumWidth(), 30);
        QCOMPARE(sized.minimumHeight(), 0);

        // The inner layout does not exist until the first addWidget() call.
        QVERIFY(!rect.innerLayout());
        QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
        rect.addWidget(first);
        QVERIFY(rect.innerLayout());
        QCOMPARE(rect.innerLayout()->contentsMargins(), QMargins());
        auto *second = new QLabel(QStringLiteral("second"));
        // The rectangle holds one widget at a time: adding a second one replaces the first, which
        // is destroyed with the deferred deletes. That is why the flush comes before the check on
        // the guard.
        rect.addWidget(second);
        kavtest::flushDeferredDeletes();
        QVERIFY(!first);
        QCOMPARE(rect.innerLayout()->count(), 1);
        QCOMPARE(rect.innerLayout()->itemAtPosition(0, 0)->widget(), second);
        // Adding null takes the current widget out and puts nothing in its place; the layout
        // itself stays.
        rect.addWidget(nullptr);
        QCOMPARE(rect.innerLayout()->count(), 0);
    }

    void placeholderFollowsTheItems()
    {
        NScrollViewer viewer;
        QLabel *placeholder = viewer.setPlaceholderText(QStringLiteral("No devices found"), Qt::AlignCenter,
                                                        Qt::AlignHCenter, QStringLiteral("subtext"), 6);
        viewer.show();
        QCOMPARE(placeholder->objectName(), QStringLiteral("subtext"));
        QVERIFY(placeholder->wordWrap());
        QCOMPARE(placeholder->contentsMargins(), QMargins(6, 6, 6, 6));
        QVERIFY(placeholder->isVisible());

        auto *first = item(QStringLiteral("first"));
        viewer.add(first);
        QVERIFY(!placeholder->isVisible());
        viewer.addWidget(item(QStringLiteral("second")));
        QCOMPARE(viewer.count(), 2);
        QCOMPARE(viewer.itemAt(0), first);

        // The old labels belong to the viewer and go with it, so first is given a new label below
        // before it is used again.
        viewer.clear();
        QVERIFY(placeholder->isVisible());
        QCOMPARE(viewer.count(), 0);

        viewer.add(first = item(QStringLiteral("again")));
        QVERIFY(!placeholder->isVisible());
        viewer.remove(first);
        QVERIFY(placeholder->isVisible());
        // remove() hands the label back without a parent, so the test has to delete it.
        delete first;

        // A new placeholder replaces (and deletes) the old one.
        QPointer<QLabel> old = placeholder;
        auto *replacement = new QLabel(QStringLiteral("Searching"));
        // The viewer has no items at this point, so the replacement is expected to be visible
        // straight away.
        viewer.setPlaceholderWidget(replacement, Qt::AlignTop);
        kavtest::flushDeferredDeletes();
        QVERIFY(!old);
        QVERIFY(replacement->isVisible());
        kavtest::flushDeferredDeletes();
    }

    void itemVisibility()
    {
        NScrollViewer viewer(Qt::Horizontal);
        viewer.add(item(QStringLiteral("a")));
        viewer.show();
        viewer.setItemVisible(0, false);
        // isHidden() reports the item's own hidden state, whereas isVisible() would also depend on
        // its parents being shown.
        QVERIFY(viewer.itemAt(0)->isHidden());
        viewer.setItemVisible(0, true);
        QVERIFY(!viewer.itemAt(0)->isHidden());
        // Indexes past the end or below zero are ignored.
        viewer.setItemVisible(3, false);
        viewer.setItemVisible(-1, false);
        QCOMPARE(viewer.getStackPanel()->boxOrientation(), QBoxLayout::LeftToRight);
        QVERIFY(viewer.getScrollArea()->widgetResizable());
    }

    // The sheets are compared character by character, trailing spaces included. Width 0 turns into
    // "border: 0" and drops the border colour, and a fully transparent colour is written as
    // "transparent". The flag for black content appends one more rule with the same selector,
    // which wins because it comes later.
    void backgroundSheets_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<bool>("black");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("white with grey border")
            << QColor(Qt::white) << 2 << false
            << "QScrollArea { background: #ffffff; border: 2px solid #a0a0a4; } "
               "QScrollArea > QWidget > QWidget { background: #ffffff; } ";
        QTest::newRow("transparent, black content")
            << QColor(Qt::transparent) << 0 << true
            << "QScrollArea { background: transparent; border: 0; } "
               "QScrollArea > QWidget > QWidget { background: transparent; } "
               "QScrollArea > QWidget > QWidget { background: #000}";
    }
    void backgroundSheets()
    {
        QFETCH(QColor, background);
        QFETCH(int, borderWidth);
        QFETCH(bool, black);
        NScrollViewer viewer;
        viewer.setBackgroundAndBorder(background, uchar(borderWidth), QColor(Qt::gray), black);
        QTEST(viewer.getScrollArea()->styleSheet(), "sheet");
        // The colour goes into the scroll area's palette as well as into the sheet.
        QCOMPARE(viewer.getScrollArea()->palette().color(QPalette::Window), background);
    }

    void backgroundShortcuts()
    {
        NScrollViewer viewer;
        // False leaves out the rule for black content, so this is the second sheet above without
        // its last rule.
        viewer.setTransparentBackground(false);
        QCOMPARE(viewer.getScrollArea()->styleSheet(),
                 QStringLiteral("QScrollArea { background: transparent; border: 0; } "
                                "QScrollArea > QWidget > QWidget { background: transparent; } "));
        viewer.setBackground(QColor("#123456"));
        // Compares just the start: an opaque colour is written as hex, and no border is drawn.
        QVERIFY(viewer.getScrollArea()->styleSheet().startsWith(
            QLatin1String("QScrollArea { background: #123456; border: 0; }")));
    }
};

QTEST_MAIN(tst_Panels)
#include "tst_Panels.moc"
