/*
 * Tests the UIHelper functions that build labels, buttons and icons, tear down or replace layouts
 * and draw SVG files, by calling them and examining the objects they return or change. Objects
 * returned without a parent are held in a unique_ptr, while widgets put into a layout belong to
 * the surrounding window. Where the time of deletion matters it is checked in two stages: right
 * after the call the widgets must still be alive, and after flushDeferredDeletes() they must be
 * gone. Icons are compared as rendered pixels, and init() selects the light theme before each test
 * because the tests share one StyleHelper.
 */
#include <QtTest>

#include "IconWidget.h"
#include "MediaHelper.h"
#include "NPushButton.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "UIHelper.h"
#include "WidgetTestSupport.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A spacer that counts its destructions, to see that each layout item goes
// exactly once.
class CountedSpacer : public QSpacerItem
{
public:
    // The counter belongs to the test and is only borrowed, so it has to outlive the spacer. A
    // QSpacerItem is no QObject, so a QPointer could not watch it.
    explicit CountedSpacer(int *deaths)
        : QSpacerItem(1, 1)
        , deaths(deaths)
    {
    }
    ~CountedSpacer() override { ++*deaths; }

private:
    int *deaths;
};

// Takes the URLs the kit asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by name, so it has to stay a slot called open that takes one
    // URL.
    void open(const QUrl &url) { urls << url; }
};

// How many pixels inside rect (in widget coordinates of the grabbed widget)
// are within a few steps of the colour on every channel.
int pixelsNear(const QImage &image, const QRect &rect, const QColor &colour)
{
    int found = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence <=. A rectangle
    // at 0 with height 24 gives y from 0 to 23.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // With #C44 as the colour, which is (204, 68, 68), a pixel of (210, 62, 68) counts and
            // one of (211, 68, 68) does not.
            const QColor pixel = kavtest::colourAt(image, QPoint(x, y));
            if (qAbs(pixel.red() - colour.red()) <= 6 && qAbs(pixel.green() - colour.green()) <= 6
                && qAbs(pixel.blue() - colour.blue()) <= 6)
                ++found;
        }
    }
    return found;
}

// Two icons built separately have different cache keys even if they look the same, so both are
// drawn at one size and their pixels compared.
bool sameImage(const QIcon &a, const QIcon &b, QSize size)
{
    return a.pixmap(size).toImage() == b.pixmap(size).toImage();
}

const QString inkIcon = QStringLiteral(":/icons/close.svg");

} // namespace

class tst_UIHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        QVERIFY(dir.isValid());
    }

    // Runs before each test and data row. It only selects a theme; the test that changes
    // --n-accent puts it back itself.
    void init()
    {
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    }

    // The kit's buttons and the icon widget as a panel would show them,
    // grabbed in both themes to kit-<theme>.png beside the test executable.
    // The theme-pair icon is drawn in the theme's ink, the accent icon in the
    // accent whatever the theme, and the disabled search indicator at half
    // strength over the window background.
    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light") << "light" << QColor("#FFF") << QColor("#303030");
        QTest::newRow("dark") << "dark" << QColor("#222") << QColor("#FFF");
    }
    void look()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, background);
        QFETCH(QColor, ink);
        const QColor accent("#C44");

        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        auto *row = new QHBoxLayout(&window);
        // The widgets are made while the light theme from init() is in force, so the dark row also
        // tests that their icons follow a live switch.
        NPushButton *pair = UIHelper::imageButton(QStringLiteral(":/icons/folder.svg"), QStringLiteral("Open"),
                                                  QSize(24, 24), QSize(36, 36));
        NPushButton *accented = UIHelper::btn(QStringLiteral(":/icons/delete.svg"), QString(), QString(),
                                              QSize(24, 24), QString(), QString(), QStringLiteral("--n-accent"));
        accented->setFixedSize(36, 36);
        auto *indicator = new IconWidget(QStringLiteral(":/Images/search.svg"), QStringLiteral("#000000"),
                                         QSize(32, 32), QStringLiteral("#4AE"));
        indicator->animate(false);
        indicator->setEnabled(false);
        row->addWidget(pair);
        row->addWidget(accented);
        row->addWidget(indicator);
        row->addWidget(UIHelper::simpleBtn(QStringLiteral("Search"), QString(), QStringLiteral("positive")));

        StyleHelper::Instance()->selectTheme(theme);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage();
        const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/kit-%1.png").arg(theme);
        QVERIFY2(image.save(file), qPrintable(file));

        // A child's position counts from its parent, so it is mapped to the window, whose grab is
        // the image searched.
        const auto area = [&](QWidget *widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
        QCOMPARE(kavtest::colourAt(image, QPoint(1, 1)), background);
        // The two icons are checked both ways: at least 10 pixels of the right colour and none of
        // the other's, so an icon drawn in the wrong colour cannot pass.
        QVERIFY(pixelsNear(image, area(pair), ink) >= 10);
        QCOMPARE(pixelsNear(image, area(pair), accent), 0);
        QVERIFY(pixelsNear(image, area(accented), accent) >= 10);
        QCOMPARE(pixelsNear(image, area(accented), ink), 0);
        // Black strokes at half opacity: halfway between black and the
        // window background, never black itself.
        const QColor half((background.red()) / 2, (background.green()) / 2, (background.blue()) / 2);
        // In the light theme half is 255 / 2 = 127 per channel, in the dark one 34 / 2 = 17. Even
        // 17 is further from black than the 6 steps pixelsNear allows, so the check for no black
        // pixels can hold in both.
        QVERIFY(pixelsNear(image, area(indicator), half) >= 10);
        QCOMPARE(pixelsNear(image, area(indicator), Qt::black), 0);
    }

    void labelSheet_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("sheet");
        // A size of 0 or less leaves font-size out of the sheet, and an empty family or a false
        // bold leaves out its part too. #C30 comes back in the long form #cc3300.
        QTest::newRow("colour only") << 0 << false << QString() << "QLabel { color: #cc3300; }";
        QTest::newRow("negative size") << -2 << false << QString() << "QLabel { color: #cc3300; }";
        QTest::newRow("everything") << 14 << true << "Roboto Condensed"
                                    << "QLabel { font-size: 14px; color: #cc3300; font-weight: bold; "
                                       "font-family: Roboto Condensed; }";
        QTest::newRow("family, not bold") << 0 << false << "Serif" << "QLabel { color: #cc3300; font-family: Serif; }";
    }
    void labelSheet()
    {
        QFETCH(int, size);
        QFETCH(bool, bold);
        QFETCH(QString, family);
        QFETCH(QString, sheet);
        std::unique_ptr<QLabel> label(UIHelper::GenerateLabel(QStringLiteral("72 bpm"), size, QColor("#C30"), bold, family));
        QCOMPARE(label->styleSheet(), sheet);
        QCOMPARE(label->text(), QStringLiteral("72 bpm"));
        QVERIFY(!label->parent());
        // GenerateBoldLabel has no bold argument; for the rows that are bold it must give the same
        // sheet as GenerateLabel.
        if (bold) {
            std::unique_ptr<QLabel> boldLabel(UIHelper::GenerateBoldLabel(QStringLiteral("72 bpm"), size, QColor("#C30"), family));
            QCOMPARE(boldLabel->styleSheet(), sheet);
        }
    }

    void backgroundAndBorders()
    {
        QWidget widget;
        UIHelper::ChangeBackground(&widget, QColor("#123456"));
        QVERIFY(widget.autoFillBackground());
        // A colour set for the active group alone would vanish when the window loses focus or the
        // widget is disabled, so the three groups are checked.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(widget.palette().color(group, QPalette::Window), QColor("#123456"));

        QFrame frame;
        UIHelper::ChangeBorders(&frame, 3, QColor("#C30"));
        QCOMPARE(frame.frameShape(), QFrame::Box);
        QCOMPARE(frame.frameShadow(), QFrame::Plain);
        QCOMPARE(frame.lineWidth(), 3);
        // A plain QFrame draws its box in the WindowText colour, so this role carries the border's
        // colour.
        QCOMPARE(frame.palette().color(QPalette::Disabled, QPalette::WindowText), QColor("#C30"));

        UIHelper::ChangeBackground(nullptr, Qt::red);
        UIHelper::ChangeBorders(nullptr, 1, Qt::red);
    }

    // One widget, a spacer and a nested layout with two widgets and a spacer:
    // every widget, the nested layout and every item go exactly once.
    void clearLayoutDeletesEachOnce_data()
    {
        QTest::addColumn<bool>("deleteLayout");
        QTest::newRow("keep the layout") << false;
        QTest::newRow("delete the layout") << true;
    }
    void clearLayoutDeletesEachOnce()
    {
        QFETCH(bool, deleteLayout);
        QWidget container;
        auto *outer = new QVBoxLayout(&container);
        // Two spacers are added below, one in the outer layout and one in the nested, so exactly 2
        // deaths are right: 1 would be a leak and 3 a double delete.
        int spacerDeaths = 0;
        QPointer<QLabel> single = new QLabel(QStringLiteral("single"));
        outer->addWidget(single);
        outer->addItem(new CountedSpacer(&spacerDeaths));
        auto *nestedLayout = new QHBoxLayout;
        QPointer<QHBoxLayout> nested = nestedLayout;
        QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
        QPointer<QLabel> second = new QLabel(QStringLiteral("second"));
        nestedLayout->addWidget(first);
        nestedLayout->addItem(new CountedSpacer(&spacerDeaths));
        nestedLayout->addWidget(second);
        outer->addLayout(nestedLayout);
        // A guard goes to null when its object dies. The plain outer pointer may be used after the
        // call only if the layout was kept.
        QPointer<QVBoxLayout> outerGuard = outer;
        container.show();

        UIHelper::ClearLayout(outer, deleteLayout);

        // Layouts and spacers go during the call itself, unlike the widgets.
        QCOMPARE(spacerDeaths, 2);
        QVERIFY(!nested);
        QCOMPARE(outerGuard.isNull(), deleteLayout);
        if (!deleteLayout)
            QCOMPARE(outer->count(), 0);
        // The widgets are out of sight at once and gone once the event loop
        // has been back.
        QVERIFY(single && first && second);
        QVERIFY(single->isHidden() && first->isHidden() && second->isHidden());
        kavtest::flushDeferredDeletes();
        QVERIFY(!single && !first && !second);
        QCOMPARE(container.findChildren<QLabel *>().size(), 0);
    }

    void nullsAreIgnored()
    {
        UIHelper::ClearLayout(nullptr, true);
        // The casts choose the overload; a bare nullptr would fit both and not compile.
        UIHelper::Delete(static_cast<QLayoutItem *>(nullptr));
        UIHelper::Delete(static_cast<QWidget *>(nullptr));
        UIHelper::InsertToWidget(nullptr, nullptr);
        UIHelper::SetGridMargins(nullptr, 1);
    }

    void deleteWidgetTakesItsLayout()
    {
        auto *widget = new QWidget;
        auto *layout = new QVBoxLayout(widget);
        QPointer<QLayout> layoutGuard = layout;
        QPointer<QLabel> inner = new QLabel;
        layout->addWidget(inner);
        QPointer<QWidget> guard = widget;
        // The layout goes at once, so it can be checked before the flush; the widget and the label
        // inside it are checked after it.
        UIHelper::Delete(widget);
        QVERIFY(!layoutGuard);
        kavtest::flushDeferredDeletes();
        QVERIFY(!guard);
        QVERIFY(!inner);
    }

    // A button that tears down the layout it sits in from its own clicked():
    // the button's press handling goes on after the call, on a live object.
    void clearingFromASignalOfAnItem_data()
    {
        // Each number selects the branch of the switch in the click handler; the row's name says
        // which helper that is.
        QTest::addColumn<int>("operation");
        QTest::newRow("ClearLayout") << 0;
        QTest::newRow("Delete(item)") << 1;
        QTest::newRow("Delete(widget)") << 2;
        QTest::newRow("InsertToWidget") << 3;
    }
    void clearingFromASignalOfAnItem()
    {
        QFETCH(int, operation);
        QWidget container;
        auto *panel = new QWidget;
        auto *layout = new QVBoxLayout(panel);
        auto *outer = new QVBoxLayout(&container);
        outer->addWidget(panel);
        QPointer<QPushButton> button = new QPushButton(QStringLiteral("Rebuild"));
        layout->addWidget(button);
        // Only InsertToWidget takes this label over. In the other rows it gets no parent, so the
        // end of the test deletes it.
        QPointer<QLabel> replacement = new QLabel(QStringLiteral("new"));
        int clicks = 0;
        connect(button, &QPushButton::clicked, &container, [&] {
            ++clicks;
            switch (operation) {
            case 0: UIHelper::ClearLayout(layout, true); break;
            // takeAt(0) removes the item from the layout, which then no longer owns it and leaves
            // its deletion to the helper.
            case 1: UIHelper::Delete(layout->takeAt(0)); break;
            case 2: UIHelper::Delete(panel); break;
            case 3: UIHelper::InsertToWidget(panel, replacement, 2); break;
            }
        });
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        // mouseClick returns after the button has handled press and release, and the button has to
        // be still alive then; a direct delete in the helper would have destroyed it in the middle
        // of its own signal.
        QVERIFY(button);
        kavtest::flushDeferredDeletes();
        QVERIFY(!button);
        if (operation == 3) {
            QVERIFY(replacement);
            QCOMPARE(panel->layout()->count(), 1);
        } else {
            delete replacement;
        }
    }

    void insertToWidgetReplacesTheContent()
    {
        QWidget container;
        auto *old = new QHBoxLayout(&container);
        QPointer<QLabel> a = new QLabel(QStringLiteral("a"));
        QPointer<QLabel> b = new QLabel(QStringLiteral("b"));
        old->addWidget(a);
        old->addWidget(b);
        auto *content = new QLabel(QStringLiteral("content"));

        UIHelper::InsertToWidget(&container, content, 5, Qt::AlignRight | Qt::AlignTop);
        kavtest::flushDeferredDeletes();

        QVERIFY(!a && !b);
        // A widget holds one layout at a time, so the box layout has to be gone for a grid to take
        // its place: the cast gives null unless the new one is a grid.
        auto *grid = qobject_cast<QGridLayout *>(container.layout());
        QVERIFY(grid);
        QCOMPARE(grid->count(), 1);
        QCOMPARE(grid->itemAtPosition(0, 0)->widget(), content);
        QCOMPARE(grid->itemAtPosition(0, 0)->alignment(), Qt::AlignRight | Qt::AlignTop);
        QCOMPARE(grid->contentsMargins(), QMargins(5, 5, 5, 5));
        QCOMPARE(grid->horizontalSpacing(), 0);
        QCOMPARE(grid->verticalSpacing(), 0);
        // Searching the container's children finds labels that are outside the layout as well, so
        // a leftover of the old content would show.
        QCOMPARE(container.findChildren<QLabel *>(), QList<QLabel *>{content});

        // Inserting what is already there keeps it.
        QPointer<QLabel> kept = content;
        // Clearing the old content must spare the widget being inserted, or the flush would delete
        // it and leave the layout empty.
        UIHelper::InsertToWidget(&container, content);
        kavtest::flushDeferredDeletes();
        QVERIFY(kept);
        QCOMPARE(container.layout()->count(), 1);
    }

    void buttonsCarryTheKitConventions()
    {
        std::unique_ptr<NPushButton> plain(UIHelper::simpleBtn(QStringLiteral("Search"), QStringLiteral("Find devices")));
        QCOMPARE(plain->text(), QStringLiteral("Search"));
        QCOMPARE(plain->toolTip(), QStringLiteral("Find devices"));
        QVERIFY(plain->objectName().isEmpty());
        QVERIFY(plain->styleSheet().isEmpty());
        QCOMPARE(plain->cursor().shape(), Qt::PointingHandCursor);

        std::unique_ptr<NPushButton> named(UIHelper::simpleBtn(QStringLiteral("Go"), QString(), QStringLiteral("linkButton"),
                                                               QStringLiteral("margin: 0")));
        QCOMPARE(named->objectName(), QStringLiteral("linkButton"));
        QCOMPARE(named->styleSheet(), QStringLiteral("margin: 0"));

        std::unique_ptr<NPushButton> image(UIHelper::imageButton(inkIcon, QStringLiteral("Close"), QSize(20, 20), QSize(30, 28)));
        QCOMPARE(image->size(), QSize(30, 28));
        // Equal minimum and maximum fix the button's size, so a layout cannot stretch it; the icon
        // keeps its own 20 x 20.
        QCOMPARE(image->minimumSize(), QSize(30, 28));
        QCOMPARE(image->maximumSize(), QSize(30, 28));
        QCOMPARE(image->iconSize(), QSize(20, 20));
        QVERIFY(image->text().isEmpty());
        QVERIFY(sameImage(image->icon(), MediaHelper::icon(inkIcon), QSize(20, 20)));

        std::unique_ptr<QPushButton> svg(UIHelper::GenerateSvgButton(QStringLiteral("Delete"), QStringLiteral(":/icons/delete.svg"),
                                                                     QSize(24, 24), QSize(30, 30)));
        // The form with a text gives a flat button; the form with a style sheet below does not.
        QVERIFY(svg->isFlat());
        QCOMPARE(svg->text(), QStringLiteral("Delete"));
        QCOMPARE(svg->maximumSize(), QSize(30, 30));
        std::unique_ptr<QPushButton> svgBare(UIHelper::GenerateSvgButton(QStringLiteral(":/icons/delete.svg"), QSize(24, 24),
                                                                         QSize(30, 30), QStringLiteral("border: 0")));
        QVERIFY(!svgBare->isFlat());
        QCOMPARE(svgBare->styleSheet(), QStringLiteral("border: 0"));
        QVERIFY(!svgBare->icon().isNull());
    }

    // The three colour forms of btn: theme pair, theme variable, fixed colour.
    void buttonIconColours()
    {
        StyleHelper *manager = StyleHelper::Instance();
        // No colour given means the theme pair: the drawing as it is in light, white in dark.
        std::unique_ptr<NPushButton> pair(UIHelper::btn(inkIcon, QStringLiteral("Close")));
        std::unique_ptr<NPushButton> variable(UIHelper::btn(inkIcon, QString(), QString(), QSize(16, 16), QString(),
                                                            QString(), QStringLiteral("--n-accent")));
        std::unique_ptr<NPushButton> fixed(UIHelper::btn(inkIcon, QString(), QString(), QSize(16, 16), QString(),
                                                         QString(), QStringLiteral("#C30")));
        const QSize size(16, 16);
        const auto recoloured = [](const QString &colour) { return MediaHelper::iconColored(inkIcon, colour, MediaHelper::Ink); };

        QVERIFY(sameImage(pair->icon(), MediaHelper::icon(inkIcon), size));
        QVERIFY(sameImage(variable->icon(), recoloured(QStringLiteral("#C44")), size));
        QVERIFY(sameImage(fixed->icon(), recoloured(QStringLiteral("#C30")), size));

        manager->selectTheme(QStringLiteral("dark"));
        QVERIFY(sameImage(pair->icon(), recoloured(QStringLiteral("#FFF")), size));
        // A fixed colour must come through the switch unchanged.
        QVERIFY(sameImage(fixed->icon(), recoloured(QStringLiteral("#C30")), size));

        // Changes the variable while the dark theme is current; the second call puts the accent
        // back for the tests that follow.
        manager->setCustomValue(QStringLiteral("--n-accent"), QStringLiteral("#0A0"));
        QVERIFY(sameImage(variable->icon(), recoloured(QStringLiteral("#0A0")), size));
        manager->setCustomValue(QStringLiteral("--n-accent"), QStringLiteral("#C44"));
        QVERIFY(sameImage(variable->icon(), recoloured(QStringLiteral("#C44")), size));

        std::unique_ptr<NPushButton> noIcon(UIHelper::btn(QString(), QStringLiteral("Text")));
        QVERIFY(noIcon->icon().isNull());
    }

    void linkButtonOpensItsUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QString>("shownTip");
        // The space matters: the button shows it as typed, while the URL that is opened has it
        // encoded as %20.
        const QString url = QStringLiteral("https://example.org/help page");
        QTest::newRow("url only") << QString() << QString() << url << url;
        QTest::newRow("text and tip") << "Help" << "Opens the manual" << "Help" << "Opens the manual";
    }
    void linkButtonOpensItsUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        UrlCatcher catcher;
        // The click would otherwise go to the desktop's browser. The handler is registered for the
        // scheme and called by the slot's name.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        std::unique_ptr<QPushButton> button(UIHelper::GenerateLinkButton(QStringLiteral("https://example.org/help page"),
                                                                         text, toolTip, QStringLiteral("linkButton")));
        QTEST(button->text(), "shownText");
        QTEST(button->toolTip(), "shownTip");
        QCOMPARE(button->objectName(), QStringLiteral("linkButton"));
        button->click();
        // The catcher is a local object, so the handler is taken off before it goes.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help%20page"))});
    }

    void smartButtonFollowsHoverAndEnabling()
    {
        // The icons are, in order, for the normal, hovered and disabled button.
        std::unique_ptr<NPushButton> button(UIHelper::GenerateSmartSvgButton(
            QStringLiteral(":/icons/close.svg"), QSize(16, 16), QSize(24, 24), QStringLiteral(":/icons/check.svg"),
            QStringLiteral(":/icons/folder.svg")));
        const QSize size(16, 16);
        QCOMPARE(button->maximumSize(), QSize(24, 24));
        QVERIFY(sameImage(button->icon(), MediaHelper::icon(QStringLiteral(":/icons/close.svg")), size));
        // Sent by hand, so the result does not depend on where the real mouse pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button.get(), &enter);
        QVERIFY(sameImage(button->icon(), MediaHelper::icon(QStringLiteral(":/icons/check.svg")), size));
        // No leave event has been sent yet, so the disabled icon has to win over the hover icon.
        button->disable();
        QVERIFY(sameImage(button->icon(), MediaHelper::icon(QStringLiteral(":/icons/folder.svg")), size));
        button->enable();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button.get(), &leave);
        QVERIFY(sameImage(button->icon(), MediaHelper::icon(QStringLiteral(":/icons/close.svg")), size));
    }

    // The root fill of an SVG replaced by readSvg, drawn by FixedSizeSvg and
    // PixmapFromSvg.
    void svgWithFill_data()
    {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QColor>("expected");
        // A 10 x 10 square that takes the root fill.
        const QByteArray body = " width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>";
        QTest::newRow("root fill replaced")
            << "<svg fill=\"#000000\" xmlns=\"http://www.w3.org/2000/svg\"" + body << QColor("#00AA00");
        // Without a fill on the root element there is nothing to replace, and the square is drawn
        // in black, the default of SVG.
        QTest::newRow("no root fill: unchanged")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\"" + body << QColor(Qt::black);
    }
    void svgWithFill()
    {
        QFETCH(QByteArray, svg);
        QFETCH(QColor, expected);
        // Both rows write to the same path, so an image remembered by path from the first row
        // would fail the second.
        const QString path = dir.filePath(QStringLiteral("square.svg"));
        QVERIFY(kavtest::writeFileContent(path, svg));

        const QPixmap own = UIHelper::PixmapFromSvg(path, QStringLiteral("#00AA00"));
        // With no size given the pixmap takes the drawing's own 10 x 10; with one it takes that
        // size exactly, even 20 x 30 for a square drawing.
        QCOMPARE(own.size(), QSize(10, 10));
        QCOMPARE(kavtest::colourAt(own.toImage(), QPoint(5, 5)), expected);
        const QPixmap sized = UIHelper::PixmapFromSvg(path, QStringLiteral("#00AA00"), QSize(20, 30));
        QCOMPARE(sized.size(), QSize(20, 30));

        std::unique_ptr<QPushButton> button(UIHelper::FixedSizeSvg(path, QSize(12, 12), QStringLiteral("#00AA00")));
        QVERIFY(button->isFlat());
        QCOMPARE(button->maximumSize(), QSize(12, 12));
        QCOMPARE(button->iconSize(), QSize(12, 12));
        const QImage drawn = button->icon().pixmap(QSize(12, 12)).toImage();
        QCOMPARE(kavtest::colourAt(drawn, QPoint(6, 6)), expected);

        // An empty colour is allowed. value(0) gives an invalid size if the icon is empty, so the
        // comparison fails instead of reading past the list.
        QCOMPARE(UIHelper::IconFromSvg(path, QString(), QSize(8, 8)).availableSizes().value(0), QSize(8, 8));
    }

    void unreadableSvg()
    {
        const QString missing = dir.filePath(QStringLiteral("missing.svg"));
        QVERIFY(UIHelper::PixmapFromSvg(missing, QStringLiteral("#FFF"), QSize(8, 8)).isNull());
        QVERIFY(UIHelper::IconFromSvg(missing, QStringLiteral("#FFF")).isNull());
        // The button is still returned for a missing file; only its icon is null.
        std::unique_ptr<QPushButton> button(UIHelper::FixedSizeSvg(missing, QSize(8, 8), QStringLiteral("#FFF")));
        QVERIFY(button->icon().isNull());
        QVERIFY(UIHelper::SvgToPixmap(missing, QSize(8, 8)).isNull());
        // Asked for at 8 x 6, this square drawing keeps its proportions and comes out at 6 x 6.
        // The size is taken free of the device pixel ratio, which at 2 would make it 12 x 12.
        QCOMPARE(UIHelper::SvgToPixmap(inkIcon, QSize(8, 6)).deviceIndependentSize().toSize(), QSize(6, 6));
    }

    void iconLabel()
    {
        std::unique_ptr<QLabel> label(UIHelper::GenerateIconWidget(MediaHelper::icon(inkIcon), 20, 18));
        QCOMPARE(label->maximumSize(), QSize(20, 18));
        QVERIFY(!label->pixmap().isNull());
        std::unique_ptr<QLabel> named(UIHelper::GenerateLabelWithName(QStringLiteral("mm/s"), QStringLiteral("subtext")));
        QCOMPARE(named->objectName(), QStringLiteral("subtext"));
    }

    void findValidResource_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("found");
        QTest::newRow("empty list") << QStringList() << QString();
        QTest::newRow("none exists") << QStringList{":/icons/none.svg", "/no/such/file"} << QString();
        // folder.svg and close.svg both exist, so the row also fixes the order: the first hit
        // wins.
        QTest::newRow("first that exists")
            << QStringList{":/icons/none.svg", ":/icons/folder.svg", ":/icons/close.svg"} << ":/icons/folder.svg";
    }
    void findValidResource()
    {
        QFETCH(QStringList, paths);
        QTEST(UIHelper::findValidResource(paths), "found");
    }

private:
    // The directory and the files in it are removed when the test object is destroyed.
    QTemporaryDir dir;
};

QTEST_MAIN(tst_UIHelper)
#include "tst_UIHelper.moc"
