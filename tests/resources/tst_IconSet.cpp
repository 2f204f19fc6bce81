#include "MediaHelper.h"
#include "ThemeTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>

namespace {

const QString Ink = QStringLiteral("#303030");

// Icons shown as they are in both themes, in a colour of their own: the
// search indicator is recoloured from its blue, the red, grey and gold ones
// carry their meaning in their colour. "-dark" icons are drawn light for dark
// backgrounds.
const QMap<QString, QString> &ownColours()
{
    static const QMap<QString, QString> colours = {
        {QStringLiteral(":/Images/search.svg"), QStringLiteral("#4AE")},
        {QStringLiteral(":/Images/file-search-red.svg"), QStringLiteral("#D9342B")},
        {QStringLiteral(":/Images/pause-circle-red.svg"), QStringLiteral("#D9342B")},
        {QStringLiteral(":/Images/play-circle-red.svg"), QStringLiteral("#D9342B")},
        {QStringLiteral(":/Images/heart.svg"), QStringLiteral("#D9342B")},
        {QStringLiteral(":/Images/pulse-range.svg"), QStringLiteral("#D9342B")},
        {QStringLiteral(":/icons/record.svg"), QStringLiteral("#D9342B")},
        {QStringLiteral(":/Images/heart-off.svg"), QStringLiteral("#999999")},
        {QStringLiteral(":/Images/pulse-range-off.svg"), QStringLiteral("#999999")},
        {QStringLiteral(":/Images/star-outline.svg"), QStringLiteral("#999999")},
        {QStringLiteral(":/Images/star.svg"), QStringLiteral("#F2A900")},
    };
    return colours;
}

bool isDarkVariant(const QString &path)
{
    return path.endsWith(QLatin1String("-dark.svg"));
}

// The icons of the kit and of the application: every SVG below ":/icons" and
// ":/Images", subfolders included.
QStringList iconPaths()
{
    QStringList paths;
    for (const char *root : {":/icons", ":/Images"}) {
        QDirIterator it(QString::fromLatin1(root), {QStringLiteral("*.svg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(it.next());
    }
    paths.sort();
    return paths;
}

QString svgText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The still picture: an animated icon is drawn at the moment of drawing, and
// two drawings a few milliseconds apart on a loaded machine differ.
QImage render(QByteArray svg, int size)
{
    static const QRegularExpression animation(QStringLiteral("<animate[A-Za-z]*\\b[^>]*/>"));
    svg = QString::fromUtf8(svg).remove(animation).toUtf8();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

struct Coverage
{
    int inked = 0;  // pixels at least half opaque
    int strays = 0; // inked pixels far from the expected colour
};

Coverage coverage(const QImage &image, const QColor &expected)
{
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() < 128)
                continue;
            ++result.inked;
            const int distance = qAbs(colour.red() - expected.red()) + qAbs(colour.green() - expected.green())
                                 + qAbs(colour.blue() - expected.blue());
            if (distance > 90)
                ++result.strays;
        }
    }
    return result;
}

} // namespace

// Every icon draws at the size the widgets show it, in the colour the themes
// expect: the ink "#303030" that the dark theme recolours to white, or a
// colour of its own that stays in both themes.
class tst_IconSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(kavtest::useApplicationFont()); }

    void drawsInItsColour_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList paths = iconPaths();
        QVERIFY(paths.contains(QStringLiteral(":/Images/DravisoneDevices/Kavrolinth.svg")));
        for (const QString &path : paths)
            QTest::newRow(qPrintable(path)) << path;
    }

    void drawsInItsColour()
    {
        QFETCH(QString, path);
        const QString text = svgText(path);
        QVERIFY(!text.isEmpty());

        // The colours written in the file: the ink alone, or the icon's own.
        static const QRegularExpression colourLiteral(QStringLiteral("#[0-9A-Fa-f]{3,6}\\b"));
        QString expected = isDarkVariant(path) ? QStringLiteral("#FFF") : ownColours().value(path, Ink);
        auto literals = colourLiteral.globalMatch(text);
        while (literals.hasNext()) {
            const QString literal = literals.next().captured();
            QVERIFY2(QColor(literal) == QColor(expected),
                     qPrintable(QStringLiteral("%1 uses %2, expected only %3").arg(path, literal, expected)));
        }
        QVERIFY2(!text.contains(QLatin1String("currentColor")), qPrintable(path));

        // Light: drawn at 32 px, visibly, in its colour.
        const QImage light = render(text.toUtf8(), 32);
        const Coverage plain = coverage(light, QColor(expected));
        QVERIFY2(plain.inked >= 32, qPrintable(QStringLiteral("%1 draws %2 pixels").arg(path).arg(plain.inked)));
        QVERIFY2(plain.strays == 0, qPrintable(QStringLiteral("%1: %2 pixels off its colour").arg(path).arg(plain.strays)));

        // Dark: recoloured the way the themes do it.
        const QString recoloured = MediaHelper::recolorSVG(path, QStringLiteral("#FFF"), Ink);
        const QImage dark = render(recoloured.toUtf8(), 32);
        if (expected == Ink) {
            const Coverage white = coverage(dark, Qt::white);
            QVERIFY2(white.inked >= plain.inked / 2, qPrintable(path));
            QVERIFY2(white.strays == 0,
                     qPrintable(QStringLiteral("%1: %2 pixels stay dark when recoloured").arg(path).arg(white.strays)));
        } else {
            QCOMPARE(dark, light);
        }
    }

    // A sheet of every icon, plain on light and recoloured on dark, at the
    // sizes the widgets use, to look at.
    void contactSheet()
    {
        const QStringList paths = iconPaths();
        const int columns = 6;
        const QSize cell(190, 92);
        const int rows = int((paths.size() + columns - 1) / columns);
        QImage sheet(columns * cell.width(), rows * cell.height(), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        QFont font = QGuiApplication::font();
        font.setPixelSize(11);
        painter.setFont(font);
        for (int i = 0; i < paths.size(); ++i) {
            const QString &path = paths.at(i);
            const QPoint origin((i % columns) * cell.width(), (i / columns) * cell.height());
            const QRect darkHalf(origin + QPoint(cell.width() / 2, 0), QSize(cell.width() / 2, 64));
            painter.fillRect(darkHalf, QColor("#2B2B2B"));
            const QByteArray plain = svgText(path).toUtf8();
            const QByteArray recoloured =
                (isDarkVariant(path) ? svgText(path) : MediaHelper::recolorSVG(path, QStringLiteral("#FFF"), Ink)).toUtf8();
            const QByteArray onLight = isDarkVariant(path) ? MediaHelper::recolorSVG(path, Ink, QStringLiteral("#FFF")).toUtf8() : plain;
            painter.drawImage(origin + QPoint(8, 16), render(onLight, 32));
            painter.drawImage(origin + QPoint(52, 20), render(onLight, 24));
            painter.drawImage(darkHalf.topLeft() + QPoint(8, 16), render(recoloured, 32));
            painter.drawImage(darkHalf.topLeft() + QPoint(52, 20), render(recoloured, 24));
            painter.setPen(QColor("#303030"));
            painter.drawText(QRect(origin + QPoint(4, 66), QSize(cell.width() - 8, 22)), Qt::AlignLeft | Qt::AlignVCenter,
                             QString(path).remove(QStringLiteral(":/Images/")).remove(QStringLiteral(":/")));
        }
        painter.end();
        const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/icon-contact-sheet.png");
        QVERIFY2(sheet.save(file), qPrintable(file));
    }
};

QTEST_MAIN(tst_IconSet)
#include "tst_IconSet.moc"
