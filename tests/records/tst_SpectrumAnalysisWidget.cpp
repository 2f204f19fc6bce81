/*
 * Drives the spectrum panel over a ten-second, three-channel record held in memory and checks what
 * it shows: table layout, emitted ranges, amplitudes, rhythm values, the explanation and the
 * rendered look. Before each test function or data row a new provider and panel are built and
 * joined, and both are dropped afterwards. A test sets the start and end in milliseconds, lets
 * queued events run where the result arrives late, then reads the table or the analyzers. The
 * rhythm values are compared with those of an external Python script, run on the same samples and
 * kept for the rows that follow.
 */
#include <QtTest>

#include "GeneralDataProvider.h"
#include "SpectrumAnalysisWidget.h"
#include "SpectrumAnalyzer.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "ThemeTestSupport.h"
#include "TimeEdit.h"

#include <QDialog>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>

namespace {

// A record held in memory: one list of µV samples per channel.
class MemoryProvider : public GeneralDataProvider
{
public:
    MemoryProvider(float rate, QStringList names, QList<QList<float>> channels)
        : m_rate(rate)
        , m_names(std::move(names))
        , m_channels(std::move(channels))
    {
    }
    bool isValid() const override { return true; }
    double getSamplingRate() const override { return m_rate; }
    double getDurationSeconds() const override { return getDurationSamples() / double(m_rate); }
    // The first channel's length stands for the whole record, so the lists passed in should be
    // equally long; 2500 samples at 250 per second make 10 s.
    int getDurationSamples() const override { return m_channels.isEmpty() ? 0 : int(m_channels.first().size()); }
    int getChannelCount() const override { return int(m_channels.size()); }
    QList<QString> getChannelNames() const override { return m_names; }
    QList<QString> getChannelTypes() const override { return QList<QString>(m_names.size(), "EEG"); }
    QList<float> getSingleChannelDataSamples(uint channel, uint start, int end) override
    {
        if (channel >= uint(m_channels.size()))
            return {};
        const QList<float> &samples = m_channels.at(channel);
        // A negative end means up to the last sample; any other end is exclusive and clamped to
        // the channel. Of 2500 samples, start 2000 and end 3000 give 500, and a start at or past
        // the end gives an empty list.
        const qsizetype last = end < 0 ? samples.size() : std::min<qsizetype>(end, samples.size());
        return qsizetype(start) >= last ? QList<float>() : samples.mid(start, last - start);
    }
    QMap<double, QString> getMarkers() override { return {}; }

private:
    float m_rate;
    QStringList m_names;
    QList<QList<float>> m_channels;
};

// Samples per second, so one sample lasts 4 ms; the sample counts expected in the tests follow
// from it.
constexpr float kRate = 250;

// A constant 3 plus sines of 10, 25.3 and 2.2 Hz with amplitudes 20, 8 and 5. In a 4 s window the
// 10 Hz sine completes 40 whole periods, the others 101.2 and 8.8, so their energy does not fall
// on a single spectral line.
QList<float> twoSines(int count)
{
    QList<float> samples;
    for (int i = 0; i < count; ++i) {
        const double t = i / double(kRate);
        samples.append(float(3.0 + 20.0 * std::sin(2 * M_PI * 10.0 * t) + 8.0 * std::sin(2 * M_PI * 25.3 * t + 0.4)
                             + 5.0 * std::sin(2 * M_PI * 2.2 * t)));
    }
    return samples;
}

// Even samples are low and odd ones high, so a window of two or more samples holds both extremes,
// wherever it starts.
QList<float> swing(int count, float low, float high)
{
    QList<float> samples;
    for (int i = 0; i < count; ++i)
        samples.append(i % 2 ? high : low);
    return samples;
}

// Needs an item in every cell of the row: QTableWidget::item() returns null for a cell without
// one.
QStringList row(const QTableWidget *table, int r)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts.append(table->item(r, c)->text());
    return texts;
}

} // namespace

class tst_SpectrumAnalysisWidget : public QObject
{
    Q_OBJECT
private slots:
    // The theme manager takes the application font when it is first used,
    // which the panel's construction does.
    void initTestCase() { QVERIFY(kavtest::useApplicationFont()); }

    void init()
    {
        // 2500 samples per channel are 10 s. The three signals differ on purpose: a mix of sines
        // for the rhythms, a constant with no amplitude, and a swing whose amplitude is known
        // exactly.
        provider = std::make_unique<MemoryProvider>(
            kRate, QStringList{"Fp1", "Flat", "Swing"},
            QList<QList<float>>{twoSines(2500), QList<float>(2500, 10.0f), swing(2500, -30, 50)});
        panel = std::make_unique<SpectrumAnalysisWidget>();
        panel->setDataProvider(provider.get());
        // Called by hand after the provider is set; each test that changes the provider or builds
        // another panel repeats this pair in the same order.
        panel->onDataProviderChanged();
    }

    void tableLayout()
    {
        QTableWidget *table = panel->table();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 6);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("alpha"));
        QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("gamma"));
        QCOMPARE(table->verticalHeaderItem(2)->text(), QStringLiteral("Swing"));
        // The short form #7C2 is #77CC22. The look test expects the same lightened colour in the
        // rendered cell, so a change of colour must be made in both.
        QCOMPARE(table->item(0, 0)->background().color(), QColor("#7C2").lighter(200));
        QCOMPARE(table->item(0, 5)->background().color(), QColor("#cccccc"));
        QVERIFY(!(table->item(1, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(panel->analyzers().size(), 3);
    }

    void emptyRangeShowsDashes()
    {
        QSignalSpy ranges(panel.get(), &ViewRecordPanel::dataRangeSelected);
        panel->setStartMs(2000);
        panel->setEndMs(2000);
        QCoreApplication::processEvents();
        for (int r = 0; r < 3; ++r)
            QCOMPARE(row(panel->table(), r), QStringList(6, "-"));
        // Two range signals after two setter calls; the last must carry both ends, start first.
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.last(), (QList<QVariant>{2000, 2000}));
        QCOMPARE(panel->fromEdit()->time().msecsSinceStartOfDay(), 2000);
    }

    // The amplitude is half the distance between the extremes: 0 for the flat channel, (50 -
    // (-30)) / 2 = 40 for the swinging one. The cells are read with no event processing in
    // between, so they must be filled by the time setEndMs returns.
    void amplitudeColumn()
    {
        panel->setStartMs(1000);
        panel->setEndMs(5000);
        QCOMPARE(panel->table()->item(1, 5)->text(), QStringLiteral("±") + TextHelper::numToStr(0.0, 1, false));
        QCOMPARE(panel->table()->item(2, 5)->text(), QStringLiteral("±") + TextHelper::numToStr(40.0, 1, false));
    }

    // Every calculation type against an independent computation of its
    // formula on the same window.
    void calculationTypes_data()
    {
        QTest::addColumn<int>("type");
        // The rows come from the enum itself, so a calculation type added there is tested too, and
        // the reference script must then supply a value under its key name.
        const QMetaEnum types = QMetaEnum::fromType<SpectrumAnalisysSettings::SpectrumCalcVar>();
        for (int i = 0; i < types.keyCount(); ++i)
            QTest::newRow(types.key(i)) << types.value(i);
    }
    void calculationTypes()
    {
        QFETCH(int, type);
        const auto calcType = SpectrumAnalisysSettings::SpectrumCalcVar(type);
        // One run of the reference serves every type.
        if (reference.isEmpty())
            reference = referenceValues(1000, 5000, 20);
        // An empty reference means that no interpreter was found or the script failed; the test
        // fails then rather than being skipped.
        QVERIFY(!reference.isEmpty());
        panel->setStartMs(1000);
        panel->setEndMs(5000);
        panel->settings()->setCalcType(calcType);
        QCoreApplication::processEvents(); // the queued recalculation and row filling
        QCoreApplication::processEvents();
        const QString key = QString::fromLatin1(
            QMetaEnum::fromType<SpectrumAnalisysSettings::SpectrumCalcVar>().valueToKey(type));
        // The position in this list is also the table column, which the text comparison below
        // relies on.
        const QList<SpectrumAnalysisWidget::RhythmColumn> &rhythms = SpectrumAnalysisWidget::rhythmColumns();
        for (int c = 0; c < rhythms.size(); ++c) {
            const QString rhythm = QString::fromLatin1(rhythms.at(c).name);
            const double expected = reference.value(rhythm).toObject().value(key).toDouble();
            const double actual = SpectrumAnalysisWidget::rhythmValue(panel->analyzers().at(0), rhythm, calcType);
            // The tolerance is relative above 1 and absolute below it: an expected 250 allows
            // 0.25, an expected 0.2 allows 0.001. A key missing from the reference reads as 0.
            QVERIFY2(std::abs(actual - expected) <= 1e-3 * std::max(1.0, std::abs(expected)),
                     qPrintable(QStringLiteral("%1 %2: %3, reference %4").arg(key, rhythm).arg(actual).arg(expected)));
            QCOMPARE(panel->table()->item(0, c)->text(), TextHelper::numToStr(actual, 2, false));
        }
    }

    // The first range spans 2250 samples and the second only 950, so anything left over from the
    // longer calculation would make the row differ from that of a panel which never saw it. The
    // last check rules out two rows of dashes being equal.
    void secondCalculationEqualsAFreshOne()
    {
        panel->setStartMs(0);
        panel->setEndMs(9000);
        QCoreApplication::processEvents();
        panel->setStartMs(2300);
        panel->setEndMs(6100);
        QCoreApplication::processEvents();
        const QStringList second = row(panel->table(), 0);

        SpectrumAnalysisWidget fresh;
        fresh.setDataProvider(provider.get());
        fresh.onDataProviderChanged();
        fresh.setStartMs(2300);
        fresh.setEndMs(6100);
        QCoreApplication::processEvents();
        QCOMPARE(second, row(fresh.table(), 0));
        QVERIFY(second.first() != QStringLiteral("-"));
    }

    // A range whose seconds round to one sample more than the record gives
    // for it still computes a spectrum.
    void rangeThatRoundsUp()
    {
        panel->setStartMs(4);   // sample 1 (1.0 truncated)
        panel->setEndMs(1003); // sample 250 (250.75 truncated): 249 samples, 0.999 s rounds to 250
        QCoreApplication::processEvents();
        QVERIFY(row(panel->table(), 0).first() != QStringLiteral("-"));
    }

    // 4 s at 250 samples per second give n = 1000; log2(1000) is just under 10, so n' = 1024, and
    // 1024 / 2 + 1 = 513 spectral values.
    void explanationStatesTheTransformLength()
    {
        panel->setStartMs(1000);
        panel->setEndMs(5000);
        const QString text = panel->explanationText();
        QVERIFY2(text.contains(QStringLiteral("n = (f*t) = 1000")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("n' = 2^ceil(log(n)/log(2)) = 1024")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("s = n'/2 + 1 = 513")), qPrintable(text));
        QVERIFY(text.startsWith(QStringLiteral("<div style=\"margin: 20px\"><p>")));
        QVERIFY(text.endsWith(QStringLiteral("</div>")));
        // The dialog is modal, yet the call returns while it is open, which lets the test inspect
        // and close it.
        QDialog *dialog = panel->showExplanation();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        dialog->close();
    }

    // Taking the provider away must empty the table, and setting a range afterwards must work with
    // a null provider.
    void withoutProviderNothingIsComputed()
    {
        panel->setDataProvider(nullptr);
        panel->onDataProviderChanged();
        QCOMPARE(panel->table()->rowCount(), 0);
        panel->setStartMs(0);
        panel->setEndMs(3000);
        QVERIFY(panel->analyzers().isEmpty());
    }

    // Rendered with the application's sheets and English catalogues, light,
    // dark after a live switch and dark built fresh: the rhythm cells keep
    // their light colours in both themes, so their text must stay dark; the
    // channel names are whole and the information icon stands out.
    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("light") << "light" << false;
        QTest::newRow("dark") << "dark" << false;
        QTest::newRow("dark, built fresh") << "dark" << true;
    }
    void look()
    {
        QFETCH(QString, theme);
        QFETCH(bool, fresh);
        QVERIFY(kavtest::useEnglishCatalogues());
        kavtest::registerApplicationThemes(StyleHelper::Instance());
        // A fresh row builds the panel in the theme under test; the others build it in the light
        // theme and switch while it is shown.
        StyleHelper::Instance()->selectTheme(fresh ? theme : QStringLiteral("light"));
        // Replaces the panel from init, which was built before the theme was chosen here.
        panel = std::make_unique<SpectrumAnalysisWidget>();
        panel->setDataProvider(provider.get());
        panel->onDataProviderChanged();
        panel->resize(900, 420);
        panel->setStartMs(1000);
        panel->setEndMs(5000);
        QCoreApplication::processEvents();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        StyleHelper::Instance()->selectTheme(theme);
        QCoreApplication::processEvents();
        const QImage image = panel->grab().toImage();
        QVERIFY(image.save(QCoreApplication::applicationDirPath() + "/look-spectrumtable-" + theme
                           + (fresh ? "-fresh" : "") + ".png"));
        QTableWidget *table = panel->table();
        const QRect cell = table->visualItemRect(table->item(0, 0));
        // The cell's rectangle is in viewport coordinates while the image is of the whole panel,
        // so the corner is mapped. Pixels are then read at widget coordinates, which presumes a
        // device pixel ratio of 1.
        const QPoint origin = table->viewport()->mapTo(panel.get(), cell.topLeft());
        const QColor background = QColor("#7C2").lighter(200);
        // Darkest pixel of the first cell: the text, far darker than its cell.
        int darkest = 255;
        // The two outermost pixels on each side are left out, so that a grid line or frame is not
        // taken for text.
        for (int y = 2; y < cell.height() - 2; ++y)
            for (int x = 2; x < cell.width() - 2; ++x)
                darkest = std::min(darkest, qGray(image.pixel(origin + QPoint(x, y))));
        QCOMPARE(image.pixelColor(origin + QPoint(3, 3)).rgb(), background.rgb());
        QVERIFY2(darkest < 80, qPrintable(QString::number(darkest)));

        QHeaderView *names = table->verticalHeader();
        for (int r = 0; r < table->rowCount(); ++r) {
            const QString name = table->verticalHeaderItem(r)->text();
            QVERIFY2(names->fontMetrics().horizontalAdvance(name) + 4 <= names->width(),
                     qPrintable(name + " in " + QString::number(names->width())));
        }

        // The information button's icon: its strongest contrast with the
        // background around it is plain to see in either theme.
        QPushButton *info = nullptr;
        for (QPushButton *button : panel->findChildren<QPushButton *>())
            if (button->text().isEmpty() && !button->icon().isNull())
                info = button;
        QVERIFY(info);
        const QRect area(info->mapTo(panel.get(), QPoint()), info->size());
        const int around = qGray(image.pixel(area.topLeft() + QPoint(1, 1)));
        int contrast = 0;
        // The absolute difference counts a dark icon on a light ground and a light icon on a dark
        // one alike.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                contrast = std::max(contrast, std::abs(qGray(image.pixel(x, y)) - around));
        QVERIFY2(contrast > 120, qPrintable(QString::number(contrast)));
    }

    void cleanup()
    {
        // The panel goes first, because it was given a bare pointer to the provider.
        panel.reset();
        provider.reset();
    }

private:
    // Writes channel 0 of the range to a file, one sample per line, and returns the script's JSON:
    // one object per rhythm, holding a number per calculation type. Every failure gives an empty
    // object, output that is not JSON included.
    QJsonObject referenceValues(int startMs, int endMs, int hann)
    {
        // The system interpreter carries numpy (a Debian package).
        const QString python = QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                                     : QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            return {};
        const QList<float> window = provider->getSingleChannelDataSeconds(0, startMs / 1000.0, endMs / 1000.0);
        QFile file(dir.filePath(QStringLiteral("window.txt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // Nine significant digits are enough to restore a float exactly, so the script works on
        // the same samples as the panel.
        for (float value : window)
            file.write(QByteArray::number(double(value), 'g', 9) + '\n');
        // Closed before the script starts, so that buffered lines have reached the file.
        file.close();
        QProcess process;
        process.start(python, {QStringLiteral(SPECTRUM_REFERENCE_SCRIPT), file.fileName(),
                               QString::number(kRate), QString::number(hann)});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning() << process.readAllStandardError();
            return {};
        }
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    QTemporaryDir dir;
    // Kept across data rows, since init rebuilds the same signal each time; it holds only for the
    // one window and setting it was computed with.
    QJsonObject reference;
    std::unique_ptr<MemoryProvider> provider;
    std::unique_ptr<SpectrumAnalysisWidget> panel;
};

QTEST_MAIN(tst_SpectrumAnalysisWidget)
#include "tst_SpectrumAnalysisWidget.moc"
