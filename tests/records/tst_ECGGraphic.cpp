#include <QtTest>

#include "ECGGraphic.h"
#include "EDFDataProvider.h"
#include "EDFWriter.h"
#include "Experiment.h"
#include "GeneralDataGraphic.h"
#include "LanguageContext.h"
#include "PeakTimesText.h"
#include "PaintTestSupport.h"
#include "ScriptedRecordsDialogs.h"
#include "SparseRecord.h"
#include "UrlCatcher.h"

#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>

namespace {
// Edits of the peaks: the sample removed, the one added (-1 for none).
using PeakEdits = QList<QPair<qint64, qint64>>;
// The samples of the view's window, read on a worker, are in.
bool windowRead(ECGGraphic *view)
{
    return QTest::qWaitFor([view] { return view->graph()->hasWindowSamples(); }, 20000);
}

} // namespace

// Peak editing in the ECG view over flat records written for the test. The
// graph runs at 5 dots per millimetre and 50 mm/s: 250 pixels a second.
class tst_ECGGraphic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void markersMadeAheadAreThoseAddedOneByOne_data();
    void markersMadeAheadAreThoseAddedOneByOne();
    void editsMoveOnlyTheirMarkers_data();
    void editsMoveOnlyTheirMarkers();
    void editsOnScreenShowWhatAFreshViewShows_data();
    void editsOnScreenShowWhatAFreshViewShows();
    void anEditIsOneWrite_data();
    void anEditIsOneWrite();
    void moves_data();
    void moves();
    void menuMovesAndRemoves();
    void altClickAddsAndSelects();
    void ctrlClickRemoves_data();
    void ctrlClickRemoves();
    void otherModifiersDoNothing();
    void moveOntoNeighbourMergesAndBelowZeroRemoves();
    void editedListIsTheStoredOneEditedInPlace_data();
    void editedListIsTheStoredOneEditedInPlace();
    void lateFractionalPeakOfLongRecordIsEdited();
    void editsAnywhereInTwoDays_data();
    void editsAnywhereInTwoDays();
    void detectedPeaksKeepTheirSamplesAtAnyRate_data();
    void detectedPeaksKeepTheirSamplesAtAnyRate();
    void readOutOfTheLastMillisecond_data();
    void readOutOfTheLastMillisecond();
    void tactileMove();
    void hoverHint_data();
    void hoverHint();
    void wheelWithModifiersAsksForScale();
    void anyVoltUnitLooksLikeMicrovolts_data();
    void anyVoltUnitLooksLikeMicrovolts();

private:
    // A flat one-channel record at rate, analysed with the given peaks (ms).
    void open(float rate, const QList<double> &peaks, int seconds = 60);
    // The same over a record of any length that is a hole in its file.
    void openSparse(int rate, qint64 seconds, const QList<double> &peaks);
    QList<double> peaks() const { return m_experiment->peaks; }
    int xOf(qint64 sample) const { return m_view->graph()->sampleToX(sample); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Experiment> m_experiment;
    std::unique_ptr<ECGGraphic> m_view;
    QString m_record;
};

namespace {

// One channel of a 1 Hz sine, 400 uV high with a 1 mV spike each second,
// stored in `unit` (`perMicrovolt` of it make one microvolt), over 10 s at
// 250 Hz: the same stored codes whatever the unit.
bool writeWaveInUnit(const QString &path, const QString &unit, double perMicrovolt)
{
    ChannelDim dim(QStringLiteral("ECG"));
    dim.unit = unit;
    dim.physicalMin = -5000 * perMicrovolt;
    dim.physicalMax = 5000 * perMicrovolt;
    EDFWriter writer(path, QList<ChannelDim>{dim}, 250);
    if (!writer.isFileOpen())
        return false;
    QList<float> wave(2500);
    for (qsizetype i = 0; i < wave.size(); ++i)
        wave[i] = float((200.0 * std::sin(2 * M_PI * double(i) / 250) + (i % 250 < 6 ? 1000.0 : 0.0)) * perMicrovolt);
    const bool written = writer.writeData({wave});
    return writer.close() && written;
}

// The x of every marker line the graph draws, from left to right: the
// columns of a row below the labels and the trace in a marker's colour.
QList<int> drawnMarkers(GeneralDataGraphic *graph)
{
    const QImage picture = graph->grab().toImage();
    const int y = (graph->height() - GeneralDataGraphic::kScrollHeight) * 3 / 4;
    const GeneralDataGraphic::Colours colours = graph->colours();
    QList<int> xs;
    for (int x = 0; x < picture.width(); ++x) {
        const QColor colour = picture.pixelColor(x, y);
        if (colour == colours.marker || colour == colours.selectedMarker)
            xs.append(x);
    }
    return xs;
}

// The sample each peak (ms) lies on, as the test reckons it.
QList<qint64> samplesOf(const QList<double> &peaks, int rate)
{
    QList<qint64> samples;
    for (double peak : peaks)
        samples.append(std::llround(peak * rate / 1000.0));
    return samples;
}

QList<qint64> markerSamples(const GeneralDataGraphic *graph)
{
    QList<qint64> samples;
    for (const GeneralDataGraphic::Marker &marker : graph->markers())
        samples.append(marker.sample);
    return samples;
}

bool writeFlatRecord(const QString &path, int rate, int seconds)
{
    EDFWriter writer(path, {QStringLiteral("ECG1")}, rate, {}, {5000.0});
    if (!writer.isFileOpen())
        return false;
    const bool written = writer.writeData({QList<float>(qsizetype(rate) * seconds, 0.0f)});
    return writer.close() && written;
}


} // namespace

void tst_ECGGraphic::initTestCase()
{
    LanguageContext::UseFilesInRootDir = false;
}

void tst_ECGGraphic::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_ECGGraphic::cleanup()
{
    m_view.reset();
    m_experiment.reset();
    m_dir.reset();
}

// The markers made in one go (on a worker, for a day's peaks) are the ones
// the graph places peak by peak: the same samples, the nearest to each
// peak's time, merged where two peaks fall on one sample.
void tst_ECGGraphic::markersMadeAheadAreThoseAddedOneByOne_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QList<double>>("peaks");
    const QList<double> edgy{0, 0.4, 999.9, 1000.5, 1004, 1005, 1006, 86399999.7, 172799998};
    for (const int rate : {100, 128, 250, 360, 1000})
        QTest::addRow("%d Hz", rate) << rate << edgy;
    QTest::newRow("none") << 250 << QList<double>();
}

void tst_ECGGraphic::markersMadeAheadAreThoseAddedOneByOne()
{
    QFETCH(int, rate);
    QFETCH(QList<double>, peaks);
    open(float(rate), peaks, 2);
    m_view->updateMarkers();
    GeneralDataGraphic byOne;
    byOne.setDataProvider(m_view->dataProvider());
    byOne.clearMarkers(); // the record's own annotations
    QCOMPARE(this->peaks().size(), peaks.size());
    for (double peak : this->peaks())
        byOne.addMarker(peak, QStringLiteral("R"), false);
    QCOMPARE(m_view->graph()->markers(), byOne.markers());
    QCOMPARE(ECGGraphic::peakMarkers(this->peaks(), rate), byOne.markers());
    QList<qint64> nearest;
    for (double peak : this->peaks()) {
        const qint64 sample = std::llround(peak * rate / 1000.0);
        if (nearest.isEmpty() || nearest.last() != sample)
            nearest.append(sample);
    }
    QCOMPARE(markerSamples(&byOne), nearest);
}

void tst_ECGGraphic::open(float rate, const QList<double> &peaks, int seconds)
{
    m_record = m_dir->filePath(QStringLiteral("rec%1.edf").arg(int(rate)));
    QVERIFY(writeFlatRecord(m_record, int(rate), seconds));
    m_experiment = std::make_unique<Experiment>(m_record, false);
    m_experiment->setPeaks(peaks);
    m_view = std::make_unique<ECGGraphic>();
    m_view->resize(1000, 300);
    m_view->graph()->setDotsPerMillimetre(5);
    m_view->setHorizontalScale(50);
    m_view->setExperiment(m_experiment.get());
    m_view->updateMarkers();
    // What the records page does after an edit.
    connect(m_view.get(), &ECGGraphic::changed, m_view.get(), &ECGGraphic::updateMarkers);
}

// A day holds a hundred thousand markers: an edit changes the markers of
// its peaks only, and leaves the markers a fresh build of the peaks gives.
void tst_ECGGraphic::editsMoveOnlyTheirMarkers_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<QList<double>>("peaks");
    QTest::addColumn<qint64>("remove");
    QTest::addColumn<qint64>("add");
    const QList<double> some{1000, 2000, 3000, 4000, 5000};
    QTest::newRow("remove the first") << 250.0f << some << qint64(250) << qint64(-1);
    QTest::newRow("remove in the middle") << 250.0f << some << qint64(750) << qint64(-1);
    QTest::newRow("remove the last") << 250.0f << some << qint64(1250) << qint64(-1);
    QTest::newRow("add before the first") << 250.0f << some << qint64(-1) << qint64(10);
    QTest::newRow("add in the middle") << 250.0f << some << qint64(-1) << qint64(620);
    QTest::newRow("add after the last") << 250.0f << some << qint64(-1) << qint64(1400);
    QTest::newRow("move the first") << 250.0f << some << qint64(250) << qint64(252);
    QTest::newRow("move in the middle") << 250.0f << some << qint64(750) << qint64(748);
    QTest::newRow("move the last") << 250.0f << some << qint64(1250) << qint64(1260);
    QTest::newRow("move onto a neighbour") << 1000.0f << QList<double>{1000, 1001, 3000} << qint64(1001)
                                           << qint64(1000);
    QTest::newRow("move below zero") << 1000.0f << QList<double>{0, 1000} << qint64(0) << qint64(-1);
    QTest::newRow("nothing under the click") << 250.0f << some << qint64(600) << qint64(-1);
    // At 100 Hz 1000 and 1004 ms lie on one sample: one marker for both,
    // which stays while either peak does.
    QTest::newRow("remove one of two on a sample") << 100.0f << QList<double>{1000, 1004, 2000} << qint64(100)
                                                   << qint64(-1);
    QTest::newRow("add beside one on a sample") << 100.0f << QList<double>{1000, 2000} << qint64(-1)
                                                << qint64(150);
}

void tst_ECGGraphic::editsMoveOnlyTheirMarkers()
{
    QFETCH(float, rate);
    QFETCH(QList<double>, peaks);
    QFETCH(qint64, remove);
    QFETCH(qint64, add);
    open(rate, peaks);
    // The view alone keeps its markers; the page rebuilds nothing after an edit.
    disconnect(m_view.get(), &ECGGraphic::changed, m_view.get(), &ECGGraphic::updateMarkers);
    QCOMPARE(m_view->graph()->markers(), ECGGraphic::peakMarkers(this->peaks(), rate));
    m_view->replacePeak(remove, add);
    QCOMPARE(m_view->graph()->markers(), ECGGraphic::peakMarkers(this->peaks(), rate));
    // And a second edit on top of the first.
    m_view->replacePeak(-1, qint64(rate) * 55);
    QCOMPARE(m_view->graph()->markers(), ECGGraphic::peakMarkers(this->peaks(), rate));
}

// An edit repaints only where its markers and the selection changed: what
// the screen then holds is what a view freshly shown with the peaks and the
// selection paints, after each edit of a quick series.
void tst_ECGGraphic::editsOnScreenShowWhatAFreshViewShows_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<PeakEdits>("edits");
    using Edits = PeakEdits;
    QTest::newRow("add, then remove") << 1 << Edits{{-1, 375}, {375, -1}};
    QTest::newRow("remove the selected one") << 1 << Edits{{500, -1}};
    QTest::newRow("remove one before the selected one") << 2 << Edits{{250, -1}, {-1, 250}};
    QTest::newRow("move the selected one") << 1 << Edits{{500, 510}, {510, 505}};
    QTest::newRow("add before the selected one") << 2 << Edits{{-1, 100}, {-1, 620}};
    QTest::newRow("move the last") << -1 << Edits{{750, 740}};
    QTest::newRow("remove out of view") << 1 << Edits{{2500, -1}, {-1, 2500}};
}

void tst_ECGGraphic::editsOnScreenShowWhatAFreshViewShows()
{
    QFETCH(int, selected);
    QFETCH(PeakEdits, edits);
    open(250, {1000, 2000, 3000, 10000});
    disconnect(m_view.get(), &ECGGraphic::changed, m_view.get(), &ECGGraphic::updateMarkers);
    // A window shown under the cursor draws the hover line 100 ms later, and
    // keeps it when the next window takes the cursor: with the cursor beside
    // both views, neither shows one.
    const QPoint place(100, 100);
    QCursor::setPos(place - QPoint(50, 50));
    m_view->move(place);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->graph()->setSelectedMarker(selected);
    const auto onScreen = [](QWidget *view) {
        QCoreApplication::processEvents();
        return view->screen()->grabWindow(view->winId()).toImage();
    };
    onScreen(m_view.get());
    for (const auto &[remove, add] : edits) {
        m_view->replacePeak(remove, add);
        ECGGraphic fresh;
        fresh.resize(m_view->size());
        fresh.move(place);
        fresh.graph()->setDotsPerMillimetre(5);
        fresh.setHorizontalScale(50);
        fresh.setExperiment(m_experiment.get());
        fresh.updateMarkers();
        fresh.graph()->setSelectedMarker(m_view->graph()->selectedMarker());
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QVERIFY(windowRead(&fresh));
        QVERIFY(windowRead(m_view.get()));
        QCOMPARE(onScreen(m_view.get()), onScreen(&fresh));
    }
}

// An edit of a peak writes the record's settings file once, with the peaks
// and with the mark that they are no longer the detector's; for a long
// record the write happens on a worker.
void tst_ECGGraphic::anEditIsOneWrite_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a few peaks") << 50;
    QTest::newRow("many peaks") << Experiment::kManyPeaks + 10;
}

void tst_ECGGraphic::anEditIsOneWrite()
{
    QFETCH(int, count);
    const int rate = 10;
    m_record = m_dir->filePath(QStringLiteral("long.edf"));
    QVERIFY(writeFlatRecord(m_record, rate, count + 10));
    QList<double> peaks;
    for (int i = 1; i <= count; ++i)
        peaks.append(i * 1000.0);
    m_experiment = std::make_unique<Experiment>(m_record, true);
    QVERIFY(m_experiment->reload());
    m_experiment->setPeaks(peaks);
    m_experiment->finishBackgroundSave();
    m_view = std::make_unique<ECGGraphic>();
    m_view->setExperiment(m_experiment.get());
    m_view->updateMarkers();
    const auto stored = [this] {
        Experiment file(m_record, false, Experiment::SettingsOnly);
        file.reload();
        return std::make_pair(PeakTimesText::parse(file.getRRData()), file.getPeaksAsDetected());
    };

    QSignalSpy saved(m_experiment.get(), &VXSettings::saved);
    m_view->replacePeak(-1, 15); // 1500 ms
    QTRY_COMPARE(saved.count(), 1);
    peaks.insert(1, 1500);
    QCOMPARE(this->peaks(), peaks);
    QCOMPARE(stored(), std::make_pair(peaks, false));

    m_view->replacePeak(20, 21); // 2000 ms to 2100 ms
    QTRY_COMPARE(saved.count(), 2);
    peaks[2] = 2100;
    QCOMPARE(stored(), std::make_pair(peaks, false));
    QTest::qWait(50);
    QCOMPARE(saved.count(), 2);
}

void tst_ECGGraphic::moves_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<QList<int>>("deltas"); // right 1, 5, 10 ms, left 1, 5, 10 ms
    QTest::newRow("250 Hz") << 250.0f << QList<int>{1, 1, 2, -1, -2, -3};
    QTest::newRow("500 Hz") << 500.0f << QList<int>{1, 2, 5, -1, -3, -5};
    QTest::newRow("1000 Hz") << 1000.0f << QList<int>{1, 5, 10, -1, -5, -10};
}

void tst_ECGGraphic::moves()
{
    QFETCH(float, rate);
    QFETCH(QList<int>, deltas);
    const QList<int> ms{1, 5, 10, -1, -5, -10};
    // Also past 2^24 samples, where single precision loses whole samples.
    for (qint64 sample : {qint64(1000), qint64(43'199'999)})
        for (int i = 0; i < ms.size(); ++i)
            QCOMPARE(ECGGraphic::movedSample(sample, rate, ms.at(i)) - sample, qint64(deltas.at(i)));
}

void tst_ECGGraphic::menuMovesAndRemoves()
{
    open(250, {1000, 2000, 3000});
    ScriptedRecordsDialogs dialogs;
    QString chosen;
    dialogs.onMenu = [&chosen](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->text() == chosen)
                return action->trigger();
            if (action->menu())
                for (QAction *inner : action->menu()->actions())
                    if (inner->text() == chosen)
                        return inner->trigger();
        }
    };
    // The values the menu tells are those of the window read.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QVERIFY(windowRead(m_view.get()));
    chosen = QStringLiteral("Влево на 5 мс");
    emit m_view->graph()->customContextMenuRequested(QPoint(xOf(500) + 3, 50));
    QCOMPARE(peaks(), (QList<double>{1000, 1992, 3000}));
    QVERIFY(dialogs.menuEntries.join(QLatin1Char('|')).contains(QRegularExpression(QStringLiteral("\\|ECG1: -?0\\.\\d\\d uV\\|"))));
    chosen = QStringLiteral("Удалить этот R-пик");
    emit m_view->graph()->customContextMenuRequested(QPoint(xOf(750), 50));
    QCOMPARE(peaks(), (QList<double>{1000, 1992}));
    // Away from peaks the menu offers the addition instead.
    chosen = QStringLiteral("Добавить новый R-пик");
    emit m_view->graph()->customContextMenuRequested(QPoint(xOf(900), 50));
    QCOMPARE(peaks(), (QList<double>{1000, 1992, 3600}));
}

void tst_ECGGraphic::altClickAddsAndSelects()
{
    open(250, {1000, 2000, 3000});
    QSignalSpy selected(m_view.get(), &ECGGraphic::markerSelected);
    QSignalSpy changed(m_view.get(), &ECGGraphic::changed);
    QTest::mouseClick(m_view->graph(), Qt::LeftButton, Qt::AltModifier, QPoint(xOf(375), 50));
    QCOMPARE(peaks(), (QList<double>{1000, 1500, 2000, 3000}));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_view->graph()->selectedMarker(), 1);
    QCOMPARE(selected.last().first().toInt(), 1);
    QCOMPARE(m_view->graph()->markers().size(), 4);
}

void tst_ECGGraphic::ctrlClickRemoves_data()
{
    QTest::addColumn<qint64>("sample");
    QTest::addColumn<QList<double>>("left");
    QTest::addColumn<int>("selection");
    QTest::newRow("first") << qint64(250) << QList<double>{2000, 3000} << 0;
    QTest::newRow("middle, clicked 3 px off") << qint64(503) << QList<double>{1000, 3000} << 0;
    QTest::newRow("last: selection untouched") << qint64(750) << QList<double>{1000, 2000} << -1;
}

void tst_ECGGraphic::ctrlClickRemoves()
{
    QFETCH(qint64, sample);
    QFETCH(QList<double>, left);
    QFETCH(int, selection);
    open(250, {1000, 2000, 3000});
    QTest::mouseClick(m_view->graph(), Qt::LeftButton, Qt::ControlModifier, QPoint(xOf(sample), 50));
    QCOMPARE(peaks(), left);
    // The plain press selected the peak under the cursor first; after the
    // removal the selection is the peak before (or the graph's own choice).
    if (selection >= 0)
        QCOMPARE(m_view->graph()->selectedMarker(), selection);
}

void tst_ECGGraphic::otherModifiersDoNothing()
{
    open(250, {1000, 2000, 3000});
    QSignalSpy changed(m_view.get(), &ECGGraphic::changed);
    for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier),
                                       Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier),
                                       Qt::KeyboardModifiers()}) {
        QTest::mouseClick(m_view->graph(), Qt::LeftButton, keys, QPoint(xOf(375), 50));
        QTest::mouseClick(m_view->graph(), Qt::LeftButton, keys, QPoint(xOf(500), 50));
    }
    QTest::mouseClick(m_view->graph(), Qt::RightButton, Qt::AltModifier, QPoint(xOf(375), 50));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(peaks(), (QList<double>{1000, 2000, 3000}));
}

void tst_ECGGraphic::moveOntoNeighbourMergesAndBelowZeroRemoves()
{
    open(1000, {0, 1000, 1001, 3000});
    m_view->replacePeak(1001, ECGGraphic::movedSample(1001, 1000, -1));
    QCOMPARE(peaks(), (QList<double>{0, 1000, 3000}));
    QCOMPARE(m_view->graph()->selectedMarker(), 1);
    m_view->replacePeak(0, ECGGraphic::movedSample(0, 1000, -1));
    QCOMPARE(peaks(), (QList<double>{1000, 3000}));
    // Adding where a peak is already stored keeps one peak.
    m_view->replacePeak(-1, 3000);
    QCOMPARE(peaks(), (QList<double>{1000, 3000}));
}

void tst_ECGGraphic::editedListIsTheStoredOneEditedInPlace_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<QList<double>>("peaks");
    QTest::addColumn<qint64>("remove");
    QTest::addColumn<qint64>("add");
    const QList<double> some{1000, 2000, 3000, 4000, 5000};
    QTest::newRow("add first") << 1000.0f << some << qint64(-1) << qint64(500);
    QTest::newRow("add last") << 1000.0f << some << qint64(-1) << qint64(5500);
    QTest::newRow("remove first") << 1000.0f << some << qint64(1000) << qint64(-1);
    QTest::newRow("remove last") << 1000.0f << some << qint64(5000) << qint64(-1);
    QTest::newRow("move right past a neighbour") << 1000.0f << some << qint64(2000) << qint64(3500);
    QTest::newRow("move left past a neighbour") << 1000.0f << some << qint64(4000) << qint64(1500);
    QTest::newRow("move onto its own sample") << 1000.0f << some << qint64(3000) << qint64(3000);
    QTest::newRow("move onto a neighbour") << 1000.0f << some << qint64(3000) << qint64(4000);
    // Peaks of another tool, off the samples: the moved one is not the
    // neighbour its new sample lies beside.
    QTest::newRow("onto its own sample beside an off-sample neighbour")
        << 1000.0f << QList<double>{99, 100, 100.4} << qint64(100) << qint64(100);
    QTest::newRow("beside an off-sample neighbour below")
        << 1000.0f << QList<double>{99.7, 100, 103} << qint64(100) << qint64(100);
    QTest::newRow("stored out of order") << 250.0f << QList<double>{3000, 1000, 2000} << qint64(500) << qint64(700);
}

// The edit as it reads: the peak removed from the stored list, then the
// new one put in its place in time unless one lies within half a sample.
void tst_ECGGraphic::editedListIsTheStoredOneEditedInPlace()
{
    QFETCH(float, rate);
    QFETCH(QList<double>, peaks);
    QFETCH(qint64, remove);
    QFETCH(qint64, add);
    QList<double> expected = peaks;
    std::sort(expected.begin(), expected.end());
    const double half = 500.0 / rate;
    const auto nearest = [half](const QList<double> &times, double time) {
        qsizetype best = -1;
        for (qsizetype i = 0; i < times.size(); ++i) {
            if (std::abs(times.at(i) - time) <= half
                && (best < 0 || std::abs(times.at(i) - time) < std::abs(times.at(best) - time)))
                best = i;
        }
        return best;
    };
    if (remove >= 0) {
        const qsizetype at = nearest(expected, remove * 1000.0 / rate);
        if (at >= 0)
            expected.removeAt(at);
    }
    double added = -1;
    if (add >= 0) {
        const qsizetype same = nearest(expected, add * 1000.0 / rate);
        added = same >= 0 ? expected.at(same) : std::round(add * 1000.0 / rate);
        if (same < 0)
            expected.insert(std::lower_bound(expected.begin(), expected.end(), added) - expected.begin(), added);
    }
    open(rate, peaks);
    m_view->replacePeak(remove, add);
    QCOMPARE(this->peaks(), expected);
    if (added >= 0)
        QCOMPARE(m_view->graph()->selectedMarker(), int(expected.indexOf(added)));
}

void tst_ECGGraphic::lateFractionalPeakOfLongRecordIsEdited()
{
    // 360 Hz: a sample lasts 2.78 ms, so the detector's peak times are not
    // whole milliseconds; three hours in, single precision cannot hold them.
    const qint64 late = 3 * 3600 * 360 + 7;
    const double lateMs = late * 1000.0 / 360;
    const double otherMs = 5 * 1000.0 / 360;
    open(360, {otherMs, lateMs, lateMs + 800}, 3 * 3600 + 10);
    m_view->replacePeak(late, -1);
    QCOMPARE(peaks(), (QList<double>{otherMs, lateMs + 800}));
    m_view->replacePeak(5, ECGGraphic::movedSample(5, 360, 10));
    QCOMPARE(peaks().size(), 2);
    // At the new sample's own time, as the detection would place it.
    QCOMPARE(peaks().first(), 8 * 1000.0 / 360);
}

void tst_ECGGraphic::openSparse(int rate, qint64 seconds, const QList<double> &peaks)
{
    m_record = m_dir->filePath(QStringLiteral("sparse%1.edf").arg(rate));
    QVERIFY(recordstest::writeSparseRecord(m_record, rate, seconds));
    m_experiment = std::make_unique<Experiment>(m_record, false);
    QVERIFY(m_experiment->dataProvider()->isValid());
    QCOMPARE(m_experiment->dataProvider()->getDurationSeconds(), double(seconds));
    m_experiment->setPeaks(peaks);
    m_view = std::make_unique<ECGGraphic>();
    m_view->resize(1000, 300);
    // The graph takes the view's size now, not when it is shown.
    m_view->layout()->activate();
    QCOMPARE(m_view->graph()->width(), 1000);
    m_view->graph()->setDotsPerMillimetre(5);
    m_view->setHorizontalScale(50);
    m_view->setExperiment(m_experiment.get());
    m_view->updateMarkers();
}

// Half an hour to two days at 250 Hz, 1000 Hz and the devices' highest rate,
// in the first minute, the middle and the last minute: the markers lie on
// their peaks' samples (half milliseconds at 2000 Hz), and the edits made
// where a marker is drawn or a click falls act on that peak or sample. A
// marker beside its peak is drawn where the user clicks, and its sample
// then names no peak: the click removes nothing, a move keeps the old peak.
void tst_ECGGraphic::editsAnywhereInTwoDays_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("place"); // the view's start, whole seconds
    for (const double hours : {0.5, 6.0, 24.0, 48.0}) {
        const qint64 seconds = qint64(hours * 3600);
        for (const int rate : {250, 1000, 2000}) {
            QTest::addRow("%g h, %d Hz, first minute", hours, rate) << rate << seconds << qint64(20);
            QTest::addRow("%g h, %d Hz, middle", hours, rate) << rate << seconds << seconds / 2;
            QTest::addRow("%g h, %d Hz, last minute", hours, rate) << rate << seconds << seconds - 30;
        }
    }
}

void tst_ECGGraphic::editsAnywhereInTwoDays()
{
    QFETCH(int, rate);
    QFETCH(qint64, seconds);
    QFETCH(qint64, place);
    // Four peaks 0.8 s and a sample apart in view (250 px a second, 4 s
    // wide), and one near either end of the record.
    QList<qint64> samples{qint64(rate)};
    for (int j = 0; j < 4; ++j)
        samples.append(place * rate + rate / 2 + j * (rate * 4 / 5 + 1));
    samples.append((seconds - 2) * rate);
    QList<double> peaks;
    for (qint64 sample : std::as_const(samples))
        peaks.append(double(sample) * 1000.0 / rate);
    openSparse(rate, seconds, peaks);
    GeneralDataGraphic *graph = m_view->graph();
    QCOMPARE(markerSamples(graph), samples);

    // The intervallogram's choice centres the view on the peak.
    m_view->selectPeak(1);
    QCOMPARE(graph->selectedMarker(), 1);
    QCOMPARE(graph->start(), double(std::llround(peaks.at(1) / 1000.0 - graph->window() / 2)));
    // Dragged there with the scroll bar, which counts in milliseconds.
    graph->scrollBar()->setValue(int(place * 1000));
    QCOMPARE(graph->start(), double(place));
    graph->setSelectedMarker(-1);
    QList<int> xs = drawnMarkers(graph);
    QCOMPARE(xs.size(), 4);

    // Ctrl + click on the second marker in view.
    QTest::mouseClick(graph, Qt::LeftButton, Qt::ControlModifier, QPoint(xs.at(1), 50));
    QList<double> expected = peaks;
    expected.removeAt(2);
    QCOMPARE(this->peaks(), expected);
    QCOMPARE(markerSamples(graph), samplesOf(expected, rate));

    // Alt + click where it was, a little to the right: a peak on the
    // sample under the click (250 pixels a second from the view's start).
    const int addX = xs.at(1) + 30;
    const qint64 clicked = (place * 250 + addX) * rate / 250;
    QTest::mouseClick(graph, Qt::LeftButton, Qt::AltModifier, QPoint(addX, 50));
    QCOMPARE(this->peaks().size(), peaks.size());
    QCOMPARE(samplesOf(this->peaks(), rate).at(2), clicked);
    QCOMPARE(markerSamples(graph), samplesOf(this->peaks(), rate));
    QCOMPARE(graph->selectedMarker(), 2);

    // The menu's moves of the third and fourth peak in view.
    ScriptedRecordsDialogs dialogs;
    QString chosen;
    dialogs.onMenu = [&chosen](QMenu *menu) {
        for (QAction *action : menu->actions())
            if (action->menu())
                for (QAction *inner : action->menu()->actions())
                    if (inner->text() == chosen)
                        return inner->trigger();
    };
    const struct
    {
        const char *text;
        int ms;
        int inView;
        qsizetype index;
    } moves[] = {{"Вправо на 10 мс", 10, 2, 3}, {"Влево на 5 мс", -5, 3, 4}, {"Вправо на 1 мс", 1, 0, 1}};
    for (const auto &move : moves) {
        xs = drawnMarkers(graph);
        QCOMPARE(xs.size(), 4);
        const QList<double> before = this->peaks();
        chosen = QString::fromUtf8(move.text);
        emit graph->customContextMenuRequested(QPoint(xs.at(move.inView), 50));
        const QList<double> after = this->peaks();
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (i != move.index)
                QCOMPARE(after.at(i), before.at(i));
        }
        const double wanted = before.at(move.index) + move.ms;
        QVERIFY2(std::abs(after.at(move.index) - wanted) <= 1000.0 / rate,
                 qPrintable(QStringLiteral("%1 ms moved to %2 ms").arg(before.at(move.index), 0, 'f', 1)
                                .arg(after.at(move.index), 0, 'f', 1)));
        QCOMPARE(markerSamples(graph), samplesOf(after, rate));
    }
}

void tst_ECGGraphic::detectedPeaksKeepTheirSamplesAtAnyRate_data()
{
    QTest::addColumn<int>("samplesPerRecord");
    QTest::addColumn<int>("recordSeconds");
    QTest::addColumn<int>("hours");
    // A single-precision 1000/3 Hz or 256.41 Hz put a peak a sample off its
    // own from 13.7 h and 38 h on.
    QTest::newRow("1000/3 Hz, 48 h") << 1000 << 3 << 48;
    QTest::newRow("256.41 Hz, 48 h") << 25641 << 100 << 48;
    QTest::newRow("360 Hz, 48 h") << 360 << 1 << 48;
    // Rates a float holds exactly, past the 2^24 samples it counts to; two
    // days of them would hold one and a half gigabytes of samples.
    QTest::newRow("1000 Hz, 12 h") << 1000 << 1 << 12;
    QTest::newRow("2000 Hz, 12 h") << 2000 << 1 << 12;
}

// The peaks the detection finds on a record of any rate, however long, are
// marked on their R apexes, late in two days as at the start: the sample a
// peak's time maps back to is the one it was found on.
void tst_ECGGraphic::detectedPeaksKeepTheirSamplesAtAnyRate()
{
    QFETCH(int, samplesPerRecord);
    QFETCH(int, recordSeconds);
    QFETCH(int, hours);
    const double rate = double(samplesPerRecord) / recordSeconds;
    const qint64 records = qint64(hours) * 3600 / recordSeconds;
    const double seconds = double(records * recordSeconds);
    // Runs of beats 0.8 s apart (and a sample more each) at the start, two
    // later (in two days past where a float rate slips) and at the end.
    QList<qint64> apexes;
    for (const double start : {10.0, 0.3 * seconds, 0.82 * seconds, seconds - 20})
        for (int beat = 0; beat < 10; ++beat)
            apexes.append(std::llround((start + 0.8 * beat) * rate) + beat);
    m_record = m_dir->filePath(QStringLiteral("beats.edf"));
    QVERIFY(recordstest::writeSparseBeats(m_record, samplesPerRecord, recordSeconds, records, apexes));
    m_experiment = std::make_unique<Experiment>(m_record, false);
    QVERIFY(m_experiment->dataProvider()->isValid());
    QCOMPARE(m_experiment->dataProvider()->getSamplingRate(), rate);
    m_experiment->reloadInBackground();
    QTRY_VERIFY_WITH_TIMEOUT(m_experiment->isReady(), 600000);
    m_view = std::make_unique<ECGGraphic>();
    m_view->setExperiment(m_experiment.get());
    m_view->updateMarkers();
    QCOMPARE(markerSamples(m_view->graph()), apexes);
}

// The time and sample under the cursor in the last millisecond of a day and
// of two, as the context menu tells them, with a pixel a millisecond wide.
// 86399.999 s is stored a hair short, as most such decimal times are.
void tst_ECGGraphic::readOutOfTheLastMillisecond_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("time");
    QTest::addColumn<qint64>("sample");
    for (const int hours : {24, 48}) {
        const QString time = QStringLiteral("%1:59:59.999").arg(hours - 1);
        const qint64 ms = qint64(hours) * 3600 * 1000 - 1;
        for (const int rate : {250, 1000, 2000})
            QTest::addRow("%d h, %d Hz", hours, rate) << rate << hours << time << ms * rate / 1000;
    }
}

void tst_ECGGraphic::readOutOfTheLastMillisecond()
{
    QFETCH(int, rate);
    QFETCH(int, hours);
    QFETCH(QString, time);
    QFETCH(qint64, sample);
    const qint64 seconds = qint64(hours) * 3600;
    openSparse(rate, seconds, {1000, 2000});
    GeneralDataGraphic *graph = m_view->graph();
    m_view->setHorizontalScale(200); // 1000 pixels a second
    QCOMPARE(graph->window(), 1.0);
    graph->scrollBar()->setValue(int((seconds - 1) * 1000));
    QCOMPARE(graph->start(), double(seconds - 1));
    ScriptedRecordsDialogs dialogs;
    emit graph->customContextMenuRequested(QPoint(999, 50));
    const QString entries = dialogs.menuEntries.join(QLatin1Char('|'));
    QVERIFY2(dialogs.menuEntries.contains(QStringLiteral("Время: ") + time), qPrintable(entries));
    QVERIFY2(dialogs.menuEntries.contains(QStringLiteral("Номер отсчёта: ") + QString::number(sample)),
             qPrintable(entries));
}

void tst_ECGGraphic::tactileMove()
{
    open(250, {1000, 2000, 3000});
    ScriptedRecordsDialogs dialogs;
    int menus = 0;
    dialogs.onMenu = [&menus](QMenu *menu) {
        ++menus;
        for (QAction *action : menu->actions())
            if (action->menu())
                action->menu()->actions().first()->trigger();
    };
    emit m_view->graph()->customContextMenuRequested(QPoint(xOf(500), 50));
    QCOMPARE(m_view->tactilePeak(), 500);
    emit m_view->graph()->customContextMenuRequested(QPoint(xOf(600), 50));
    QCOMPARE(menus, 1);
    QCOMPARE(peaks(), (QList<double>{1000, 2400, 3000}));
    QCOMPARE(m_view->tactilePeak(), -1);
    emit m_view->graph()->customContextMenuRequested(QPoint(xOf(900), 50));
    QCOMPARE(menus, 2);
}

void tst_ECGGraphic::hoverHint_data()
{
    QTest::addColumn<int>("cursorX");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<QString>("line");  // colour of the line shown, at the cursor or on the peak
    QTest::addColumn<bool>("onPeak");   // the line snaps to the peak
    QTest::addColumn<QString>("text");  // colour of the hint text, empty for none
    // Peaks at x 250, 500 and 750; the hover line is drawn at cursor x - 1.
    QTest::newRow("away") << 651 << Qt::KeyboardModifiers() << "#999999" << false << "";
    QTest::newRow("near a peak") << 504 << Qt::KeyboardModifiers() << "#00ccff" << true << "";
    QTest::newRow("5 px off a peak") << 506 << Qt::KeyboardModifiers() << "#999999" << false << "";
    QTest::newRow("Ctrl near a peak") << 497 << Qt::KeyboardModifiers(Qt::ControlModifier) << "#00ccff" << true
                                      << "#cc3300";
    QTest::newRow("Ctrl away") << 651 << Qt::KeyboardModifiers(Qt::ControlModifier) << "#999999" << false << "";
    QTest::newRow("Alt away") << 651 << Qt::KeyboardModifiers(Qt::AltModifier) << "#42a61b" << false << "#42a61b";
    QTest::newRow("Alt near a peak") << 502 << Qt::KeyboardModifiers(Qt::AltModifier) << "#42a61b" << false
                                     << "#42a61b";
    QTest::newRow("Alt+Ctrl near a peak") << 502 << (Qt::AltModifier | Qt::ControlModifier) << "#42a61b" << false
                                          << "#42a61b";
}

// The hint over the graph's hover picture: the line snaps to a peak within
// 4 pixels, Ctrl offers the removal there, Alt the addition anywhere.
void tst_ECGGraphic::hoverHint()
{
    QFETCH(int, cursorX);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(QString, line);
    QFETCH(bool, onPeak);
    QFETCH(QString, text);
    open(250, {1000, 2000, 3000});
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    GeneralDataGraphic *graph = m_view->graph();
    // The hint reads the held keys from the application, which takes them
    // from the last key event: a key pressed with the keys held.
    QWindow *window = m_view->windowHandle();
    QCursor::setPos(graph->mapToGlobal(QPoint(cursorX, 120)));
    QCoreApplication::processEvents();
    QTest::keyPress(window, Qt::Key_F20, keys);
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::queryKeyboardModifiers(), keys);
    graph->drawHover();
    // Taken at once: the hover timer redraws every 100 ms, and after the keys
    // go up it would draw the plain line a loaded machine may catch instead.
    const QImage picture = graph->findChild<QLabel *>()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QTest::keyPress(window, Qt::Key_F20, Qt::NoModifier);
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::queryKeyboardModifiers(), Qt::KeyboardModifiers());

    const int x = onPeak ? 500 : cursorX - 1;
    for (int y : {0, 60, graph->height() - 1})
        QCOMPARE(picture.pixelColor(x, y), QColor(line));
    // Snapping clears the line at the cursor.
    if (onPeak)
        QCOMPARE(qAlpha(picture.pixel(cursorX - 1, 60)), 0);
    const QRect textArea(0, 120 - 20, picture.width(), 24);
    int coloured = 0, other = 0;
    for (int py = textArea.top(); py <= textArea.bottom(); ++py)
        for (int px = 0; px < picture.width(); ++px) {
            if (px == x || qAlpha(picture.pixel(px, py)) < 200)
                continue;
            ++(!text.isEmpty() && kavtest::sameColour(picture.pixelColor(px, py), QColor(text), 40) ? coloured : other);
        }
    // A hint is a word or two, right of the line; without one nothing else is drawn.
    if (text.isEmpty())
        QCOMPARE(coloured + other, 0);
    else
        QVERIFY2(coloured > 40, qPrintable(QString::number(coloured)));
}

void tst_ECGGraphic::wheelWithModifiersAsksForScale()
{
    open(250, {1000}, 600);
    QSignalSpy x(m_view.get(), &ECGGraphic::updateXscale);
    QSignalSpy y(m_view.get(), &ECGGraphic::updateYscale);
    QScrollBar *scroll = m_view->graph()->scrollBar();
    scroll->setValue(10000);
    auto turn = [&](QPoint delta, Qt::KeyboardModifiers keys) {
        QWheelEvent event(QPointF(100, 50), m_view->graph()->mapToGlobal(QPointF(100, 50)), QPoint(), delta,
                          Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_view->graph(), &event);
    };
    turn(QPoint(0, 120), Qt::ControlModifier);
    turn(QPoint(-120, 0), Qt::AltModifier); // Alt turns the wheel sideways on some systems
    QCOMPARE(x.count(), 1);
    QCOMPARE(x.first().first().toDouble(), 1.0);
    QCOMPARE(y.count(), 1);
    QCOMPARE(y.first().first().toDouble(), -1.0);
    QCOMPARE(scroll->value(), 10000);
    turn(QPoint(0, 120), Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(x.count(), 1);
    QCOMPARE(scroll->value(), 9000); // scrolled a second towards the start
}

void tst_ECGGraphic::anyVoltUnitLooksLikeMicrovolts_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("perMicrovolt");
    QTest::newRow("mV") << "mV" << 1e-3;
    QTest::newRow("V") << "V" << 1e-6;
}

// A record stored in mV or V shows as its copy in uV does: the same picture
// at 20 uV/mm, and the same values in uV under the cursor.
void tst_ECGGraphic::anyVoltUnitLooksLikeMicrovolts()
{
    QFETCH(QString, unit);
    QFETCH(double, perMicrovolt);
    struct Shown
    {
        QImage picture;
        QList<float> values;
    };
    // A view shown under the cursor draws the hover line once its timer
    // has run, which a slow grab of one view and not of the other would
    // catch: with the cursor beside both views, neither shows one.
    const QPoint place(100, 100);
    QCursor::setPos(place - QPoint(50, 50));
    auto show = [this, place](const QString &name) {
        Shown shown;
        auto experiment = std::make_unique<Experiment>(m_dir->filePath(name), false);
        experiment->setPeaks({1000, 2000});
        ECGGraphic view;
        view.move(place);
        view.resize(1000, 300);
        view.graph()->setDotsPerMillimetre(5);
        view.setHorizontalScale(50);
        view.setVerticalScale(1.0f / 20); // as the records page sets 20 uV/mm
        view.setExperiment(experiment.get());
        view.updateMarkers();
        view.show();
        // The window's samples, read on a worker.
        if (!QTest::qWaitForWindowExposed(&view)
            || !QTest::qWaitFor([&view] { return view.graph()->hasWindowSamples(); }, 20000))
            return shown;
        shown.picture = view.grab().toImage();
        qint64 sample = 0;
        double seconds = 0;
        QMap<qint64, QString> near;
        view.graph()->sampleInfoAt(251, sample, seconds, shown.values, near, 4);
        return shown;
    };
    QVERIFY(writeWaveInUnit(m_dir->filePath("uv.edf"), QStringLiteral("uV"), 1.0));
    QVERIFY(writeWaveInUnit(m_dir->filePath("other.edf"), unit, perMicrovolt));
    const Shown microvolts = show(QStringLiteral("uv.edf"));
    const Shown other = show(QStringLiteral("other.edf"));
    const QString pictures = QDir(QCoreApplication::applicationDirPath()).filePath("ecg-view-%1.png");
    microvolts.picture.save(pictures.arg("uV"));
    other.picture.save(pictures.arg(unit));
    QCOMPARE(other.picture, microvolts.picture);
    // Not two flat lines: the 1 mV spike at the start rises 50 mm, beyond the
    // top of the row.
    int traced = 0;
    for (int y = 0; y < 100; ++y) {
        bool red = false;
        for (int x = 0; x < 10; ++x) {
            const QColor c = microvolts.picture.pixelColor(x, y);
            red = red || c.red() - c.green() > 50;
        }
        traced += red ? 1 : 0;
    }
    QVERIFY2(traced >= 95, qPrintable(QString::number(traced)));
    QCOMPARE(microvolts.values.size(), 1);
    QCOMPARE(other.values.size(), 1);
    QVERIFY2(std::abs(other.values.first() - microvolts.values.first()) < 0.5f,
             qPrintable(QString("%1 uV, not %2").arg(other.values.first()).arg(microvolts.values.first())));
    QVERIFY(std::abs(microvolts.values.first()) > 1.0f);
}

QTEST_MAIN(tst_ECGGraphic)
#include "tst_ECGGraphic.moc"
