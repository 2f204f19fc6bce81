#include <QtTest>

#include "BackgroundWork.h"
#include "EDFDataProvider.h"
#include "FileDisposal.h"
#include "GeneralDataGraphic.h"
#include "RecordFileSamples.h"
#include "Screenful.h"
#include "SlowRecordReads.h"
#include "SparseRecord.h"
#include "SyntheticDataProvider.h"
#include "TestSupport.h"

#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

using recordstest::SlowRecordReads;
using recordstest::SyntheticDataProvider;

// The signal graph over computed records at an injected screen resolution
// (5 dots per millimetre, a 127 dpi screen), so every figure is exact.
class tst_GeneralDataGraphic : public QObject
{
    Q_OBJECT
private slots:
    void scaleAndScrollRange();
    void shortRecordHasNoScrollRange();
    void setPosition_data();
    void setPosition();
    void centerOnNearTheEnd();
    void positionsLateInTwoDays_data();
    void positionsLateInTwoDays();
    void markersFromAnnotations();
    void pressSelectsNearbyMarker();
    void nearbyMarkersUseAtLeastOneSample();
    void zeroRateOrScaleDrawsAndComputesNothing_data();
    void zeroRateOrScaleDrawsAndComputesNothing();
    void highlightedChannelDrawnLastOthersDimmed();
    void repaintReadsOnlyTheWindow();
    void hoverLineFollowsTheCursor();
    void recordFileIsReadOnAWorker();
    void readOfAWindowLeftIsDropped();
    void readerLetGoIsClosedOffTheWindowsThread_data();
    void readerLetGoIsClosedOffTheWindowsThread();
};

namespace {

constexpr double kDotsPerMm = 5.0;

void setUp(GeneralDataGraphic &graph, GeneralDataProvider *provider, int width = 1000, float mmPerSecond = 10)
{
    graph.resize(width, 300);
    graph.setDotsPerMillimetre(kDotsPerMm);
    graph.setHorizontalScale(mmPerSecond);
    graph.setDataProvider(provider);
}


} // namespace

void tst_GeneralDataGraphic::scaleAndScrollRange()
{
    SyntheticDataProvider provider(250, 1, 60);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    QCOMPARE(graph.pixelsPerSecond(), 50.0);
    QCOMPARE(graph.window(), 20.0);
    QScrollBar *scroll = graph.scrollBar();
    QCOMPARE(scroll->objectName(), QStringLiteral("scrollWithButtons"));
    QCOMPARE(scroll->singleStep(), 1000);
    QCOMPARE(scroll->pageStep(), 20000);
    QCOMPARE(scroll->minimum(), 0);
    QCOMPARE(scroll->maximum(), 40000);
    QCOMPARE(scroll->geometry(), QRect(0, 300 - 16, 1000, 16));

    // The scroll bar moves the view to the whole second at or below it.
    scroll->setValue(7600);
    QCOMPARE(graph.start(), 7.0);
}

void tst_GeneralDataGraphic::shortRecordHasNoScrollRange()
{
    SyntheticDataProvider provider(250, 1, 10);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    QCOMPARE(graph.scrollBar()->maximum(), 0);
    for (float s : {0.5f, 1.0f, 5.0f, 9.0f})
        graph.setPosition(s);
    QCOMPARE(graph.start(), 0.0);
}

void tst_GeneralDataGraphic::setPosition_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("scrollValue");
    QTest::newRow("rounded down") << 12.7f << 12.0 << 12000;
    QTest::newRow("last full window") << 40.0f << 40.0 << 40000;
    QTest::newRow("beyond duration - window is ignored") << 41.0f << 0.0 << 0;
    QTest::newRow("before the start is ignored") << -3.0f << 0.0 << 0;
}

void tst_GeneralDataGraphic::setPosition()
{
    QFETCH(float, seconds);
    QFETCH(double, start);
    QFETCH(int, scrollValue);
    SyntheticDataProvider provider(250, 1, 60);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    graph.setPosition(seconds);
    QCOMPARE(graph.start(), start);
    QCOMPARE(graph.scrollBar()->value(), scrollValue);
}

void tst_GeneralDataGraphic::centerOnNearTheEnd()
{
    SyntheticDataProvider provider(250, 1, 60.5);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    graph.centerOn(30.2f);
    QCOMPARE(graph.start(), 20.0);
    // Near the end: duration - window, which lands on the whole second below.
    graph.centerOn(59.0f);
    QCOMPARE(graph.start(), 40.0);
}

// Two days at the devices' highest rate: a scroll bar position goes to the
// whole second at or below it, and a pixel, its sample and a marker on that
// sample map onto one another. In single precision 172795999 ms reads as
// 172796 s and 172741000 ms as 172740.992 s.
void tst_GeneralDataGraphic::positionsLateInTwoDays_data()
{
    QTest::addColumn<int>("scrollValue");
    QTest::addColumn<double>("start");
    QTest::newRow("last position") << 172796000 << 172796.0;
    QTest::newRow("a millisecond short of it") << 172795999 << 172795.0;
    QTest::newRow("in the last minute") << 172741000 << 172741.0;
    QTest::newRow("the middle, a millisecond short") << 86399999 << 86399.0;
}

void tst_GeneralDataGraphic::positionsLateInTwoDays()
{
    QFETCH(int, scrollValue);
    QFETCH(double, start);
    SyntheticDataProvider provider(2000, 1, 48 * 3600);
    GeneralDataGraphic graph;
    setUp(graph, &provider, 1000, 50); // 250 pixels a second
    QCOMPARE(graph.scrollBar()->maximum(), 172796000);
    graph.scrollBar()->setValue(scrollValue);
    QCOMPARE(graph.start(), start);
    for (const int x : {0, 1, 333, 999}) {
        const qint64 sample = (qint64(start) * 250 + x) * 2000 / 250;
        qint64 at = -1;
        double seconds = 0;
        QList<float> values;
        QMap<qint64, QString> near;
        graph.sampleInfoAt(x, at, seconds, values, near, 0);
        QCOMPARE(at, sample);
        QCOMPARE(values, QList<float>{provider.value(0, sample)});
        QCOMPARE(graph.sampleToX(sample), x);
        graph.addMarkerAtSample(sample, QStringLiteral("R"), false);
        QCOMPARE(graph.markersNear(x, 0).keys(), QList<qint64>{sample});
    }
}

void tst_GeneralDataGraphic::markersFromAnnotations()
{
    SyntheticDataProvider provider(250, 1, 60);
    provider.annotations = {{1.5, QStringLiteral("start")}, {10.999, QStringLiteral("x")}};
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    using Markers = GeneralDataGraphic::Markers;
    QCOMPARE(graph.markers(), (Markers{{375, "start"}, {2749, "x"}}));
    graph.addMarker(3000, QStringLiteral("R"));
    QCOMPARE(graph.markers(), (Markers{{375, "start"}, {750, "R"}, {2749, "x"}}));
    // In order whatever order they come in, one per sample, the later label
    // in place of the earlier; removing a sample without one changes nothing.
    graph.addMarkerAtSample(2749, QStringLiteral("R"));
    graph.addMarkerAtSample(0, QStringLiteral("R"));
    graph.addMarkerAtSample(9000, QStringLiteral("R"));
    graph.removeMarkerAtSample(375);
    graph.removeMarkerAtSample(376);
    QCOMPARE(graph.markers(), (Markers{{0, "R"}, {750, "R"}, {2749, "R"}, {9000, "R"}}));
    graph.setDataProvider(nullptr);
    QVERIFY(graph.markers().isEmpty());
    // Without a provider nothing is added and queries are empty.
    graph.addMarkerAtSample(5, QStringLiteral("R"));
    QVERIFY(graph.markers().isEmpty());
    QCOMPARE(graph.sampleToX(5), -1);
    QVERIFY(graph.markersNear(10, 100).isEmpty());
}

void tst_GeneralDataGraphic::pressSelectsNearbyMarker()
{
    // 250 Hz at 50 px/s: 5 samples a pixel, a 2 px press tolerance of 10 samples.
    SyntheticDataProvider provider(250, 1, 60);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    graph.addMarkerAtSample(500, QStringLiteral("A")); // x = 100
    graph.addMarkerAtSample(508, QStringLiteral("B")); // within reach of A
    graph.addMarkerAtSample(2000, QStringLiteral("C")); // x = 400
    QSignalSpy selected(&graph, &GeneralDataGraphic::markerSelected);
    int pressed = 0;
    connect(&graph, &GeneralDataGraphic::onMousePressEvent, this, [&pressed] { ++pressed; });

    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(402, 50));
    QCOMPARE(graph.selectedMarker(), 2);
    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(402, 50));
    QCOMPARE(selected.count(), 1); // the same marker again: no second signal
    QTest::mouseClick(&graph, Qt::LeftButton, {}, QPoint(403, 50));
    QCOMPARE(graph.selectedMarker(), -1);
    // Two markers within reach: the lower sample wins.
    QTest::mouseClick(&graph, Qt::RightButton, {}, QPoint(101, 50));
    QCOMPARE(graph.selectedMarker(), 0);
    QCOMPARE(selected.count(), 3);
    QCOMPARE(pressed, 4);
    // Another record (or the same one filtered): nothing of it is chosen yet.
    SyntheticDataProvider other(250, 1, 60);
    graph.setDataProvider(&other);
    graph.addMarkerAtSample(500, QStringLiteral("R"));
    QCOMPARE(graph.selectedMarker(), -1);
    QCOMPARE(selected.count(), 4);
    QCOMPARE(selected.last().at(0).toInt(), -1);
}

void tst_GeneralDataGraphic::nearbyMarkersUseAtLeastOneSample()
{
    // 1 Hz at 50 px/s: a pixel is a fiftieth of a sample.
    SyntheticDataProvider provider(1, 1, 600);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    graph.addMarkerAtSample(3, QStringLiteral("R"));
    QCOMPARE(graph.markersNear(100, 0).keys(), QList<qint64>{3}); // sample 2, one away
    QVERIFY(graph.markersNear(50, 0).isEmpty());                 // sample 1, two away
}

void tst_GeneralDataGraphic::zeroRateOrScaleDrawsAndComputesNothing_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<float>("mmPerSecond");
    QTest::addColumn<int>("width");
    QTest::newRow("rate 0") << 0.0f << 10.0f << 1000;
    QTest::newRow("rate below 1") << 0.5f << 10.0f << 1000;
    QTest::newRow("horizontal scale 0") << 250.0f << 0.0f << 1000;
    QTest::newRow("no width") << 250.0f << 10.0f << 0;
}

void tst_GeneralDataGraphic::zeroRateOrScaleDrawsAndComputesNothing()
{
    QFETCH(float, rate);
    QFETCH(float, mmPerSecond);
    QFETCH(int, width);
    SyntheticDataProvider provider(rate, 2, 60);
    GeneralDataGraphic graph;
    setUp(graph, &provider, width, mmPerSecond);
    graph.addMarkerAtSample(10, QStringLiteral("R"));
    const QImage picture = graph.grab().toImage();
    if (width > 0) {
        const QImage expected = [&] {
            QImage image(picture.size(), picture.format());
            image.fill(graph.colours().background);
            return image;
        }();
        // Only the background and the scroll bar.
        QCOMPARE(picture.copy(0, 0, width, 300 - 16), expected.copy(0, 0, width, 300 - 16));
    }
    QVERIFY(std::isfinite(graph.window()));
    QCOMPARE(provider.samplesRead, 0);
    graph.centerOn(30);
    graph.setPosition(12);
    if (mmPerSecond == 0 || rate < 1)
        QVERIFY(graph.markersNear(10, 4).isEmpty() || rate >= 1);
    if (rate == 0) {
        qint64 sample = 0;
        double seconds = 1;
        QList<float> values;
        QMap<qint64, QString> near;
        graph.sampleInfoAt(10, sample, seconds, values, near, 4);
        QCOMPARE(sample, qint64(-1));
        QVERIFY(values.isEmpty());
        QCOMPARE(graph.sampleToX(10), -1);
    }
}

void tst_GeneralDataGraphic::highlightedChannelDrawnLastOthersDimmed()
{
    SyntheticDataProvider provider(250, 3, 60);
    provider.value = [](int, qint64) { return 0.0f; }; // flat traces on the baselines
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    graph.setHighlightedChannel(1);
    const QImage picture = graph.grab().toImage();
    const int row = (300 - 16) / 3;
    const int x = 37; // clear of the grid, second lines and names
    // The darkest pixel across the baseline: the trace, however it is smoothed.
    auto at = [&](const QImage &image, int channel) {
        QColor darkest = Qt::white;
        for (int y = row / 2 + channel * row - 1; y <= row / 2 + channel * row + 1; ++y)
            if (QColor(image.pixel(x, y)).lightness() < darkest.lightness())
                darkest = image.pixel(x, y);
        return darkest;
    };
    auto grey = [](const QColor &c) { return c.red() == c.green() && c.green() == c.blue() && c.red() < 0xe0; };
    auto blue = [](const QColor &c) { return c.blue() > c.red() + 0x40; };
    QVERIFY(grey(at(picture, 0)));
    QVERIFY(blue(at(picture, 1)));
    QVERIFY(grey(at(picture, 2)));
    graph.setHighlightedChannel(-1);
    const QImage plain = graph.grab().toImage();
    QVERIFY(blue(at(plain, 0)));
    QVERIFY(blue(at(plain, 2)));
}

void tst_GeneralDataGraphic::repaintReadsOnlyTheWindow()
{
    SyntheticDataProvider provider(500, 8, 24 * 3600);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    graph.setPosition(12 * 3600);
    graph.grab();
    // 20 s of 8 channels, plus the values under the cursor at most.
    QVERIFY2(provider.samplesRead <= 8 * 500 * 21, qPrintable(QString::number(provider.samplesRead)));
    QVERIFY(provider.samplesRead >= 8 * 500 * 20);
}

void tst_GeneralDataGraphic::hoverLineFollowsTheCursor()
{
    SyntheticDataProvider provider(250, 1, 60);
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    QSignalSpy hovered(&graph, &GeneralDataGraphic::hoverDraw);
    // A receiver draws into the picture through the painter it is given.
    connect(&graph, &GeneralDataGraphic::hoverDraw, &graph,
            [](QPainter &p, int x, int y) { p.fillRect(x + 10, y, 3, 3, Qt::green); }, Qt::DirectConnection);

    QCursor::setPos(graph.mapToGlobal(QPoint(301, 120)));
    graph.drawHover();
    QCOMPARE(hovered.size(), 1);
    QCOMPARE(hovered.at(0).at(1).toInt(), 300);
    QCOMPARE(hovered.at(0).at(2).toInt(), 120);
    auto *overlay = graph.findChild<QLabel *>();
    QVERIFY(overlay);
    QCOMPARE(overlay->geometry(), graph.rect());
    QVERIFY(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage picture = overlay->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(picture.size(), graph.size());
    // One line in the hover colour through the whole height at x - 1, the
    // receiver's mark, and nothing else covers the graph.
    for (int y : {0, 150, graph.height() - 1})
        QCOMPARE(picture.pixelColor(300, y), graph.colours().hover);
    QCOMPARE(picture.pixelColor(311, 121), QColor(Qt::green));
    QCOMPARE(qAlpha(picture.pixel(299, 150)), 0);
    QCOMPARE(qAlpha(picture.pixel(301, 150)), 0);
    QCOMPARE(qAlpha(picture.pixel(600, 40)), 0);

    // The picture follows the cursor.
    QCursor::setPos(graph.mapToGlobal(QPoint(51, 10)));
    graph.drawHover();
    const QImage moved = overlay->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(moved.pixelColor(50, 150), graph.colours().hover);
    QCOMPARE(qAlpha(moved.pixel(300, 150)), 0);

    // Entering starts the repaints, leaving stops them.
    hovered.clear();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&graph, &enter);
    QVERIFY(hovered.wait(2000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&graph, &leave);
    hovered.clear();
    QTest::qWait(250);
    QCOMPARE(hovered.size(), 0);
}

QTEST_MAIN(tst_GeneralDataGraphic)
#include "tst_GeneralDataGraphic.moc"

// A record on a disk that takes 300 ms for every read: the view reads its
// window on a worker while it scrolls, the window's thread reading no more
// of the file than one screen draws (what would hold it, however busy the
// machine), draws nothing it has not read (never the samples of another
// window) and, once the window's samples are in, the same picture as a view
// whose reads are not slowed. The hover values come from what was read.
void tst_GeneralDataGraphic::recordFileIsReadOnAWorker()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("slow.edf");
    // Eight channels at 1000 Hz, an hour; the first two minutes hold a signal.
    QVERIFY(recordstest::writeSparseRecord(path, 1000, 3600, 120, 8));
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    std::atomic<int> reads{0};
    std::optional<SlowRecordReads> slow;
    slow.emplace([&reads] {
        ++reads;
        QThread::msleep(300);
    });
    // After the last read, abandoned ones included.
    auto unslowed = qScopeGuard([&slow] {
        BackgroundWork::settleAbandoned();
        slow.reset();
    });
    // Beside both views: neither draws the hover line.
    const QPoint place(100, 100);
    QCursor::setPos(place - QPoint(50, 50));
    QImage slowPicture;
    QList<float> hovered;
    qint64 screenful = 0;
    {
        GeneralDataGraphic graph;
        setUp(graph, &provider, 1000, 25); // 8 s a window
        graph.move(place);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph));
        QCOMPARE(graph.window(), 8.0);
        screenful = recordstest::screenfulBytes(graph, provider);
        QVERIFY(screenful > 0);

        // The view scrolls a second at a time, then jumps ahead, then back.
        QList<int> positions;
        for (int s = 1; s <= 20; ++s)
            positions << s * 1000;
        positions << 90000 << 30000 << 60000;
        for (const int position : std::as_const(positions)) {
            graph.scrollBar()->setValue(position);
            QTest::qWait(40);
        }
        QVERIFY(QTest::qWaitFor([&graph] { return graph.hasWindowSamples(); }, 20000));
        // Fewer reads than windows asked for: a read of a window the view
        // has left is dropped, not waited for.
        QVERIFY2(reads < positions.size(), qPrintable(QString::number(reads)));
        QCOMPARE(graph.start(), 60.0);
        slowPicture = graph.grab().toImage();

        qint64 sample = 0;
        double seconds = 0;
        QMap<qint64, QString> near;
        graph.sampleInfoAt(125, sample, seconds, hovered, near, 0);
        QCOMPARE(sample, 61000);

        // Another window asked for while its reads are held: what was read
        // of the one before, where it lies in this one, or nothing; never
        // the samples of another place.
        graph.scrollBar()->setValue(100000);
        QVERIFY(!graph.hasWindowSamples());
        const QImage reading = graph.grab().toImage();
        QVERIFY(reading != slowPicture);
        const QColor trace = graph.colours().signal;
        int traced = 0;
        for (int y = 0; y < reading.height() - GeneralDataGraphic::kScrollHeight; ++y)
            for (int x = 0; x < reading.width(); ++x)
                traced += reading.pixelColor(x, y) == trace ? 1 : 0;
        QCOMPARE(traced, 0);
        QSignalSpy in(&graph, &GeneralDataGraphic::windowSamplesIn);
        QVERIFY(in.wait(20000));
        QVERIFY(graph.hasWindowSamples());
        graph.scrollBar()->setValue(60000);
    }
    unslowed.dismiss();
    BackgroundWork::settleAbandoned();
    const SlowRecordReads::Tally tally = SlowRecordReads::tally();
    slow.reset();
    QVERIFY2(tally.windowBytes <= screenful,
             qPrintable(tally.text() + QStringLiteral(", a screen %1").arg(screenful)));
    QVERIFY(tally.workerReads > 0);

    // The same window drawn from reads made as the view paints.
    RecordFileSamples samples(provider);
    GeneralDataGraphic reference;
    setUp(reference, &samples, 1000, 25);
    reference.move(place);
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    reference.scrollBar()->setValue(60000);
    QVERIFY(reference.hasWindowSamples());
    QCOMPARE(slowPicture, reference.grab().toImage());
    QList<float> expected;
    for (const QList<float> &channel : provider.getDataSamples(61000, 61001))
        expected << channel.value(0);
    QCOMPARE(hovered, expected);
}

// A read that ends after the view went on to another window brings the
// samples of the window left: they are dropped, and the view tells its
// window's samples in only once they are.
void tst_GeneralDataGraphic::readOfAWindowLeftIsDropped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.edf");
    // One channel: a read ends with that channel read, whatever the view
    // asked for meanwhile.
    QVERIFY(recordstest::writeSparseRecord(path, 250, 3600, 60));
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    QThread *window = QThread::currentThread();
    QSemaphore reached;
    QSemaphore resume;
    std::atomic<bool> holding{true};
    std::optional<recordstest::SlowRecordReads> held;
    held.emplace([&] {
        if (QThread::currentThread() != window && holding.exchange(false)) {
            reached.release();
            resume.acquire();
        }
    });
    auto unheld = qScopeGuard([&] {
        resume.release();
        BackgroundWork::settleAbandoned();
        held.reset();
    });
    GeneralDataGraphic graph;
    setUp(graph, &provider);
    QVERIFY(reached.tryAcquire(1, 20000));
    QList<bool> inWhenTold;
    connect(&graph, &GeneralDataGraphic::windowSamplesIn, [&] { inWhenTold << graph.hasWindowSamples(); });
    graph.scrollBar()->setValue(1800000);
    QCOMPARE(graph.start(), 1800.0);
    resume.release();
    QTRY_VERIFY_WITH_TIMEOUT(!inWhenTold.isEmpty(), 20000);
    QVERIFY(graph.hasWindowSamples());
    QCOMPARE(inWhenTold, QList<bool>{true});
}

void tst_GeneralDataGraphic::readerLetGoIsClosedOffTheWindowsThread_data()
{
    QTest::addColumn<QString>("leaving");
    QTest::newRow("no record shown") << "none";
    QTest::newRow("another record shown") << "another";
    QTest::newRow("the view goes") << "view";
}

// The view's own reader of a filtered copy may be the last to hold it once
// the copy is removed ("Save as" elsewhere, the record left), and closing
// that frees a day's copy, over a gigabyte, a quarter of a second and more:
// let go by the view, it is closed on the disposal thread, never on the
// window's.
void tst_GeneralDataGraphic::readerLetGoIsClosedOffTheWindowsThread()
{
    QFETCH(QString, leaving);
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.edf");
    QVERIFY(recordstest::writeSparseRecord(path, 250, 600, 60));
    EDFDataProvider provider(path);
    QVERIFY(provider.applyFilters(0.5, 0, 0, 1));
    const QString copy = provider.filteredCopyPath();
    QVERIFY(QFileInfo::exists(copy));
    SyntheticDataProvider another(250, 1, 600);
    auto graph = std::make_unique<GeneralDataGraphic>();
    setUp(*graph, &provider);
    QTRY_VERIFY_WITH_TIMEOUT(graph->hasWindowSamples(), 20000);
    BackgroundWork::settleAbandoned();
    FileDisposal::settle();
    // The provider's reader of the copy, and the view's.
    const int before = kavtest::descriptorsOn(copy);
    QVERIFY2(before >= 2, qPrintable(QString::number(before)));

    struct Closed
    {
        QString file;
        QThread *thread = nullptr;
    };
    std::mutex mutex;
    QList<Closed> closed;
    FileDisposal::setCloseHookForTests([&](int fd) {
        const std::lock_guard lock(mutex);
        closed.append({kavtest::descriptorTarget(fd), QThread::currentThread()});
    });
    const auto unhooked = qScopeGuard([] { FileDisposal::setCloseHookForTests(nullptr); });
    if (leaving == "none")
        graph->setDataProvider(nullptr);
    else if (leaving == "another")
        graph->setDataProvider(&another);
    else
        graph.reset();
    BackgroundWork::settleAbandoned();
    FileDisposal::settle();
    QCOMPARE(kavtest::descriptorsOn(copy), before - 1);
    const std::lock_guard lock(mutex);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().file, QFileInfo(copy).absoluteFilePath());
    QVERIFY(closed.first().thread != QThread::currentThread());
}
