/*
 * Checks how the entry points of CustomBCIAlgorithm choose the hook to run, gate it on channel
 * quality and store what it returns. A probe subclass stands in for a real algorithm: its hooks
 * return recognisable numbers and record some arguments, so a test can tell from a result which
 * hook ran and on what. The tests feed small lists through the public process calls, then compare
 * the returned value, the stored result or the recorded arguments. One further test looks at the
 * enum through Qt's meta-object system.
 */
#include <QtTest>

#include "CustomBCIAlgorithm.h"

namespace {

using DataType = CustomBCIAlgorithm::CustomBCIAlgorithm_DataType;

// Answers every data type with its own value and records what it was given.
class ProbeAlgorithm : public CustomBCIAlgorithm
{
public:
    explicit ProbeAlgorithm(DataType type, QList<int> selected = {})
        : CustomBCIAlgorithm(nullptr), m_type(type)
    {
        // An inherited member cannot go into this constructor's initializer list, so it is
        // assigned in the body.
        selectedChannels = std::move(selected);
    }
    QString name() override { return QStringLiteral("probe"); }
    DataType dataType() override { return m_type; }

    // Starts as a value no row expects, so an empty list handed to the hook differs from a hook
    // that never ran.
    QList<int> goodChannelsSeen{-1};
    float frequencyStepSeen = -1;

protected:
    // The tens name the hook and the units count the entries it received: two channels give 12,
    // three give 13.
    double internalProcessData(QList<QList<float>> &data) override { return 10 + double(data.size()); }
    double internalProcessSpectrum(QList<QList<float>> &, float frequencyStep, QList<int> good) override
    {
        goodChannelsSeen = good;
        frequencyStepSeen = frequencyStep;
        return 20;
    }
    double internalProcessRhythms(QList<StandardRhythmSample> &rhythms) override
    {
        return 30 + double(rhythms.size());
    }
    double internalProcessResults(QMap<QString, double> &results) override
    {
        // A missing key reads as 0, so a result of 40 instead of 45 would mean the map did not
        // arrive intact.
        return 40 + results.value(QStringLiteral("other"));
    }

private:
    DataType m_type;
};

} // namespace

class tst_CustomBCIAlgorithm : public QObject
{
    Q_OBJECT
private slots:
    void dispatchByDataType_data();
    void dispatchByDataType();
    void qualityCheck_data();
    void qualityCheck();
    void badQualityClearsResult();
    void dataTypeIsRegistered();
};

// Each row is fed through all four entry points in turn: only the one of its
// data type computes; every other one returns 0 and leaves 0 as the result.
void tst_CustomBCIAlgorithm::dispatchByDataType_data()
{
    QTest::addColumn<DataType>("type");
    QTest::addColumn<QList<double>>("results"); // data, spectrum, rhythms, results

    QTest::newRow("data") << CustomBCIAlgorithm::DataType_Data << QList<double>{12, 0, 0, 0};
    QTest::newRow("spectrum") << CustomBCIAlgorithm::DataType_Spectrum << QList<double>{0, 20, 0, 0};
    QTest::newRow("rhythms") << CustomBCIAlgorithm::DataType_Rhythms << QList<double>{0, 0, 33, 0};
    QTest::newRow("results") << CustomBCIAlgorithm::DataType_Results << QList<double>{0, 0, 0, 45};
    QTest::newRow("none") << CustomBCIAlgorithm::DataType_None << QList<double>{0, 0, 0, 0};
}

// One probe takes all four calls in a row, so a call of the wrong type must also overwrite what an
// earlier one stored. In the "data" row the 12 has to be gone after the spectrum call.
void tst_CustomBCIAlgorithm::dispatchByDataType()
{
    QFETCH(DataType, type);
    QFETCH(QList<double>, results);
    ProbeAlgorithm algorithm(type);
    QList<QList<float>> samples{{1, 2}, {3, 4}};
    QList<StandardRhythmSample> rhythms(3);
    QMap<QString, double> previous{{QStringLiteral("other"), 5}};
    // No channel is selected here, so quality cannot be what turns a call away; only the data type
    // decides.
    const QList<int> quality{100, 100};

    QList<double> returned;
    QList<double> stored;
    returned << algorithm.processData(samples, quality);
    stored << algorithm.result();
    returned << algorithm.processSpectrumData(samples, 0.25f, quality);
    stored << algorithm.result();
    returned << algorithm.processRhythms(rhythms, quality);
    stored << algorithm.result();
    returned << algorithm.processResults(previous);
    stored << algorithm.result();
    QCOMPARE(returned, results);
    QCOMPARE(stored, results);
}

// Selected channels count as good above 50; an index the quality list does
// not hold never counts.
void tst_CustomBCIAlgorithm::qualityCheck_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("quality");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QList<int>>("goodChannels");

    QTest::newRow("one of two good") << QList<int>{0, 2} << QList<int>{90, 10, 40} << true << QList<int>{0};
    QTest::newRow("50 is not above 50") << QList<int>{0, 2} << QList<int>{50, 90, 50} << false << QList<int>{};
    QTest::newRow("selection order kept") << QList<int>{2, 0} << QList<int>{90, 0, 51} << true << QList<int>{2, 0};
    // Index 3 lies past a list of two and -1 before it; both must be skipped without being read.
    QTest::newRow("outside the quality list") << QList<int>{3, -1} << QList<int>{90, 90} << false << QList<int>{};
    // An empty quality list lets the call through even with a channel selected, but names no good
    // channel.
    QTest::newRow("no quality known") << QList<int>{0} << QList<int>{} << true << QList<int>{};
    QTest::newRow("no selection") << QList<int>{} << QList<int>{0, 0} << true << QList<int>{};
}

// Each row runs through the three entry points that take a quality list, so the gate has to agree
// among them. The good channels are checked on the spectrum path, whose hook is the one that
// receives them.
void tst_CustomBCIAlgorithm::qualityCheck()
{
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, quality);
    QFETCH(bool, good);
    QFETCH(QList<int>, goodChannels);
    QList<QList<float>> spectra{{1}, {2}, {3}};

    ProbeAlgorithm spectrum(CustomBCIAlgorithm::DataType_Spectrum, selected);
    QCOMPARE(spectrum.processSpectrumData(spectra, 0.5f, quality), good ? 20.0 : 0.0);
    if (good) {
        QCOMPARE(spectrum.goodChannelsSeen, goodChannels);
        QCOMPARE(spectrum.frequencyStepSeen, 0.5f);
    }

    ProbeAlgorithm data(CustomBCIAlgorithm::DataType_Data, selected);
    // Three channels give 10 + 3; a refused call gives 0, which this hook cannot return itself.
    QCOMPARE(data.processData(spectra, quality), good ? 13.0 : 0.0);
    QList<StandardRhythmSample> rhythms(1);
    ProbeAlgorithm rhythm(CustomBCIAlgorithm::DataType_Rhythms, selected);
    QCOMPARE(rhythm.processRhythms(rhythms, quality), good ? 31.0 : 0.0);
}

// The first call leaves 11 behind on purpose: only then does a 0 after the second show that a
// refused call clears the stored result instead of keeping the last good one.
void tst_CustomBCIAlgorithm::badQualityClearsResult()
{
    ProbeAlgorithm algorithm(CustomBCIAlgorithm::DataType_Data, {0});
    QList<QList<float>> samples{{1}};
    QCOMPARE(algorithm.processData(samples, {80}), 11.0);
    QCOMPARE(algorithm.result(), 11.0);
    QCOMPARE(algorithm.processData(samples, {20}), 0.0);
    QCOMPARE(algorithm.result(), 0.0);
}

// Queued connections and property editors reach the data type by name.
void tst_CustomBCIAlgorithm::dataTypeIsRegistered()
{
    const QMetaEnum type = QMetaEnum::fromType<CustomBCIAlgorithm::CustomBCIAlgorithm_DataType>();
    // Adding or reordering enumerators breaks these checks; keyToValue gives -1 for a name it does
    // not know.
    QCOMPARE(type.keyCount(), 5);
    QCOMPARE(type.keyToValue("DataType_Spectrum"), 1);
    QCOMPARE(type.keyToValue("DataType_None"), 4);
}

QTEST_APPLESS_MAIN(tst_CustomBCIAlgorithm)
#include "tst_CustomBCIAlgorithm.moc"
