/*
 * Checks the battery and heart rate indicators mostly by what they paint. The battery widget has a
 * small form fed through setLevel() and a header form that follows a hub, with a generated device
 * started and stopped to drive it. Images are grabbed and measured: the charge by its colour, the
 * rate text by its contrast with the page. The heart rate widget is read through its text and icon
 * page.
 */
#include <QLabel>
#include <QtTest>

#include "BatteryWidget.h"
#include "GeneratorHub.h"
#include "HeartRateWidget.h"
#include "PaintTestSupport.h"
#include "StyleHelper.h"
#include "TestSupport.h"
#include "TestVorbexCore.h"
#include "ThemeTestSupport.h"
#include "VirtualDevicesSettings.h"

namespace {

// Loose bounds for a bright blue-cyan, so slightly blended pixels still count. White fails on its
// red channel.
bool isCharge(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 100 && qGreen(pixel) > 150;
}

// Width of the painted charge: from its left edge at x = 5 to the rightmost
// pixel of the charge colour in the gauge's middle rows.
int chargeWidth(const QImage &image)
{
    // -1 means no such pixel was found and becomes width 0. Otherwise both ends count: a rightmost
    // pixel at x = 25 gives 25 - 5 + 1 = 21, the full gauge.
    int right = -1;
    for (int y = 5; y < image.height() - 4; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isCharge(image.pixel(x, y)))
                right = std::max(right, x);
    return right < 0 ? 0 : right - 5 + 1;
}

} // namespace

class tst_DeviceIndicators : public QObject
{
    Q_OBJECT
private slots:
    void chargeOfTheButtonForm_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("width");
        // The full width is 21 pixels. Half of it, 10.5, shows as 10, while 5 % would be about 1
        // pixel and is raised to the minimum of 2.
        QTest::newRow("5 %: the minimum") << 5 << 2;
        QTest::newRow("50 %") << 50 << 10;
        QTest::newRow("100 %") << 100 << 21;
        QTest::newRow("130 % shows full") << 130 << 21;
    }
    void chargeOfTheButtonForm()
    {
        QFETCH(int, level);
        QFETCH(int, width);
        BatteryWidget battery;
        QCOMPARE(battery.size(), QSize(32, 16));
        battery.setLevel(level);
        // The widget caps the level itself: after 130 it reports 100.
        QCOMPARE(battery.level(), std::min(level, 100));
        QCOMPARE(chargeWidth(battery.grab().toImage()), width);
    }

    void noLevelDrawsNoGauge()
    {
        BatteryWidget battery;
        // -1 stands for an unknown level, the same value the header form reports after a stop.
        battery.setLevel(-1);
        QCOMPARE(chargeWidth(battery.grab().toImage()), 0);
    }

    void rateText_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("250") << 250 << "250 Hz";
        // The last value before the unit changes: 999 stays in Hz, 1000 becomes 1 kHz.
        QTest::newRow("999") << 999 << "999 Hz";
        QTest::newRow("1000") << 1000 << "1 kHz";
        QTest::newRow("2000") << 2000 << "2 kHz";
    }
    void rateText()
    {
        QFETCH(int, rate);
        QFETCH(QString, text);
        QCOMPARE(BatteryWidget::rateText(rate), text);
    }

    // The header form follows the hub: a start fills the tool tip, a stop
    // empties it and leaves the last known rate in place of the gauge.
    void headerFormFollowsTheDevice_data()
    {
        QTest::addColumn<int>("rate");
        QTest::newRow("250 Hz") << 250;
        QTest::newRow("1000 Hz") << 1000;
    }
    void headerFormFollowsTheDevice()
    {
        QFETCH(int, rate);
        GeneratorHub generator;
        TestVorbexCore &hub = generator.hub;
        BatteryWidget battery(&hub);
        QCOMPARE(battery.size(), QSize(32, 32));
        // Started after the widget is built, so the tool tip and the rate must come from the hub's
        // news and not from the constructor.
        QVERIFY(generator.start(QStringLiteral("ECG"), rate));
        QVERIFY2(battery.toolTipHtml().startsWith(QStringLiteral("<b>GeneratorDevice</b>")),
                 qPrintable(battery.toolTipHtml()));
        QVERIFY(battery.toolTipHtml().contains(QString::number(rate)));
        QCOMPARE(battery.rate(), rate);

        hub.stopDevice();
        // The stop may reach the widget through queued calls, so these are delivered before its
        // state is read.
        kavtest::deliverQueued();
        QCOMPARE(battery.toolTip(), QString());
        QCOMPARE(battery.level(), -1);
        QCOMPARE(battery.caption(), QString());
        // The rate is drawn where the gauge was.
        const QImage image = battery.grab().toImage();
        QVERIFY(kavtest::strongestContrast(image, image.rect(), StyleHelper::ThemeColor("--n-bg", Qt::white)) > 3);
    }

    // The rate is nine-pixel text in the gauge's colour: in each theme, also
    // after a live switch, a shade of it that stays readable on the page.
    void rateReadableInEachTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("switchLive");
        QTest::newRow("light") << "light" << false;
        QTest::newRow("dark after a switch") << "dark" << true;
        QTest::newRow("dark built fresh") << "dark" << false;
    }
    void rateReadableInEachTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, switchLive);
        QVERIFY(kavtest::useApplicationFont());
        StyleHelper *manager = StyleHelper::Instance();
        kavtest::registerApplicationThemes(manager);
        // The live row starts in light and changes only after the widget exists and has a rate, so
        // a colour kept from the first theme would show as poor contrast.
        manager->selectTheme(switchLive ? QStringLiteral("light") : theme);
        QWidget page;
        page.setObjectName(QStringLiteral("winbg"));
        page.setAttribute(Qt::WA_StyledBackground);
        page.resize(80, 40);
        GeneratorHub generator;
        auto *battery = new BatteryWidget(&generator.hub, &page);
        battery->move(4, 4);
        QVERIFY(generator.start(QStringLiteral("ECG")));
        if (switchLive)
            manager->selectTheme(theme);
        QCoreApplication::processEvents();
        const QImage image = kavtest::grabImage(&page);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("battery-rate-%1%2").arg(theme, switchLive ? "-live" : "")));
        // This pixel lies outside the widget, which starts at 4, 4, so it shows the bare page. The
        // check below then makes sure the page really wears the theme.
        const QColor background = kavtest::pixelAt(image, 1, 1);
        QVERIFY2(StyleHelper::ContrastRatio(background, StyleHelper::ThemeColor("--n-bg")) < 1.1,
                 qPrintable(background.name()));
        const QRect area(battery->pos(), battery->size());
        const double contrast = kavtest::strongestContrast(image, area, background);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        // As tall as the page's text and whole: the ink stays inside the
        // widget and its digits reach the height of the font's capitals.
        QRect ink;
        // Gathers the smallest rectangle around all pixels that stand out clearly; faint edge
        // pixels below a ratio of 2 are left out. With no such pixel it stays null, and contains()
        // then returns false.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (StyleHelper::ContrastRatio(image.pixelColor(x, y), background) >= 2.0)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(area.contains(ink));
        QVERIFY2(ink.left() > area.left() && ink.right() < area.right(), "the rate touches the widget's edge");
        // Created after the grab, so its text is not in the measured image. Polishing applies the
        // style's font before the metrics are read; one pixel less than the capitals is tolerated.
        QLabel label(QStringLiteral("Device"), &page);
        label.ensurePolished();
        const int capitals = label.fontMetrics().capHeight();
        QVERIFY2(ink.height() >= capitals - 1, qPrintable(QStringLiteral("%1 px, capitals %2 px").arg(ink.height()).arg(capitals)));
        generator.hub.stopDevice();
        kavtest::deliverQueued();
        // The style helper is a shared instance, so the light theme is put back for the tests that
        // follow.
        manager->selectTheme(QStringLiteral("light"));
    }

    void heartRate_data()
    {
        QTest::addColumn<int>("bpm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        // Page 0 goes with a known rate, page 1 with none; zero and negative values both count as
        // none.
        QTest::newRow("61") << 61 << "61 BPM" << 0;
        QTest::newRow("0") << 0 << "" << 1;
        QTest::newRow("negative") << -3 << "" << 1;
    }
    void heartRate()
    {
        QFETCH(int, bpm);
        QFETCH(QString, text);
        QFETCH(int, page);
        HeartRateWidget widget;
        QCOMPARE(widget.iconPage(), 1);
        // A valid rate comes first, so that 0 and -3 have to clear something. The widget starts on
        // page 1, and without this step those rows would pass even if nothing happened.
        widget.setHeartRate(72);
        widget.setHeartRate(bpm);
        QCOMPARE(widget.text(), text);
        QCOMPARE(widget.iconPage(), page);
    }
};

QTEST_MAIN(tst_DeviceIndicators)
#include "tst_DeviceIndicators.moc"
