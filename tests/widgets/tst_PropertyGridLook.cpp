#include <QtTest>

#include "AbstractMetaDescription.h"
#include "BasePropertyView.h"
#include "PaintTestSupport.h"
#include "PropertyListControl.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"
#include "StyleHelper.h"
#include "ThemeTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

StyleHelper *manager()
{
    return StyleHelper::Instance();
}

// Pixels inside area within tolerance of the colour: the ink of that colour.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    const QRect inside = area & image.rect();
    return inside.width() * inside.height() - kavtest::inkCount(image, inside, colour, tolerance);
}

QRect rectIn(QWidget *window, QWidget *widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

// The whole property grid of a settings object with every kind of property,
// in two categories and the uncategorised group, rendered in the light and
// dark themes to property-grid-<theme>.png beside the test executable.
class tst_PropertyGridLook : public QObject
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
        manager()->selectTheme(QStringLiteral("light"));
    }

    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << "light" << QColor("#FFFFFF") << QColor("#000000");
        QTest::newRow("dark") << "dark" << QColor("#222222") << QColor("#FFFFFF");
    }

    void look()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        manager()->selectTheme(theme);

        PropertySettingsFixture settings;
        for (const char *name : {"Enabled", "Count", "Gain", "Band", "Volume", "Tint", "Glass"})
            kavtest::describe(settings, name)->category = QStringLiteral("1.Values");
        for (const char *name : {"Name", "Notes", "Recording", "Folder", "Language", "Items"})
            kavtest::describe(settings, name)->category = QStringLiteral("2.Texts");

        QWidget window;
        window.setObjectName(QStringLiteral("winbg"));
        auto *column = new QVBoxLayout(&window);
        auto *grid = new PropertyListControl(&settings);
        column->addWidget(grid);
        window.resize(640, 1200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        kavtest::settle();
        // The whole grid fits: nothing is scrolled away.
        QScrollArea *scroll = grid->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        const QImage image = kavtest::grabImage(&window);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("property-grid-%1").arg(theme)));

        // The scroll area and its inner widget are transparent: the spare
        // column right of the views shows the window's background, also in
        // the dark theme where a scroll area would paint its base colour.
        const QRect gridRect = rectIn(&window, grid);
        const QWidget *nameView = grid->getWidgetInfo("Count").editor;
        const int spareX = gridRect.right() - 4;
        QVERIFY(spareX > nameView->mapTo(&window, QPoint(nameView->width(), 0)).x());
        for (const char *name : {"Enabled", "Name", "Loose"}) {
            QWidget *view = grid->getWidgetInfo(name).editor;
            const int y = view->mapTo(&window, QPoint(0, view->height() / 2)).y();
            QVERIFY2(kavtest::sameColour(kavtest::pixelAt(image, spareX, y), background, 2), name);
        }
        // Below the last row the stretching row is background as well.
        QVERIFY(kavtest::sameColour(kavtest::pixelAt(image, gridRect.center().x(), gridRect.bottom() - 4),
                                    background, 2));

        // Headers are written in the theme's text colour, clear of their
        // editors; at its default a value offers no reset: no button shows.
        for (const char *name : {"Count", "Name", "Loose", "Enabled"}) {
            QWidget *header = grid->getWidgetInfo(name).header;
            const QRect area = rectIn(&window, header);
            QVERIFY2(pixelsNear(image, area, text, 60) > 10, name);
            QVERIFY2(kavtest::inkCount(image, area, background) > 10, name);
            const QRect editor = rectIn(&window, grid->getWidgetInfo(name).editor);
            const QRect ink = kavtest::colourBounds(image, text, 100, area);
            QVERIFY2(editor.left() - ink.right() >= 8, name);
        }
        for (BasePropertyView *view : grid->findChildren<BasePropertyView *>()) {
            QPushButton *reset = view->getDefaultButton();
            if (!reset || reset->isChecked())
                continue;
            QVERIFY2(kavtest::inkCount(image, rectIn(&window, reset), background, 2) == 0,
                     qPrintable(view->getDescription()->name));
        }

        // Category labels: one per group, in order, bold and larger than the
        // headers, in the text colour.
        QList<QLabel *> labels;
        for (QLabel *label : grid->findChildren<QLabel *>()) {
            if (label->objectName() == QLatin1String("propertyCategoryLabel"))
                labels.append(label);
        }
        std::sort(labels.begin(), labels.end(), [&window](QLabel *a, QLabel *b) {
            return a->mapTo(&window, QPoint()).y() < b->mapTo(&window, QPoint()).y();
        });
        QCOMPARE(labels.size(), 3);
        QCOMPARE(labels.at(0)->text(), QString("1.Values"));
        QCOMPARE(labels.at(2)->text(), QString("Other"));
        QWidget *header = grid->getWidgetInfo("Count").header;
        for (QLabel *label : labels) {
            QVERIFY(label->font().bold());
            const QRect area = rectIn(&window, label);
            QVERIFY(pixelsNear(image, area, text, 60) > 20);
            const QRect ink = kavtest::colourBounds(image, text, 60, area);
            const QRect headerInk = kavtest::colourBounds(image, text, 60, rectIn(&window, header));
            QVERIFY2(ink.height() > headerInk.height(), qPrintable(label->text()));
            // The label keeps its distance above the first row of its group.
            QVERIFY(ink.top() >= area.top() + 10);
        }
    }
};

QTEST_MAIN(tst_PropertyGridLook)
#include "tst_PropertyGridLook.moc"
