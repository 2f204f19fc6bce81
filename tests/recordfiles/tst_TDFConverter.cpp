#include <QtTest>

#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFWriter.h"
#include "TDFConverter.h"
#include "TestSupport.h"
#include "TextDataFile.h"

#include <cmath>

using kavtest::fileContent;
using kavtest::writeFileContent;

namespace {

constexpr int kRate = 250;

float sampleAt(int channel, int i)
{
    return float(std::sin(i * 0.05) * 300.0 + channel * 10.0 - 0.5);
}

bool writeRecord(const QString &path, int seconds)
{
    EDFWriter writer(path, QList<QString>{"Fp1", "ECG"}, kRate, {}, {});
    QList<QList<float>> data(2);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < seconds * kRate; ++i)
            data[c].append(sampleAt(c, i));
    const bool written = writer.writeData(data);
    return writer.close(true) && written;
}

// rows x channels of "value;value" with value = row + channel / 10.
QByteArray tdfText(int frequency, int announced, int rows, int channels)
{
    QByteArray text = "Frequency;" + QByteArray::number(frequency) + ".00;Samples;"
                      + QByteArray::number(announced).rightJustified(8, '0') + "\r\n";
    QList<QByteArray> names;
    for (int c = 0; c < channels; ++c)
        names.append("C" + QByteArray::number(c));
    text += names.join(';') + "\r\n";
    for (int r = 0; r < rows; ++r) {
        QList<QByteArray> values;
        for (int c = 0; c < channels; ++c)
            values.append(QByteArray::number(r + c / 10.0, 'f', 2));
        text += values.join(';') + "\r\n";
    }
    return text;
}

QList<float> readEdfChannel(const QString &path, int channel, qint64 *length = nullptr)
{
    EDFReader reader(path);
    if (!reader.open())
        return {};
    if (length)
        *length = reader.lengthSamples();
    const QList<float> samples = reader.getChannelDataFloat(uint(channel), 0, reader.lengthSamples());
    reader.close();
    return samples;
}

} // namespace

class tst_TDFConverter : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QList<QString> files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { QVERIFY(EDFReaderDepo::Instance()->openedFiles().isEmpty()); }

    void edfToTdfAndBack();
    void targetNames_data();
    void targetNames();
    void existingTargetNeedsConsent();
    void wholeSecondsOnly_data();
    void wholeSecondsOnly();
    void scaleAndBdfTarget();
    void failuresLeaveNothingBehind();

private:
    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_TDFConverter::edfToTdfAndBack()
{
    const QString edf = path("a.edf");
    QVERIFY(writeRecord(edf, 3));
    QVERIFY(TDFConverter::EDFtoTDF(edf, QString()));
    const QString tdf = path("a.tdf");
    QVERIFY(fileContent(tdf).startsWith("Frequency;250.00;Samples;00000750\r\nFp1;ECG\r\n"));

    // The text holds the values the EDF file stores, negated, with 2 decimals.
    TextDataFile text(tdf);
    QVERIFY(text.openForRead());
    QCOMPARE(text.sampleCount(), 750);
    const QList<QList<float>> rows = text.readChannelWise(0, 750);
    for (int c = 0; c < 2; ++c) {
        const QList<float> fromEdf = readEdfChannel(edf, c);
        QCOMPARE(rows.at(c).size(), fromEdf.size());
        for (int i = 0; i < 750; ++i)
            QVERIFY2(std::abs(rows.at(c).at(i) - fromEdf.at(i)) <= 0.0051f, qPrintable(QString::number(i)));
    }
    const QByteArray firstRow = fileContent(tdf).split('\n').at(2).trimmed();
    const QList<float> first = {readEdfChannel(edf, 0).first(), readEdfChannel(edf, 1).first()};
    QCOMPARE(firstRow, QString("%1;%2").arg(-first.at(0), 0, 'f', 2).arg(-first.at(1), 0, 'f', 2).toUtf8());

    // And back: the same physical values, to the text's 2 decimals.
    const QString back = path("back.edf");
    QVERIFY(TDFConverter::TDFtoEDF(tdf, back, 1.0));
    for (int c = 0; c < 2; ++c) {
        qint64 length = 0;
        const QList<float> samples = readEdfChannel(back, c, &length);
        const QList<float> original = readEdfChannel(edf, c);
        QCOMPARE(length, qint64(750));
        for (int i = 0; i < 750; ++i)
            QVERIFY2(std::abs(samples.at(i) - original.at(i)) <= 0.0051f + 4000.0f / 65535,
                     qPrintable(QString("%1: %2 vs %3").arg(i).arg(samples.at(i)).arg(original.at(i))));
    }
    QCOMPARE(files(), QList<QString>({"a.edf", "a.tdf", "back.edf"}));
}

void tst_TDFConverter::targetNames_data()
{
    QTest::addColumn<bool>("toText");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("written");

    QTest::newRow("edf: empty target") << true << "a.edf" << "" << "a.tdf";
    QTest::newRow("edf: upper case") << true << "b.EDF" << "" << "b.tdf";
    QTest::newRow("edf: target is the source") << true << "c.edf" << "c.edf" << "c.edf.tdf";
    QTest::newRow("edf: folder name kept") << true << "rec.edf.d/r.edf" << "" << "rec.edf.d/r.tdf";
    QTest::newRow("edf: named target") << true << "d.edf" << "out/x.txt" << "out/x.txt";
    QTest::newRow("tdf: empty target") << false << "e.tdf" << "" << "e.edf";
    QTest::newRow("tdf: no suffix to swap") << false << "f.txt" << "" << "f.txt.edf";
}

void tst_TDFConverter::targetNames()
{
    QFETCH(bool, toText);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, written);
    QVERIFY(QDir(m_dir->path()).mkpath(QFileInfo(path(source)).path()));
    QVERIFY(QDir(m_dir->path()).mkpath("out"));
    if (toText) {
        QVERIFY(writeRecord(path(source), 1));
        QVERIFY(TDFConverter::EDFtoTDF(path(source), target.isEmpty() ? target : path(target)));
    } else {
        QVERIFY(writeFileContent(path(source), tdfText(10, 0, 10, 1)));
        QVERIFY(TDFConverter::TDFtoEDF(path(source), target.isEmpty() ? target : path(target), 1.0));
    }
    QVERIFY2(QFile::exists(path(written)), qPrintable(files().join(", ")));
}

void tst_TDFConverter::existingTargetNeedsConsent()
{
    const QString edf = path("a.edf");
    const QString tdf = path("a.tdf");
    QVERIFY(writeRecord(edf, 1));
    QVERIFY(writeFileContent(tdf, "keep me"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFtoTDF: .*already exists"));
    QVERIFY(!TDFConverter::EDFtoTDF(edf, tdf));
    QCOMPARE(fileContent(tdf), QByteArray("keep me"));
    QVERIFY(TDFConverter::EDFtoTDF(edf, tdf, true));
    QVERIFY(fileContent(tdf).startsWith("Frequency;250.00;Samples;00000250\r\n"));

    const QByteArray record = fileContent(edf);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^TDFtoEDF: .*already exists"));
    QVERIFY(!TDFConverter::TDFtoEDF(tdf, edf, 1.0));
    QCOMPARE(fileContent(edf), record);
    QVERIFY(TDFConverter::TDFtoEDF(tdf, edf, 1.0, true));
    QCOMPARE(files(), QList<QString>({"a.edf", "a.tdf"}));
}

void tst_TDFConverter::wholeSecondsOnly_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint64>("length");

    QTest::newRow("1100 rows at 250 Hz") << tdfText(250, 1100, 1100, 2) << true << qint64(1000);
    QTest::newRow("unclosed file") << tdfText(250, 0, 500, 2) << true << qint64(500);
    QTest::newRow("count announced beyond the rows") << tdfText(100, 99999999, 250, 1) << true << qint64(200);
    QTest::newRow("less than a second") << tdfText(250, 249, 249, 2) << false << qint64(0);
    QTest::newRow("a second announced, less written") << tdfText(250, 1000, 100, 2) << false << qint64(0);
    QTest::newRow("rate beyond any record") << tdfText(9000000, 9000000, 2, 1) << false << qint64(0);
    QTest::newRow("not a text data file") << QByteArray("Frequency;0;Samples;1\r\nA\r\n1\r\n") << false << qint64(0);
}

void tst_TDFConverter::wholeSecondsOnly()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, converts);
    QFETCH(qint64, length);
    const QString tdf = path("in.tdf");
    QVERIFY(writeFileContent(tdf, text));
    if (!converts)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^TDFtoEDF: cannot convert"));
    QCOMPARE(TDFConverter::TDFtoEDF(tdf, QString(), 1.0), converts);
    if (!converts) {
        QCOMPARE(files(), QList<QString>{"in.tdf"});
        return;
    }
    qint64 written = 0;
    const QList<float> samples = readEdfChannel(path("in.edf"), 0, &written);
    QCOMPARE(written, length);
    // The text holds negated samples: row r reads back as -r.
    QVERIFY(std::abs(samples.at(3) + 3.0f) < 0.07f);
    QVERIFY(std::abs(samples.last() + float(length - 1)) < 0.07f);
}

void tst_TDFConverter::scaleAndBdfTarget()
{
    const QString tdf = path("s.tdf");
    QVERIFY(writeFileContent(tdf, tdfText(10, 20, 20, 2)));
    const QString bdf = path("s.bdf");
    QVERIFY(TDFConverter::TDFtoEDF(tdf, bdf, 2.0));
    QVERIFY(fileContent(bdf).startsWith("\xff" "BIOSEMI"));
    const QList<float> samples = readEdfChannel(bdf, 1);
    QCOMPARE(samples.size(), 20);
    QVERIFY(std::abs(samples.at(5) + 10.2f) < 2.1f); // a BDF+ step is about 2 uV
    QVERIFY(std::abs(samples.at(19) + 38.2f) < 2.1f);
}

void tst_TDFConverter::failuresLeaveNothingBehind()
{
    QVERIFY(!TDFConverter::EDFtoTDF(path("missing.edf"), QString()));
    QVERIFY(!TDFConverter::TDFtoEDF(path("missing.tdf"), QString(), 1.0));

    const QString notRecord = path("text.edf");
    QVERIFY(writeFileContent(notRecord, "not a record"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFReader: the file is shorter than its header"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFtoTDF: cannot convert"));
    QVERIFY(!TDFConverter::EDFtoTDF(notRecord, QString()));

    const QString edf = path("r.edf");
    QVERIFY(writeRecord(edf, 1));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFtoTDF: cannot convert"));
    QVERIFY(!TDFConverter::EDFtoTDF(edf, path("no/such/folder/r.tdf")));

    // A folder where the output should go cannot be replaced by it.
    QVERIFY(QDir(m_dir->path()).mkdir("taken.edf"));
    const QString tdf = path("t.tdf");
    QVERIFY(writeFileContent(tdf, tdfText(10, 10, 10, 1)));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^TDFtoEDF: cannot convert"));
    QVERIFY(!TDFConverter::TDFtoEDF(tdf, path("taken.edf"), 1.0, true));
    QVERIFY(QFileInfo(path("taken.edf")).isDir());

    QCOMPARE(files(), QList<QString>({"r.edf", "t.tdf", "taken.edf", "text.edf"}));
}

QTEST_GUILESS_MAIN(tst_TDFConverter)
#include "tst_TDFConverter.moc"
