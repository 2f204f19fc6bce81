#include <QtTest>

#include "RRSpectrumWidget.h"
#include "SpectrumAxes.h"
#include "StyleHelper.h"
#include "support/PanelTestSupport.h"

#include <QCheckBox>
#include <QPainter>

namespace A = SpectrumAxes;

namespace {

// A bare analysis with n accepted intervals and a spectrum of `bins` bins
// 0.01 Hz apart.
void setSpectrum(Experiment &experiment, int intervals, const QList<float> &amplitudes)
{
    kavtest::setIntervals(experiment, QList<int>(intervals, 800));
    experiment.bands = KavrolinthCommon::defaultBands(KavrolinthCommon::Human);
    experiment.rrSpectrum = amplitudes;
    experiment.rrSpectrumFrequencies.clear();
    for (int i = 0; i < amplitudes.size(); ++i)
        experiment.rrSpectrumFrequencies.append(0.01f * i);
}

int inkIn(const QImage &image, const QRect &area)
{
    return kavtest::inkBounds(image, area, kavtest::themeColour("--n-bg")).isEmpty() ? 0 : 1;
}

} // namespace

// The RR spectrum panel: round axis ends and tick counts, the band colours of
// the bars, the too-little-data text for the analysis window, a spectrum of
// zeros, and the smoothing switch.
class tst_RRSpectrumWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(kavtest::useApplicationLook());
    }

    void niceCeil_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("nice");
        QTest::newRow("347") << 347.0f << 400.0f;
        QTest::newRow("12") << 12.0f << 20.0f;
        QTest::newRow("10") << 10.0f << 10.0f;
        QTest::newRow("1.5") << 1.5f << 2.0f;
        QTest::newRow("1") << 1.0f << 1.0f;
        QTest::newRow("0.5") << 0.5f << 0.5f;
        QTest::newRow("0.0347") << 0.0347f << 0.04f;
        QTest::newRow("0") << 0.0f << 0.0f;
    }
    void niceCeil()
    {
        QFETCH(float, x);
        QFETCH(float, nice);
        QCOMPARE(A::niceCeil(x), nice);
    }

    void tickCount_data()
    {
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("count");
        for (auto [room, count] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 2}, {7, 4}, {8, 8}})
            QTest::addRow("%d", room) << room << count;
    }
    void tickCount()
    {
        QFETCH(int, room);
        QFETCH(int, count);
        QCOMPARE(A::tickCount(room), count);
    }

    // Round steps whose ticks all lie inside the span, no more of them than
    // the labels have room for.
    void tickStep_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("room");
        QTest::addColumn<double>("step");
        QTest::newRow("0.53 Hz, two labels") << 0.53 << 2 << 0.5;
        QTest::newRow("0.64 Hz, three labels") << 0.64 << 3 << 0.25;
        QTest::newRow("0.53 Hz, four labels") << 0.53 << 4 << 0.2;
        QTest::newRow("no quarters under a tenth") << 0.053 << 3 << 0.02;
        QTest::newRow("0.53 Hz, eight labels") << 0.53 << 8 << 0.1;
        QTest::newRow("0.3 Hz, three labels") << 0.3 << 3 << 0.1;
        QTest::newRow("2 Hz, one label") << 2.0 << 1 << 2.0;
        QTest::newRow("0.53 Hz, one label") << 0.53 << 1 << 0.5;
        QTest::newRow("no room counts as one") << 0.53 << 0 << 0.5;
        QTest::newRow("never finer than two decimals") << 0.03 << 8 << 0.01;
        QTest::newRow("empty span") << 0.0 << 4 << 0.0;
    }
    void tickStep()
    {
        QFETCH(double, span);
        QFETCH(int, room);
        QFETCH(double, step);
        QCOMPARE(A::tickStep(span, room), step);
    }

    void binsKeepTheirBandColour()
    {
        const QList<SpectrumBand> bands{{"VLF", {0.015, 0.045}}, {"LF", {0.045, 0.145}}, {"HF", {0.145, 0.255}},
                                        {"UHF", {0.255, 0.405}}, {"TP", {0.0, 0.405}}};
        const QList<int> colours = A::binBands(60, 0.01f, bands);
        QCOMPARE(colours.at(1), -1); // below the first band: no bar
        QCOMPARE(colours.at(2), int(KavrolinthCommon::VLFBand));
        QCOMPARE(colours.at(10), int(KavrolinthCommon::LFBand));
        QCOMPARE(colours.at(20), int(KavrolinthCommon::HFBand));
        QCOMPARE(colours.at(30), int(KavrolinthCommon::UHFBand));
        QCOMPARE(colours.at(59), int(KavrolinthCommon::UHFBand)); // past UHF: stays UHF, TP never colours
        // Where two bands share an edge, the later one wins.
        const QList<int> shared = A::binBands(3, 0.5f, {{"VLF", {0, 0.5}}, {"LF", {0.5, 1}}, {"TP", {0, 1}}});
        QCOMPARE(shared, (QList<int>{0, 1, 1}));
    }

    void enoughDataCountsTheWindow_data()
    {
        QTest::addColumn<int>("intervals");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("15") << 15 << 0 << false;
        QTest::newRow("16") << 16 << 0 << true;
        QTest::newRow("400 in the record, 15 in the window") << 400 << 385 << false;
        QTest::newRow("400 in the record, 16 in the window") << 400 << 384 << true;
    }
    void enoughDataCountsTheWindow()
    {
        QFETCH(int, intervals);
        QFETCH(int, offset);
        QFETCH(bool, drawn);
        QCOMPARE(A::windowIntervals(intervals, offset) >= A::kMinimumIntervals, drawn);

        auto experiment = kavtest::bareExperiment();
        setSpectrum(*experiment, intervals, QList<float>(50, 1.0f));
        experiment->segments[0].start = offset;
        RRSpectrumWidget panel;
        panel.resize(400, 232);
        panel.setExperiment(experiment.get());
        const QImage image = kavtest::paintedImage(&panel);
        // The text sits in the middle, the bars along the bottom.
        const QRect middle(120, 32 + 80, 160, 40);
        const QColor notice = StyleHelper::ReadableOn(QColor("#999999"), kavtest::themeColour("--n-bg"), 4.5);
        const bool grey = !kavtest::colourBounds(image, notice, 30, middle).isEmpty();
        const bool bars = !kavtest::colourBounds(image, QColor("#B3442B"), 0).isEmpty();
        QCOMPARE(grey, !drawn);
        QCOMPARE(bars, drawn);
    }

    void barsInBandColours()
    {
        auto experiment = kavtest::bareExperiment();
        setSpectrum(*experiment, 300, QList<float>(50, 2.0f));
        RRSpectrumWidget panel;
        panel.resize(400, 232);
        panel.setExperiment(experiment.get());
        const QImage image = kavtest::paintedImage(&panel);
        const QFontMetrics metrics(panel.getFont(), const_cast<QImage *>(&image));
        const int lw = metrics.horizontalAdvance("#####");
        // The frequency axis leaves room for its unit at its end.
        const double barWidth = (400.0 - lw - 18 - metrics.horizontalAdvance(RRSpectrumWidget::tr("Hz")) - 4) / 50;
        const int y = 232 - 20 - 10; // just above the frequency axis
        const auto bin = [&](int i) { return image.pixelColor(lw + int((i + 0.5) * barWidth), y - 12); };
        QCOMPARE(bin(2), QColor("#999999"));
        QCOMPARE(bin(10), QColor("#B3442B"));
        QCOMPARE(bin(30), QColor("#EE6655"));
        QCOMPARE(bin(45), QColor("#CCCCCC"));
        QCOMPARE(bin(0), kavtest::themeColour("--n-bg"));
    }

    // The amplitude labels are whole at the left of the axis, the widest
    // too ("100.0K" is wider than the five digits the column once held, and
    // showed as "00.0K" at 1280x720), on a narrow panel and a wide one.
    void amplitudeLabelsAreWhole_data()
    {
        QTest::addColumn<float>("peak");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("top");
        for (int width : {240, 400}) {
            QTest::addRow("100.0K, %d pixels", width) << 95000.0f << width << "100.0K";
            QTest::addRow("5.0K, %d pixels", width) << 4200.0f << width << "5.0K";
            QTest::addRow("1000, %d pixels", width) << 1000.0f << width << "1000";
            QTest::addRow("0.04, %d pixels", width) << 0.0347f << width << "0.04";
        }
    }

    void amplitudeLabelsAreWhole()
    {
        QFETCH(float, peak);
        QFETCH(int, width);
        QFETCH(QString, top);
        QCOMPARE(A::amplitudeLabel(A::niceCeil(peak)), top);
        QList<float> amplitudes(50, peak / 10);
        amplitudes[12] = peak;
        auto experiment = kavtest::bareExperiment();
        setSpectrum(*experiment, 300, amplitudes);
        RRSpectrumWidget panel;
        panel.resize(width, 232);
        panel.setExperiment(experiment.get());
        const QImage image = kavtest::paintedImage(&panel);
        QVERIFY(kavtest::saveLook(image, QStringLiteral("spectrum-labels-%1").arg(QTest::currentDataTag()).replace(' ', '-')));
        const QColor background = kavtest::themeColour("--n-bg");
        const QFontMetrics metrics(panel.getFont(), const_cast<QImage *>(&image));
        const int lineHeight = metrics.height() + 1;
        const int plotTop = panel.headerHeight() + lineHeight;
        const int plotBottom = 232 - lineHeight - 4;
        // The amplitude axis: the first column inked down the plot's height.
        int axis = -1;
        for (int x = 0; x < width && axis < 0; ++x) {
            bool whole = true;
            for (int y = plotTop + 2; y < plotBottom - 2 && whole; ++y)
                whole = !kavtest::sameColour(kavtest::pixelAt(image, x, y), background, 20);
            if (whole)
                axis = x;
        }
        QVERIFY(axis > 0);
        // The top label, centred on the top grid line, left of the tick mark.
        const QRect label = kavtest::inkBounds(image, QRect(0, plotTop - lineHeight / 2, axis - 2, lineHeight), background);
        QVERIFY(!label.isEmpty());
        QVERIFY2(label.left() >= 1, "the label is cut at the panel's edge");
        // As wide as the text drawn alone.
        QImage alone(200, 40, QImage::Format_ARGB32);
        alone.fill(Qt::white);
        {
            QPainter painter(&alone);
            painter.setFont(panel.getFont());
            painter.setPen(Qt::black);
            painter.drawText(QRect(20, 0, 180, 40), Qt::AlignLeft | Qt::AlignVCenter, top);
        }
        const QRect whole = kavtest::inkBounds(alone, alone.rect(), Qt::white);
        QVERIFY2(std::abs(label.width() - whole.width()) <= 1,
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(label.width()).arg(whole.width())));
    }

    void zeroSpectrumDrawsEmptyAxes()
    {
        auto experiment = kavtest::bareExperiment();
        setSpectrum(*experiment, 300, QList<float>(50, 0.0f));
        RRSpectrumWidget panel;
        panel.resize(400, 232);
        panel.setExperiment(experiment.get());
        const QImage image = kavtest::paintedImage(&panel);
        // No bars (the grey band colours are left out: text edges take greys).
        QVERIFY(kavtest::colourBounds(image, QColor("#B3442B")).isEmpty());
        QVERIFY(kavtest::colourBounds(image, QColor("#EE6655")).isEmpty());
        // The axes and the frequency labels are there.
        QVERIFY(inkIn(image, QRect(40, 160, 360, 72)));
    }

    void smoothingSwitch()
    {
        auto experiment = kavtest::bareExperiment();
        RRSpectrumWidget panel;
        QVERIFY(panel.smoothingBox()->isChecked());
        panel.smoothingBox()->setChecked(false); // no analysis: only the box
        panel.setExperiment(experiment.get());
        QVERIFY(experiment->smoothing);          // a new analysis keeps its own
        QVERIFY(!panel.smoothingBox()->isChecked());
        QSignalSpy updated(experiment.get(), &Experiment::statsUpdated);
        panel.smoothingBox()->setChecked(true);
        panel.smoothingBox()->setChecked(false);
        QVERIFY(!experiment->smoothing);
        QCOMPARE(updated.count(), 2);
    }
};

QTEST_MAIN(tst_RRSpectrumWidget)
#include "tst_RRSpectrumWidget.moc"
