/*
 * Renders IconWidget into images and judges it by sampling pixels, since colour, position, dimming
 * and the way of drawing only show in the result. The setup writes small pictures with known
 * geometry to a temporary directory, registers the themes and selects the light one; the tests
 * then load the pictures through the stored paths. Further tests use icons from the resources, to
 * check that recolouring leaves no stroke behind. Where a check could pass on a blank picture, a
 * minimum number of coloured pixels is asked for as well.
 */
#include <QtTest>

#include "IconWidget.h"
#include "MediaHelper.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QSvgRenderer>
#include <QTemporaryDir>

namespace {

// 24 x 24, filled black: shows where the icon is drawn.
const QByteArray squareSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                             "<rect width=\"24\" height=\"24\" fill=\"#303030\"/></svg>";
// 2 x 2, left column black, right column empty. Drawn live into a large
// widget its edge stays sharp; the still image scaled up smoothly blurs it.
// That tells the two ways of drawing apart.
const QByteArray halfSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">"
                           "<rect width=\"1\" height=\"2\" fill=\"#000000\"/></svg>";

// The columns of row y that the icon covers at all.
QPair<int, int> coveredColumns(const QImage &image, int y, int width)
{
    // Both ends are inclusive, and a row without any visible pixel gives {-1, -1}. Gaps between
    // the ends go unnoticed, which is enough for solid shapes.
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
        if (kavtest::colourAt(image, QPoint(x, y), true).alpha() > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

} // namespace

class tst_IconWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt Test runs this once before the tests, and a failure here keeps them from running
        // without their files.
        QVERIFY(dir.isValid());
        squarePath = dir.filePath(QStringLiteral("square.svg"));
        halfPath = dir.filePath(QStringLiteral("half.svg"));
        QVERIFY(kavtest::writeFileContent(squarePath, squareSvg));
        QVERIFY(kavtest::writeFileContent(halfPath, halfSvg));
        pngPath = dir.filePath(QStringLiteral("square.png"));
        // Twice as wide as high, so that a lost aspect ratio or a missing vertical offset shows
        // up.
        QImage png(12, 6, QImage::Format_ARGB32);
        png.fill(QColor("#00AA00"));
        QVERIFY(png.save(pngPath));
        // Registration goes before selection, as the theme is picked by its name. The colours
        // expected later belong to the light theme.
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    }

    // The icon keeps its aspect ratio and is centred along the longer side.
    void fitsAndCentres_data()
    {
        QTest::addColumn<QSize>("widgetSize");
        QTest::addColumn<QRect>("drawn");
        // The shorter side sets the size: 50 x 50 in a width of 100 leaves (100 - 50) / 2 = 25 on
        // the left. In the tall row (100 - 40) / 2 = 30 is left above.
        QTest::newRow("wide") << QSize(100, 50) << QRect(25, 0, 50, 50);
        QTest::newRow("tall") << QSize(40, 100) << QRect(0, 30, 40, 40);
        QTest::newRow("square") << QSize(30, 30) << QRect(0, 0, 30, 30);
    }
    void fitsAndCentres()
    {
        QFETCH(QSize, widgetSize);
        QFETCH(QRect, drawn);
        QWidget host;
        auto *icon = new IconWidget(squarePath, QString(), widgetSize, QString(), &host);
        QCOMPARE(icon->size(), widgetSize);
        const QImage image = kavtest::render(icon);
        const int midRow = drawn.center().y();
        // QRect::right() is left + width - 1, the last column inside, which matches the inclusive
        // pair: 25 to 74 for the wide row.
        QCOMPARE(coveredColumns(image, midRow, widgetSize.width()), qMakePair(drawn.left(), drawn.right()));
        // Rows above and below the icon stay empty.
        if (drawn.top() > 0)
            QCOMPARE(coveredColumns(image, drawn.top() - 1, widgetSize.width()).first, -1);
        // Together with the empty row just above, this pins the top edge to the exact pixel.
        QCOMPARE(coveredColumns(image, drawn.top(), widgetSize.width()).first, drawn.left());
        QCOMPARE(kavtest::colourAt(image, drawn.center()), QColor("#303030"));
    }

    // Opacity of a pixel at the sharp edge (live: full, still: blurred) and
    // inside the black half (full, or half when disabled).
    void liveOrStillAndDimming_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("animate");
        QTest::addColumn<bool>("live");
        // Live drawing needs the animation switched on and an enabled state that differs from the
        // inverted flag. Dimming follows the enabled state alone, so the inverted, disabled icon
        // is live and still half opaque.
        QTest::newRow("enabled") << true << false << true << true;
        QTest::newRow("disabled") << false << false << true << false;
        QTest::newRow("inverted, disabled") << false << true << true << true;
        QTest::newRow("inverted, enabled") << true << true << true << false;
        QTest::newRow("animation off") << true << false << false << false;
    }
    void liveOrStillAndDimming()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, inverted);
        QFETCH(bool, animate);
        QFETCH(bool, live);
        QWidget host;
        // The 2 x 2 picture is enlarged 120 times, which puts the edge between black and empty at
        // x = 120.
        auto *icon = new IconWidget(halfPath, QString(), QSize(240, 240), QString(), &host);
        icon->setEnabled(enabled);
        icon->setInvertedEnabledBehavior(inverted);
        icon->animate(animate);
        const QImage image = kavtest::render(icon);

        const double opacity = enabled ? 1.0 : 0.5;
        // Far enough from the edge that even the blurred still image has its full opacity here, so
        // this sample measures dimming alone.
        const int inside = kavtest::colourAt(image, QPoint(20, 120), true).alpha();
        QVERIFY2(qAbs(inside - 255 * opacity) <= 2, qPrintable(QString::number(inside)));
        // Still in the black half but 20 pixels from the edge, where the blur has already set in.
        // A linear blend between the source pixel centres at 60 and 180 leaves about two thirds of
        // the opacity.
        const int edge = kavtest::colourAt(image, QPoint(100, 120), true).alpha();
        // The still image must fall clearly below the live value: under 235 when enabled, under
        // 107.5 when disabled.
        if (live)
            QVERIFY2(qAbs(edge - 255 * opacity) <= 2, qPrintable(QString::number(edge)));
        else
            QVERIFY2(edge < 255 * opacity - 20, qPrintable(QString::number(edge)));
    }

    void imagesIgnoreTheColours()
    {
        QWidget host;
        // The last colour is the one to be replaced and equals the fill of the PNG, so any
        // recolouring would turn the picture red.
        auto *icon = new IconWidget(pngPath, QStringLiteral("#FF0000"), QSize(24, 24), QStringLiteral("#00AA00"), &host);
        QVERIFY(!icon->isAnimated());
        const QImage image = kavtest::render(icon);
        // 12 x 6 scaled to 24 x 12, centred vertically.
        QCOMPARE(kavtest::colourAt(image, QPoint(12, 12)), QColor("#00AA00"));
        // The drawn image covers rows 6 to 17, so row 3 lies above it.
        QCOMPARE(kavtest::colourAt(image, QPoint(12, 3), true).alpha(), 0);
    }

    void recolouringAndReplacing()
    {
        QWidget host;
        auto *icon = new IconWidget(squarePath, QStringLiteral("#C44"), QSize(24, 24), QString(), &host);
        QCOMPARE(kavtest::colourAt(kavtest::render(icon), QPoint(12, 12)), QColor("#C44"));
        // The same file again, now naming the fill of the SVG as the colour to replace; the new
        // colour must win over the one from the constructor.
        icon->setIcon(squarePath, QStringLiteral("#0A0"), QStringLiteral("#303030"));
        QCOMPARE(kavtest::colourAt(kavtest::render(icon), QPoint(12, 12)), QColor("#0A0"));
        // A file that does not exist has to blank the widget instead of leaving the previous icon
        // in place.
        icon->setIcon(dir.filePath(QStringLiteral("missing.svg")));
        QCOMPARE(kavtest::colourAt(kavtest::render(icon), QPoint(12, 12), true).alpha(), 0);
        kavtest::flushDeferredDeletes();
    }

    // The device page's search indicator: animated, drawn in the colour the
    // page recolours from, and recoloured to the accent.
    void searchIndicator()
    {
        const QString path = QStringLiteral(":/Images/search.svg");
        QWidget host;
        auto *icon = new IconWidget(path, StyleHelper::ThemeValue(QStringLiteral("--n-accent")), QSize(32, 32),
                                    QStringLiteral("#4AE"), &host);
        QVERIFY(icon->isAnimated());
        const QImage image = kavtest::render(icon);
        // Every stroke is recoloured: no visible pixel keeps the blue.
        int accent = 0, blue = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Faint edge pixels are skipped below, because their colour is too imprecise to
                // judge at low alpha.
                const QColor colour = kavtest::colourAt(image, QPoint(x, y), true);
                if (colour.alpha() < 128)
                    continue;
                if (colour.rgb() == QColor("#C44").rgb())
                    ++accent;
                // The replaced #4AE has more blue (238) than red (68), the accent #C44 has 68
                // against 204. Comparing the channels also catches mixtures that an exact match
                // would miss.
                if (colour.blue() >= colour.red())
                    ++blue;
            }
        }
        // Without this, an icon that draws nothing would pass the check for blue.
        QVERIFY(accent > 20);
        QCOMPARE(blue, 0);

        // Its animation asks for repaints while drawn live.
        QVERIFY(QTest::qWaitFor([&] {
            // Each try looks up the renderer and spies on it for up to 200 ms; qWaitFor repeats
            // this until a repaint request arrives or about 2 seconds are over.
            QSignalSpy repaint(icon->findChild<QSvgRenderer *>(), &QSvgRenderer::repaintNeeded);
            return repaint.wait(200);
        }, 2000));
    }

    // The kit's stock icons: drawn in the ink, so that recolouring reaches
    // every stroke.
    void stockIconsUseTheInk_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder") << ":/icons/folder.svg";
        QTest::newRow("delete") << ":/icons/delete.svg";
        QTest::newRow("close-circle") << ":/icons/close-circle.svg";
    }
    void stockIconsUseTheInk()
    {
        QFETCH(QString, path);
        // Two renderings of one file that differ only in the colour asked for. A stroke with a
        // fixed colour of its own would fail at least one of the comparisons below.
        const QImage plain = MediaHelper::svgColored(path, QStringLiteral("#303030"));
        const QImage white = MediaHelper::svgColored(path, QStringLiteral("#FFFFFF"));
        QVERIFY(!plain.isNull());
        QCOMPARE(plain.size(), QSize(24, 24));
        int inked = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QColor before = plain.pixelColor(x, y);
                const QColor after = white.pixelColor(x, y);
                // Recolouring may change the colour but not the coverage, so the alpha agrees
                // pixel by pixel.
                QCOMPARE(after.alpha(), before.alpha());
                // Only opaque pixels are compared exactly; partly transparent ones can be off by
                // rounding.
                if (before.alpha() == 255) {
                    ++inked;
                    QCOMPARE(before.rgb(), QColor("#303030").rgb());
                    QCOMPARE(after.rgb(), QColor(Qt::white).rgb());
                }
            }
        }
        QVERIFY(inked > 20);
    }

    void plainIconLabels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("image as it is") << "png" << "none" << QColor("#00AA00");
        QTest::newRow("theme ink") << "svg" << "" << QColor("#303030");
        QTest::newRow("given colour") << "svg" << "#C30" << QColor("#C30");
    }
    void plainIconLabels()
    {
        QFETCH(QString, path);
        QFETCH(QString, colour);
        QFETCH(QColor, expected);
        // The label comes without a parent, so the test owns it. The path column holds only a
        // short key, which is turned into the real file here.
        std::unique_ptr<QLabel> label(IconWidget::PlainIconWidget(path == QLatin1String("png") ? pngPath : squarePath,
                                                                  QSize(20, 20), colour));
        QCOMPARE(label->maximumSize(), QSize(20, 20));
        const QImage image = label->pixmap().toImage();
        // This point lies inside both results, the 20 x 10 image and the 20 x 20 icon.
        QCOMPARE(kavtest::colourAt(image, QPoint(10, 5)), expected);
        // The image keeps its aspect ratio: 12 x 6 becomes 20 x 10.
        if (path == QLatin1String("png"))
            QCOMPARE(label->pixmap().deviceIndependentSize().toSize(), QSize(20, 10));
    }

private:
    // Removes the directory and the files in it when the test object is destroyed, so the paths
    // below hold for the whole run.
    QTemporaryDir dir;
    QString squarePath;
    QString halfPath;
    QString pngPath;
};

QTEST_MAIN(tst_IconWidget)
#include "tst_IconWidget.moc"
