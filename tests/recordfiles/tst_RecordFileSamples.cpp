#include <QtTest>

#include "EDFDataProvider.h"
#include "EDFWriter.h"
#include "RecordFileSamples.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// The program's own two-channel record (stored negated), 7.3 s at 250 Hz in
// records of a second, with annotations: its last data record is partly
// padding.
bool writeOwnRecord(const QString &path)
{
    EDFWriter writer(path, QList<QString>{"ECG", "Resp"}, 250, {}, {});
    QList<QList<float>> data(2);
    for (int i = 0; i < 1825; ++i) {
        data[0].append(float(300 * std::sin(i / 20.0)));
        data[1].append(float(i % 97) - 40.0f);
    }
    const bool written = writer.writeData(data);
    writer.addAnnotation("start", 0, 0);
    writer.addAnnotation("later", 3500, 0);
    return writer.close(true) && written;
}

// A plain EDF file of another writer (stored as is), in mV: records of
// 0.3 s and 100 samples, sample i stored as i / 10 mV.
bool writeForeignRecord(const QString &path)
{
    auto field = [](const QByteArray &text, int width) { return text.leftJustified(width, ' ', true); };
    QByteArray bytes = field("0", 8) + field("X", 80) + field("X", 80) + field("05.03.20", 8)
                       + field("10.20.30", 8) + field("512", 8) + field("", 44) + field("10", 8)
                       + field("0.3", 8) + field("1", 4);
    bytes += field("ECG", 16) + field("", 80) + field("mV", 8) + field("-3276.8", 8) + field("3276.7", 8)
             + field("-32768", 8) + field("32767", 8) + field("", 80) + field("100", 8) + field("", 32);
    for (int i = 0; i < 1000; ++i) {
        const qint16 value = qint16(i);
        bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    return kavtest::writeFileContent(path, bytes);
}

// The program's own record of eight channels at 1000 Hz, 5.3 s: a signal's
// bytes of a data record lie far apart from its bytes of the next.
bool writeWideRecord(const QString &path)
{
    QList<QString> names;
    QList<QList<float>> data(8);
    for (int c = 0; c < 8; ++c) {
        names.append(QStringLiteral("ECG%1").arg(c + 1));
        for (int i = 0; i < 5300; ++i)
            data[c].append(float(200 * std::sin(i / (10.0 + c)) + c * 7));
    }
    EDFWriter writer(path, names, 1000, {}, {});
    const bool written = writer.writeData(data);
    return writer.close(true) && written;
}

} // namespace

// The samples of a record read apart from its provider, as a printout made
// on a worker reads them: the same samples, rate, channels, units and
// markers as the provider gives, from the record or its filtered copy, and
// what the file held when they were made.
class tst_RecordFileSamples : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sameAsTheProvider_data();
    void sameAsTheProvider();
    void readsWhatItOpened();
    void aProviderThatIsNotOpenGivesNone();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_RecordFileSamples::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_RecordFileSamples::cleanup()
{
    m_dir.reset();
}

void tst_RecordFileSamples::sameAsTheProvider_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("spansOnly");
    for (const bool filtered : {false, true}) {
        const char *how = filtered ? "filtered copy" : "record";
        QTest::addRow("own, %s", how) << "own" << filtered << false;
        QTest::addRow("another writer's in mV, %s", how) << "foreign" << filtered << false;
        QTest::addRow("record 100 of the shared data, %s", how) << "shared" << filtered << false;
        for (const bool spansOnly : {false, true}) {
            QTest::addRow("eight channels, %s%s", how, spansOnly ? ", a signal's spans alone" : "")
                << "wide" << filtered << spansOnly;
        }
    }
}

void tst_RecordFileSamples::sameAsTheProvider()
{
    QFETCH(QString, kind);
    QFETCH(bool, filtered);
    QFETCH(bool, spansOnly);
    const QString path = m_dir->filePath(QStringLiteral("rec.edf"));
    if (kind == "own")
        QVERIFY(writeOwnRecord(path));
    else if (kind == "wide")
        QVERIFY(writeWideRecord(path));
    else if (kind == "foreign")
        QVERIFY(writeForeignRecord(path));
    else
        QVERIFY(QFile::copy(kavtest::sharedDataPath(QStringLiteral("ecg/mitdb-100.edf")), path));
    EDFDataProvider provider(path);
    QVERIFY(provider.isValid());
    if (filtered) {
        QVERIFY(provider.applyFilters(0.5, 40, 0, 1));
        QVERIFY(provider.isFiltered());
    }
    RecordFileSamples samples(provider);
    QVERIFY2(samples.isValid(), qPrintable(samples.errorString()));
    if (spansOnly)
        samples.readSpansOnly();
    QCOMPARE(samples.getSamplingRate(), provider.getSamplingRate());
    QCOMPARE(samples.getDurationSeconds(), provider.getDurationSeconds());
    QCOMPARE(samples.getDurationSamples(), provider.getDurationSamples());
    QCOMPARE(samples.getChannelNames(), provider.getChannelNames());
    QCOMPARE(samples.getMarkers(), provider.getMarkers());
    for (int c = 0; c < provider.getChannelCount(); ++c)
        QCOMPARE(samples.microvoltFactor(c), provider.microvoltFactor(c));

    const int length = provider.getDurationSamples();
    QVERIFY(length > 300);
    // Stretches within a data record, across several, at both ends, past
    // the end, and empty ones.
    const QList<QPair<uint, int>> stretches{{0, -1},         {0, 1},          {5, 37},
                                            {90, 450},       {uint(length - 7), length},
                                            {uint(length - 3), length + 500}, {uint(length), -1},
                                            {uint(length + 10), length + 20}, {17, 17}};
    for (int c = 0; c <= provider.getChannelCount(); ++c) {
        for (const auto &[start, end] : stretches) {
            const QList<float> expected = provider.getSingleChannelDataSamples(uint(c), start, end);
            const QList<float> got = samples.getSingleChannelDataSamples(uint(c), start, end);
            QVERIFY2(got == expected, qPrintable(QStringLiteral("channel %1, %2 .. %3: %4 samples, expected %5")
                                                     .arg(c)
                                                     .arg(start)
                                                     .arg(end)
                                                     .arg(got.size())
                                                     .arg(expected.size())));
        }
    }
    QVERIFY(samples.errorString().isEmpty());
}

// The filtered copy replaced by another and the record renamed meanwhile:
// the samples stay those of the file it opened.
void tst_RecordFileSamples::readsWhatItOpened()
{
    const QString path = m_dir->filePath(QStringLiteral("rec.edf"));
    QVERIFY(writeOwnRecord(path));
    EDFDataProvider provider(path);
    QVERIFY(provider.applyFilters(0.5, 40, 0, 1));
    const QList<float> before = provider.getSingleChannelDataSamples(0, 0, -1);
    RecordFileSamples samples(provider);
    QVERIFY(samples.isValid());
    QVERIFY(provider.applyFilters(0, 0, 0, 3));
    QVERIFY(provider.getSingleChannelDataSamples(0, 0, -1) != before);
    QVERIFY(QFile::rename(path, m_dir->filePath(QStringLiteral("moved.edf"))));
    QCOMPARE(samples.getSingleChannelDataSamples(0, 0, -1), before);
    QVERIFY(samples.errorString().isEmpty());
}

void tst_RecordFileSamples::aProviderThatIsNotOpenGivesNone()
{
    const QString path = m_dir->filePath(QStringLiteral("none.edf"));
    QVERIFY(kavtest::writeFileContent(path, "not a record"));
    EDFDataProvider provider(path);
    QVERIFY(!provider.isValid());
    RecordFileSamples samples(provider);
    QVERIFY(!samples.isValid());
    QVERIFY(!samples.errorString().isEmpty());
    QVERIFY(samples.getSingleChannelDataSamples(0, 0, -1).isEmpty());
}

QTEST_MAIN(tst_RecordFileSamples)
#include "tst_RecordFileSamples.moc"
