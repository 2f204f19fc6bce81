/*
 * Checks how MediaHelper replaces colours in SVG files, renders the result and caches the icons it
 * hands out. The tests write small drawings to a shared temporary directory, then compare the
 * returned text, single pixels of the rendered image, or QIcon::cacheKey(), where equal keys mean
 * the same cached icon. Icons are cached by path and colour, so a test that asks for an icon uses
 * a file name of its own; reusing one could return an icon made from another test's content.
 */
#include <QtTest>

#include "MediaHelper.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

using ColourMap = QMap<QString, QString>;

// 20 x 10, a rectangle in the ink on the left, one without a colour of its own
// on the right (painted by the root fill), and a red one in the middle.
const QByteArray mixedSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">\n"
    "  <rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#303030\"/>\n"
    "  <rect x=\"8\" y=\"0\" width=\"4\" height=\"10\" fill=\"#F00\"/>\n"
    "  <rect x=\"15\" y=\"0\" width=\"5\" height=\"10\"/>\n"
    "</svg>\n";

// The argument is inserted directly behind the namespace attribute, so it must be empty or begin
// with a space. The path carries a stroke but no fill, which keeps the root's fill the only one in
// the text.
QString svgWithRoot(const QString &rootAttributes)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"%1 width=\"4\" height=\"4\">"
                          "<path d=\"M0 0h4v4z\" stroke=\"#303030\"/></svg>")
        .arg(rootAttributes);
}

} // namespace

class tst_MediaHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    // The expected texts are compared exactly, so the place of the attribute matters: a new root
    // fill goes to the end of the root tag, while an existing one is replaced where it stands.
    void recolouring_data()
    {
        QTest::addColumn<QString>("svg");
        // QMap iterates in key order, whatever the order of insertion. In the row with two pairs
        // "#000" sorts before "#303030", so the root gets #222 while the stroke, matched by its
        // own key, becomes #111.
        QTest::addColumn<ColourMap>("colours");
        QTest::addColumn<QString>("expected");
        using Map = ColourMap;
        const QString ns = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"");
        const QString path = QStringLiteral("<path d=\"M0 0h4v4z\" stroke=\"%1\"/></svg>");
        QTest::newRow("root without fill")
            << svgWithRoot("") << Map{{"#303030", "#FFF"}}
            << ns + " width=\"4\" height=\"4\" fill=\"#FFF\">" + path.arg("#FFF");
        // The old value "none" is not a key of the map, yet it is replaced: the root fill is set
        // regardless of what it was.
        QTest::newRow("root with fill")
            << svgWithRoot(" fill=\"none\"") << Map{{"#303030", "#FFF"}}
            << ns + " fill=\"#FFF\" width=\"4\" height=\"4\">" + path.arg("#FFF");
        QTest::newRow("empty source is the ink")
            << svgWithRoot(" fill=\"#123456\"") << Map{{"", "#0A0"}}
            << ns + " fill=\"#0A0\" width=\"4\" height=\"4\">" + path.arg("#0A0");
        // The root fill takes the target of the first source in order.
        QTest::newRow("two pairs")
            << svgWithRoot("") << Map{{"#303030", "#111"}, {"#000", "#222"}}
            << ns + " width=\"4\" height=\"4\" fill=\"#222\">" + path.arg("#111");
        // A fill on a child does not count as the root's own, so the root still gets one, and the
        // child's colour is replaced separately.
        QTest::newRow("fill only on a child") << QStringLiteral("<svg width=\"4\" height=\"4\"><g fill=\"#303030\"/></svg>")
                                              << Map{{"#303030", "#FFF"}}
                                              << QStringLiteral("<svg width=\"4\" height=\"4\" fill=\"#FFF\"><g fill=\"#FFF\"/></svg>");
        // Colours are replaced as plain text even without an svg tag; there is just no root to
        // give a fill to.
        QTest::newRow("not an svg") << QStringLiteral("plain #303030 text") << Map{{"#303030", "#FFF"}}
                                    << QStringLiteral("plain #FFF text");
    }
    void recolouring()
    {
        QFETCH(QString, svg);
        QFETCH(ColourMap, colours);
        QFETCH(QString, expected);
        const QString path = dir.filePath(QStringLiteral("recolour.svg"));
        // The white space added around the content is missing from the expected texts, so the
        // result must come back trimmed. Rows can share one file name, since recolorSVG() returns
        // text made from the current content.
        QVERIFY(kavtest::writeFileContent(path, "  \n" + svg.toUtf8() + "\n\n"));
        QCOMPARE(MediaHelper::recolorSVG(path, colours), expected);
    }

    void unreadableFilesGiveEmptyResults()
    {
        // The file is never created. The text function must answer with an empty string, the image
        // and icon functions with null objects.
        const QString missing = dir.filePath(QStringLiteral("none.svg"));
        QVERIFY(MediaHelper::recolorSVG(missing, QStringLiteral("#FFF")).isEmpty());
        QVERIFY(MediaHelper::svgColored(missing, QStringLiteral("#FFF")).isNull());
        QVERIFY(MediaHelper::iconColored(missing, QStringLiteral("#FFF")).isNull());
        QVERIFY(MediaHelper::iconColoredWithText(missing, QStringLiteral("#FFF"), QStringLiteral("1")).isNull());
    }

    void renderedColours()
    {
        const QString path = dir.filePath(QStringLiteral("mixed.svg"));
        QVERIFY(kavtest::writeFileContent(path, mixedSvg));
        // Without a source colour, #303030 is the one replaced. The sampled columns lie inside the
        // shapes: 2 in 0 to 5, 10 in 8 to 12 and 17 in 15 to 20, while 6 falls into the gap and
        // must stay transparent.
        const QImage image = MediaHelper::svgColored(path, QStringLiteral("#0000FF"));
        QCOMPARE(image.size(), QSize(20, 10));
        QCOMPARE(image.pixelColor(2, 5), QColor(Qt::blue));   // the ink, replaced
        QCOMPARE(image.pixelColor(10, 5), QColor(Qt::red));   // its own colour, kept
        QCOMPARE(image.pixelColor(17, 5), QColor(Qt::blue));  // no colour: the root fill
        QCOMPARE(image.pixelColor(6, 5).alpha(), 0);
    }

    void recolouredIconsScaleLikeTheirFile()
    {
        const QString path = dir.filePath(QStringLiteral("scaled.svg"));
        QVERIFY(kavtest::writeFileContent(path, mixedSvg));
        const QIcon icon = MediaHelper::iconColored(path, QStringLiteral("#0000FF"));
        // The drawing is twice as wide as high, so a 40 x 40 request is answered with 40 x 20.
        // That is larger than the file's own 20 x 10, so the icon must scale up.
        QCOMPARE(icon.actualSize(QSize(40, 40)), QSize(40, 20));
        const QImage large = icon.pixmap(QSize(40, 20)).toImage();
        QCOMPARE(large.size(), QSize(40, 20));
        // At double size the shapes cover columns 0 to 10, 16 to 24 and 30 to 40, so the samples
        // 4, 20 and 34 hit one each.
        QCOMPARE(large.pixelColor(4, 10), QColor(Qt::blue));
        QCOMPARE(large.pixelColor(20, 10), QColor(Qt::red));
        QCOMPARE(large.pixelColor(34, 10), QColor(Qt::blue));
        // At its own size it is the recoloured drawing.
        QCOMPARE(icon.pixmap(QSize(20, 10)).toImage().convertToFormat(QImage::Format_ARGB32),
                 MediaHelper::svgColored(path, QStringLiteral("#0000FF")).convertToFormat(QImage::Format_ARGB32));
    }

    void plainIconsShareOneEntry()
    {
        const QIcon plain = MediaHelper::icon(QStringLiteral(":/icons/check.svg"));
        // Checked first because null icons have equal cache keys, which would let the comparisons
        // below pass without an icon.
        QVERIFY(!plain.isNull());
        // Both spellings of a resource path must lead to one entry, and an empty colour map counts
        // as no recolouring.
        QCOMPARE(MediaHelper::icon(QStringLiteral("qrc:/icons/check.svg")).cacheKey(), plain.cacheKey());
        QCOMPARE(MediaHelper::iconColored(QStringLiteral("qrc:/icons/check.svg"), QMap<QString, QString>()).cacheKey(),
                 plain.cacheKey());
    }

    void recolouredIconsAreBuiltOnce()
    {
        const QString path = dir.filePath(QStringLiteral("once.svg"));
        QVERIFY(kavtest::writeFileContent(path, mixedSvg));
        const QIcon first = MediaHelper::iconColored(path, QStringLiteral("#00FF00"));
        QCOMPARE(first.pixmap(QSize(20, 10)).toImage().pixelColor(2, 5), QColor(Qt::green));

        // The file is not read again: its new content does not show.
        QVERIFY(kavtest::writeFileContent(path, QByteArray(mixedSvg).replace("#F00", "#00F")));
        // Naming the default source colour, or passing the same pair as a map, must reach the
        // entry made by the short call. The middle rectangle is blue on disk by now, but that does
        // not matter to a cached icon.
        const QIcon second = MediaHelper::iconColored(path, QStringLiteral("#00FF00"), QStringLiteral("#303030"));
        QCOMPARE(second.cacheKey(), first.cacheKey());
        QCOMPARE(MediaHelper::iconColored(path, QMap<QString, QString>{{"#303030", "#00FF00"}}).cacheKey(),
                 first.cacheKey());
        // Another colour is another entry, made from the file as it is now.
        const QIcon other = MediaHelper::iconColored(path, QStringLiteral("#FFFF00"));
        QVERIFY(other.cacheKey() != first.cacheKey());
        // The middle rectangle is sampled because its colour was changed on disk from #F00 to
        // #00F; blue proves that the new entry was read from the rewritten file.
        QCOMPARE(other.pixmap(QSize(20, 10)).toImage().pixelColor(10, 5), QColor(Qt::blue));

        // A file missing when its entry was made stays missing.
        const QString late = dir.filePath(QStringLiteral("late.svg"));
        QVERIFY(MediaHelper::iconColored(late, QStringLiteral("#FFF")).isNull());
        // The file exists from here on, but the same path and colour still find the null icon
        // stored before.
        QVERIFY(kavtest::writeFileContent(late, mixedSvg));
        QVERIFY(MediaHelper::iconColored(late, QStringLiteral("#FFF")).isNull());
    }

    void imagesAreNotRecoloured()
    {
        QImage picture(4, 4, QImage::Format_ARGB32);
        // Filled with the very colour that is replaced in drawings, so a recolouring would show up
        // as white.
        picture.fill(QColor(0x30, 0x30, 0x30));
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(path));
        const QIcon icon = MediaHelper::iconColored(path, QStringLiteral("#FFF"));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(QSize(4, 4)).toImage().pixelColor(1, 1), QColor(0x30, 0x30, 0x30));
    }

    void textOverAnIcon()
    {
        // The bar covers only rows 0 to 3, so whatever is painted from row 4 down must be the
        // text.
        const QString path = dir.filePath(QStringLiteral("badge.svg"));
        QVERIFY(kavtest::writeFileContent(path, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                                                "<rect x=\"0\" y=\"0\" width=\"40\" height=\"4\"/></svg>"));
        // The trailing arguments equal the defaults: the short call further down gets the same
        // cache key.
        const QIcon badge = MediaHelper::iconColoredWithText(path, QStringLiteral("#0000FF"), QStringLiteral("88"),
                                                             80.0, true, Qt::AlignCenter, 5.0, 10.0);
        QVERIFY(!badge.isNull());
        const QImage image = badge.pixmap(QSize(40, 40)).toImage();
        QCOMPARE(image.pixelColor(20, 1), QColor(Qt::blue)); // the drawing, recoloured
        // The text, in the same colour, lies inside the margins.
        int inked = 0;
        for (int y = 4; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Faint pixels at the edges of the glyphs are skipped. The rest must leave two
                // columns free on either side, and since smoothing may blend colours, blue only
                // has to dominate instead of matching exactly.
                if (pixel.alpha() > 128) {
                    ++inked;
                    QVERIFY(x >= 2 && x < 38);
                    QVERIFY(pixel.blue() > pixel.red() && pixel.blue() > pixel.green());
                }
            }
        }
        // Without a minimum count the loop would also pass when no text was drawn at all.
        QVERIFY(inked > 20);
        QCOMPARE(MediaHelper::iconColoredWithText(path, QStringLiteral("#0000FF"), QStringLiteral("88")).cacheKey(),
                 badge.cacheKey());
        // The text is part of the cache key, so a different number on the same drawing must give
        // another icon.
        QVERIFY(MediaHelper::iconColoredWithText(path, QStringLiteral("#0000FF"), QStringLiteral("9")).cacheKey()
                != badge.cacheKey());
    }

private:
    // The directory and the files in it are removed when the test object is destroyed.
    QTemporaryDir dir;
};

QTEST_MAIN(tst_MediaHelper)
#include "tst_MediaHelper.moc"
