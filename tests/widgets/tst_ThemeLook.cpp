/*
 * Renders one panel of widgets and a separate placeholder field under the application's themes and
 * checks colours in the grabbed images. initTestCase() builds the panel once and static pointers
 * share it with the rest; each themedPixels row then switches the live panel, grabs it and samples
 * points chosen to miss text and borders. placeholderReadableFromTheStart builds its own window
 * for each row, because the order of building and choosing the theme is what it varies. colourAt
 * and extremePixel turn widget coordinates into pixels of the grab.
 */
#include <QtTest>

#include "StyleHelper.h"
#include "PaintTestSupport.h"
#include "ThemeTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Renders a small panel of the kit's widgets in both themes to
// look-<theme>.png beside the test executable (for a person to look at) and
// checks the pixels that carry the theme.
class tst_ThemeLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        // A QVERIFY inside buildPanel() returns only from that method, but its failure still
        // counts against initTestCase().
        buildPanel();
    }

    void themedPixels_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("field");
        QTest::addColumn<QColor>("button");
        QTest::addColumn<QColor>("pane");
        QTest::newRow("light") << "light" << QColor("#FFF") << QColor("#FFF") << QColor("#E6E6E6") << QColor("#F6F6F6");
        QTest::newRow("dark") << "dark" << QColor("#222") << QColor("#333") << QColor("#363636") << QColor("#444");
    }
    void themedPixels()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, background);
        QFETCH(QColor, field);
        QFETCH(QColor, button);
        QFETCH(QColor, pane);
        const QColor accent("#C44");

        StyleHelper::Instance()->selectTheme(theme);
        QCOMPARE(StyleHelper::Instance()->currentTheme(), theme);
        QCoreApplication::processEvents();
        const QImage image = panel->grab().toImage();
        const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/look-%1.png").arg(theme);
        QVERIFY2(image.save(file), qPrintable(file));

        // (2, 2) lies inside the 12-pixel margin of the grid, where only the panel itself is
        // painted.
        QCOMPARE(colourAt(image, panel, QPoint(2, 2)), background);
        QCOMPARE(colourAt(image, swatch, swatch->rect().center()), accent);
        // Four pixels from the left edge is inside the button but short of its centred caption; in
        // the line edit the text starts at the left, so the sample is taken near the right end.
        QCOMPARE(colourAt(image, checkedButton, QPoint(4, checkedButton->height() / 2)), accent);
        QCOMPARE(colourAt(image, plainButton, QPoint(4, plainButton->height() / 2)), button);
        QCOMPARE(colourAt(image, lineEdit, QPoint(lineEdit->width() - 4, lineEdit->height() / 2)), field);
        QCOMPARE(colourAt(image, tabPage, QPoint(4, 4)), pane);

        // Text takes the theme's text colour: the darkest (light theme) or
        // lightest (dark theme) pixel of the caption is that colour.
        const QColor text = StyleHelper::ThemeColor(QStringLiteral("--n-text"));
        QCOMPARE(extremePixel(image, caption, StyleHelper::Instance()->isDark()), text);

        // An empty field's placeholder reads as text must (4.5:1).
        const QRect hint(placeholderEdit->mapTo(panel, QPoint()), placeholderEdit->size());
        // Cutting 3 pixels from each side leaves out the field's frame, whose colour would
        // otherwise count as ink against the field.
        const double ratio = kavtest::strongestContrast(image, hint.adjusted(3, 3, -3, -3), field);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    // A field made after the theme was chosen (every field of the program at
    // start-up) reads its placeholder at 4.5:1 as well as one that lived
    // through a switch; the switch mends the palette in another order.
    void placeholderReadableFromTheStart_data()
    {
        QTest::addColumn<QString>("builtIn");
        QTest::addColumn<QString>("shownIn");
        // Where both names agree the field is built in the theme it is shown in; where they differ
        // the theme changes after the window is up.
        QTest::newRow("light, built fresh") << "light" << "light";
        QTest::newRow("dark, built fresh") << "dark" << "dark";
        QTest::newRow("dark after a live switch") << "light" << "dark";
        QTest::newRow("light after a live switch") << "dark" << "light";
    }
    void placeholderReadableFromTheStart()
    {
        QFETCH(QString, builtIn);
        QFETCH(QString, shownIn);
        // Has to come before the field is constructed: the fresh rows are about the palette a new
        // field gets from the theme already in force.
        StyleHelper::Instance()->selectTheme(builtIn);
        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        auto *layout = new QVBoxLayout(&window);
        auto *filter = new QLineEdit;
        filter->setPlaceholderText(QStringLiteral("Filter..."));
        // Without the focus: the text cursor, drawn in the text's colour,
        // would pass for the placeholder's ink.
        filter->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(filter);
        window.resize(240, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (shownIn != builtIn) {
            StyleHelper::Instance()->selectTheme(shownIn);
            QCoreApplication::processEvents();
        }
        const QImage image = window.grab().toImage();
        // Turns the row's name into a file name: "light, built fresh" becomes
        // placeholder-light-built-fresh.
        kavtest::saveLook(image, QStringLiteral("placeholder-%1").arg(QString::fromLatin1(QTest::currentDataTag()))
                                     .replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')));
        const QColor field = StyleHelper::ThemeColor(QStringLiteral("--n-field-bg"));
        const QRect hint(filter->mapTo(&window, QPoint()), filter->size());
        const double ratio = kavtest::strongestContrast(image, hint.adjusted(3, 3, -3, -3), field);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    void cleanupTestCase()
    {
        // The panel has no parent, so it is deleted here, while the application still exists; the
        // widgets the other pointers name sit inside it and go with it.
        delete panel;
    }

private:
    void buildPanel()
    {
        panel = new QFrame;
        panel->setObjectName(QStringLiteral("winbg"));
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(12, 12, 12, 12);

        caption = new QLabel(QStringLiteral("Heart rate"));
        grid->addWidget(caption, 0, 0);
        swatch = new QLabel;
        // The label has no text, so its centre shows nothing but the background, and the object
        // name is what sets it apart from an ordinary label.
        swatch->setObjectName(QStringLiteral("accentBackground"));
        swatch->setFixedSize(60, 20);
        grid->addWidget(swatch, 0, 1);

        plainButton = new QPushButton(QStringLiteral("Search"));
        grid->addWidget(plainButton, 1, 0);
        checkedButton = new QPushButton(QStringLiteral("Record"));
        // setChecked() has no effect on a button that is not checkable, so this comes first.
        checkedButton->setCheckable(true);
        checkedButton->setChecked(true);
        grid->addWidget(checkedButton, 1, 1);

        lineEdit = new QLineEdit(QStringLiteral("Patient"));
        grid->addWidget(lineEdit, 2, 0);
        placeholderEdit = new QLineEdit;
        placeholderEdit->setPlaceholderText(QStringLiteral("Filter..."));
        grid->addWidget(placeholderEdit, 7, 0, 1, 2);
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("Human"), QStringLiteral("Rodent")});
        grid->addWidget(combo, 2, 1);

        auto *check = new QCheckBox(QStringLiteral("Notch 50 Hz"));
        check->setChecked(true);
        grid->addWidget(check, 3, 0);
        auto *spin = new QSpinBox;
        spin->setValue(25);
        grid->addWidget(spin, 3, 1);

        auto *sub = new QLabel(QStringLiteral("mm/s"));
        sub->setObjectName(QStringLiteral("subtext"));
        grid->addWidget(sub, 4, 0);
        auto *link = new QLabel(QStringLiteral("Open folder"));
        link->setObjectName(QStringLiteral("linkButton"));
        grid->addWidget(link, 4, 1);

        auto *tabs = new QTabWidget;
        tabPage = new QWidget;
        // The first tab added becomes the current one. tabPage has to be it, since a hidden page
        // is not painted in the grab.
        tabs->addTab(tabPage, QStringLiteral("Signal"));
        tabs->addTab(new QWidget, QStringLiteral("Spectrum"));
        tabPage->setMinimumSize(200, 30);
        grid->addWidget(tabs, 5, 0, 1, 2);

        auto *scroll = new QScrollBar(Qt::Horizontal);
        scroll->setRange(0, 100);
        scroll->setValue(30);
        grid->addWidget(scroll, 6, 0, 1, 2);

        panel->resize(320, 340);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
    }

    // Maps the point to the panel and then to image pixels: at a device pixel ratio of 2, (10, 20)
    // in the panel is read at (20, 40). Alpha is set to 255 because comparing colours compares
    // alpha as well.
    static QColor colourAt(const QImage &image, QWidget *widget, QPoint point)
    {
        const QPoint inPanel = widget->mapTo(panel, point);
        QColor colour = image.pixelColor(inPanel * image.devicePixelRatio());
        colour.setAlpha(255);
        return colour;
    }

    // Edge pixels of smoothed text are a mix of text and background, so the extreme of lightness
    // is the pure text colour. The search starts from the opposite end, white when it looks for
    // the darkest, so that a real pixel can replace it; among equally light pixels the first one
    // found stays.
    static QColor extremePixel(const QImage &image, QWidget *widget, bool lightest)
    {
        QColor found = lightest ? QColor(Qt::black) : QColor(Qt::white);
        for (int y = 0; y < widget->height(); ++y) {
            for (int x = 0; x < widget->width(); ++x) {
                const QColor colour = colourAt(image, widget, QPoint(x, y));
                if (lightest ? colour.lightness() > found.lightness() : colour.lightness() < found.lightness())
                    found = colour;
            }
        }
        return found;
    }

    static inline QFrame *panel = nullptr;
    static inline QLabel *caption = nullptr;
    static inline QLabel *swatch = nullptr;
    static inline QPushButton *plainButton = nullptr;
    static inline QPushButton *checkedButton = nullptr;
    static inline QLineEdit *lineEdit = nullptr;
    static inline QLineEdit *placeholderEdit = nullptr;
    static inline QWidget *tabPage = nullptr;
};

QTEST_MAIN(tst_ThemeLook)
#include "tst_ThemeLook.moc"
