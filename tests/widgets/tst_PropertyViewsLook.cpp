/*
 * Renders a window of property rows, grabs it as an image and probes its pixels. Each data row
 * selects a theme on the one shared StyleHelper, builds the rows from a fresh settings object,
 * shows the window and compares swatches and icons with the expected colours. A row may also
 * change the theme while the window is on show, which checks that widgets already built take on
 * the new ink. The themes have to be registered before the first row runs, so initTestCase does
 * that.
 */
#include <QtTest>

#include "BoolPropertyView.h"
#include "ColorPropertyView.h"
#include "EnumPropertyView.h"
#include "IntPropertyView.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"
#include "SpecialPropertyView.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"
#include "WidgetTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

StyleHelper *manager()
{
    return StyleHelper::Instance();
}

// Pixels inside rect within a few steps of the colour on every channel.
int pixelsNear(const QImage &image, const QRect &rect, const QColor &colour, int tolerance = 8)
{
    // QRect::bottom() and right() are the last row and column inside the rect, hence the <= in
    // both loops; an empty rect gives 0.
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = kavtest::colourAt(image, QPoint(x, y));
            if (qAbs(pixel.red() - colour.red()) <= tolerance && qAbs(pixel.green() - colour.green()) <= tolerance
                && qAbs(pixel.blue() - colour.blue()) <= tolerance)
                ++found;
        }
    }
    return found;
}

// The per-channel test of pixelsNear for a single pair of colours; alpha is not compared.
bool near(const QColor &actual, const QColor &expected, int tolerance = 8)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

// Property rows rendered in the light and dark themes to
// property-views-<theme>.png beside the test executable: colour swatches
// (one transparent over its checkerboard), the folder button's icon and an
// enumeration item's icon in the theme's ink.
class tst_PropertyViewsLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(manager());
    }

    void cleanupTestCase()
    {
        // The selected theme is state of the shared instance and outlasts each row, so the last
        // row would otherwise leave it dark.
        manager()->selectTheme(QStringLiteral("light"));
    }

    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("liveSwitch");
        QTest::newRow("light") << "light" << QColor("#303030") << false;
        QTest::newRow("dark") << "dark" << QColor("#FFFFFF") << false;
        // Same theme and ink as the row before; only the way there differs, with the widgets built
        // under the light theme first.
        QTest::newRow("dark after a live switch") << "dark" << QColor("#FFFFFF") << true;
    }

    void look()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, ink);
        QFETCH(bool, liveSwitch);
        // Selecting before any widget exists also undoes the theme left by the previous row.
        manager()->selectTheme(liveSwitch ? QStringLiteral("light") : theme);
        // Declared before the window, so it is destroyed after the window and the views that were
        // built from it.
        PropertySettingsFixture settings;
        settings.setAnimal(PropertySettingsFixture::Rodent);

        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        // The layout hands every added view to the window as a child, so the plain new calls need
        // no delete.
        auto *column = new QVBoxLayout(&window);
        column->addWidget(new IntPropertyView(kavtest::describe(settings, "Count")));
        auto *animal = new EnumPropertyView(kavtest::describe(settings, "Animal"));
        column->addWidget(animal);
        auto *recording = new SpecialPropertyView(kavtest::describe(settings, "Recording"));
        column->addWidget(recording);
        auto *tint = new ColorPropertyView(kavtest::describe(settings, "Tint"));
        column->addWidget(tint);
        auto *glass = new ColorPropertyView(kavtest::describe(settings, "Glass"));
        column->addWidget(glass);
        column->addWidget(new BoolPropertyView(kavtest::describe(settings, "Enabled")));
        window.resize(320, 260);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Switching only after the window is exposed makes this a change to visible widgets rather
        // than another way of starting in dark.
        if (liveSwitch)
            manager()->selectTheme(theme);
        kavtest::settle();

        const QImage image = window.grab().toImage();
        // The suffix keeps the two dark rows apart: property-views-dark.png and
        // property-views-dark-live.png.
        const QString file = QCoreApplication::applicationDirPath()
                             + QStringLiteral("/property-views-%1%2.png").arg(theme, liveSwitch ? "-live" : "");
        QVERIFY2(image.save(file), qPrintable(file));
        // The image covers the whole window, so points given in a widget's own coordinates are
        // mapped to the window first.
        const auto at = [&](QWidget *widget, QPoint point) {
            return kavtest::colourAt(image, widget->mapTo(&window, point));
        };
        const auto rectIn = [&](QWidget *widget, QRect rect) {
            return QRect(widget->mapTo(&window, rect.topLeft()), rect.size());
        };

        // The swatch shows the colour in either theme.
        QWidget *tintSwatch = tint->getEditor();
        QCOMPARE(at(tintSwatch, QPoint(10, 10)), QColor("#336699"));

        // Half-transparent red over the checkerboard: the grey quarters and
        // the white ones show through differently.
        QWidget *glassSwatch = glass->getEditor();
        // The expected values are even mixes with red (255, 0, 0): over a grey of 204 that is (255
        // + 204) / 2 = 230 and 204 / 2 = 102, over white it is 255 and 127. The tolerance of 12 is
        // far below the 25 steps between the two results, so neither can pass for the other.
        const QColor overGrey = at(glassSwatch, QPoint(5, 5));
        const QColor overWhite = at(glassSwatch, QPoint(14, 5));
        QVERIFY2(near(overGrey, QColor(230, 102, 102), 12), qPrintable(overGrey.name()));
        QVERIFY2(near(overWhite, QColor(255, 127, 127), 12), qPrintable(overWhite.name()));
        // Diagonally opposite quarters of the checkerboard share a shade, so this pixel must equal
        // the first one exactly.
        QCOMPARE(at(glassSwatch, QPoint(14, 14)), overGrey);

        // Icons in the theme's ink: the folder button, the selected item.
        QPushButton *pick = recording->getPickButton();
        const QRect pickIcon = rectIn(pick, QRect(QPoint(0, 0), pick->size()));
        QVERIFY(pixelsNear(image, pickIcon, ink) > 4);
        auto *box = qobject_cast<QComboBox *>(animal->getEditor());
        // Rodent, set on the settings above, has to arrive as the second item, or the icon probed
        // next belongs to another item.
        QCOMPARE(box->currentIndex(), 1);
        // A strip at the left end of the box, a little wider than the icon, so that the item's
        // text adds as little as possible to the count.
        const QRect itemIcon = rectIn(box, QRect(2, 0, box->iconSize().width() + 6, box->height()));
        QVERIFY(pixelsNear(image, itemIcon, ink) > 4);
        // The count above could be met by a few stray pixels, so the button must also show less of
        // the other theme's ink than of its own. The other ink is matched more tightly, within 2
        // steps instead of 8.
        const QColor otherInk = theme == QLatin1String("light") ? QColor("#FFFFFF") : QColor("#303030");
        QCOMPARE(pixelsNear(image, pickIcon, otherInk, 2) < pixelsNear(image, pickIcon, ink), true);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output is included here, after the class.
QTEST_MAIN(tst_PropertyViewsLook)
#include "tst_PropertyViewsLook.moc"
