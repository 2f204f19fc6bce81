/*
 * Checks the conversion between EDF records and text data files in both directions, down to file
 * names, refusals, progress and leftovers. Test functions build their input in a fresh temporary
 * folder, run TDFConverter, and read the result back through EDFReader, TextDataFile or the raw
 * bytes. For the reading of text there is a second, simpler implementation here, rowsAsBefore with
 * convertAsBefore, whose output is the expected value for the converter's. The folder is replaced
 * before a test or data row and the depot of opened files is checked after it, so a test may count
 * on an empty folder and must close what it opens.
 */
#include <QtTest>

#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFWriter.h"
#include "TDFConverter.h"
#include "TestSupport.h"
#include "TextDataFile.h"
#include "TextDataReader.h"
#include "TextHelper.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>

using kavtest::fileContent;
using kavtest::writeFileContent;

namespace {

// The tests spell out what follows from this rate, such as "Frequency;250.00" and 750 samples for
// 3 seconds, so it cannot be changed alone.
constexpr int kRate = 250;

// The channel offset makes swapped channels show: sample 0 is -0.5 in channel 0 and 9.5 in channel
// 1. Values of both signs also bring a lost negation to light.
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
    // close() stands on the left so that it runs even after a failed write; the other way round,
    // && would skip it.
    return writer.close(true) && written;
}

// rows x channels of "value;value" with value = row + channel / 10.
QByteArray tdfText(int frequency, int announced, int rows, int channels)
{
    // The announced count is independent of the rows really written, which lets a test describe an
    // unclosed file (0) or a cut one. It is padded to eight digits, 750 giving "00000750".
    QByteArray text = "Frequency;" + QByteArray::number(frequency) + ".00;Samples;"
                      + QByteArray::number(announced).rightJustified(8, '0') + "\r\n";
    QList<QByteArray> names;
    for (int c = 0; c < channels; ++c)
        names.append("C" + QByteArray::number(c));
    text += names.join(';') + "\r\n";
    for (int r = 0; r < rows; ++r) {
        QList<QByteArray> values;
        // Row 3 of channel 1 becomes "3.10": the whole part tells the row and the first decimal
        // the channel, for up to ten channels.
        for (int c = 0; c < channels; ++c)
            values.append(QByteArray::number(r + c / 10.0, 'f', 2));
        text += values.join(';') + "\r\n";
    }
    return text;
}

// How the converter read a text data file before it read it a piece at a
// time: the whole file decoded as one text and split at its line ends, each
// row split at ";" and every value read by the toolkit. The rows of each
// channel, as they went to the record, or false where it refused the file.
bool rowsAsBefore(const QString &tdf, double scale, QList<QString> *names, int *rate, QList<QList<float>> *rows)
{
    QFile file(tdf);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QString> parts = QString::fromUtf8(file.readAll()).split("\r\n", Qt::KeepEmptyParts);
    // A text with one complete row splits into four parts: header, names, the row, and whatever
    // follows the last line end, which is an empty string when the text ends there.
    if (parts.size() < 4)
        return false;
    double frequency = 0;
    int count = 0;
    const QList<QString> header = parts.at(0).split(';', Qt::KeepEmptyParts);
    // Fields are taken as name and value pairs; the extra ++i steps over the value, so it is not
    // looked at as a name. The bound i + 1 leaves out a name with no value after it.
    for (qsizetype i = 0; i + 1 < header.size(); ++i) {
        if (header.at(i) == "Frequency") {
            // A fraction is cut off, so 250.00 gives 250 and 0.5 gives 0, which is refused below.
            frequency = std::trunc(header.at(i + 1).toDouble());
            ++i;
        } else if (header.at(i) == "Samples") {
            count = header.at(i + 1).toInt();
            ++i;
        }
    }
    if (frequency == 0 || !std::isfinite(frequency))
        return false;
    // Drops what follows the last line end. For a closed text that is the empty part; for "30.00"
    // without its line end it is that unfinished row, which therefore never counts.
    parts.removeLast();
    const QList<QString> lines = parts.mid(2);
    // A count of 0, or one beyond the rows present, means all complete rows: 1000 announced with
    // 450 written gives 450. A negative count passes through here and is refused next.
    if (count == 0 || count > lines.size())
        count = int(lines.size());
    *names = TextHelper::splitAndTrim(parts.at(1), ";");
    // A frequency above the count means less than one second of rows. As the count is an int, this
    // check also makes the cast to int below fit, so it has to come first.
    if (count <= 0 || names->isEmpty() || !(frequency >= 1) || frequency > count)
        return false;
    *rate = int(frequency);
    // The product is taken in 64 bits because rate times channels could overflow an int.
    if (names->size() > EDF_MAX_SIGNALS || qint64(*rate) * names->size() > 5242880)
        return false;
    *rows = QList<QList<float>>(names->size());
    // Integer division cuts the count to whole seconds: 1100 rows at 250 give 1100 / 250 * 250 =
    // 1000. The blank between "/" and "*" must stay, or the two would open a comment.
    for (qsizetype r = 0; r < count / *rate * *rate; ++r) {
        const QList<QString> values = TextHelper::splitAndTrim(lines.at(r), ";");
        // Subtracting from 0.0 instead of negating turns a zero of either sign into +0.0, which
        // matters because the rows are compared by their bytes. Fields missing from a short row
        // become 0, and fields beyond the named channels are ignored.
        for (qsizetype j = 0; j < names->size(); ++j)
            (*rows)[j].append(j < values.size() ? float(0.0 - values.at(j).toDouble() * scale) : 0.0f);
    }
    return true;
}

// The record that conversion wrote, second by second.
bool convertAsBefore(const QString &tdf, const QString &edf, double scale)
{
    QList<QString> names;
    int rate = 0;
    QList<QList<float>> rows;
    if (!rowsAsBefore(tdf, scale, &names, &rate, &rows))
        return false;
    EDFWriter writer(edf, names, rate, {}, {});
    bool written = writer.isFileOpen();
    // The rows were cut to whole seconds, so each block holds exactly one second for every
    // channel. rows.first() exists because a file without channel names was refused.
    for (qsizetype position = 0; written && position < rows.first().size(); position += rate) {
        QList<QList<float>> block;
        for (const QList<float> &channel : std::as_const(rows))
            block.append(channel.mid(position, rate));
        written = writer.writeData(block);
    }
    return writer.close(true) && written;
}

// Rows of values of every shape a text may hold: the writers' own, other
// number forms, white space of other kinds, byte order marks, broken UTF-8,
// empty fields, rows short and long.
QByteArray mixedRows(int rows)
{
    // Some literals are split in two because a hex escape takes in all hex digits that follow:
    // "\xa0" and "8.5" written together would be read as the escape \xa08. The lone "\n" and "\r"
    // are there because only the pair ends a line.
    static const QList<QByteArray> values = {
        "-12.50", "3", "0.1", "1e3", "+5", ".5", "5.", "-0.00", "-0", "007.25", "12345678901234567",
        "0.12345678901234567", "9.99999999999999", "123456789012345", "1234567890123456", "-0.000000000000001",
        "1,5", "abc", "inf", "nan", " 4.75 ", "\t-8\v", "\xc2\xa0" "8.5", "\xef\xbb\xbf" "2.5",
        "\xe2\x80\x83" "-1.5\xe2\x80\x83", "\xff", "\xc3", "7\xe2\x80", "", "\xef\xbb\xbf", "6\n", "\r7"};
    // A fixed seed gives the same rows on every run, so a failing row can be found again.
    QRandomGenerator random(127);
    QByteArray text;
    for (int r = 0; r < rows; ++r) {
        QList<QByteArray> row;
        // Draws 0 to 5 fields, while the tests name 3 or 4 channels: rows come out empty, short,
        // exact and too long.
        for (int n = random.bounded(6); n > 0; --n)
            row.append(values.at(random.bounded(int(values.size()))));
        text += row.join(';') + "\r\n";
    }
    return text;
}

// Decimals of every length up to 17 digits, signed or not.
QByteArray decimalRows(int rows)
{
    QRandomGenerator random(126);
    QByteArray text;
    for (int r = 0; r < rows; ++r) {
        QByteArray value = random.bounded(2) ? "-" : "";
        const int digits = random.bounded(1, 18);
        // The point is written only between two digits; a draw of 0 or of the full length gives a
        // whole number. With 3 digits and point 1, the digits 4, 0 and 7 become "4.07".
        const int point = random.bounded(digits + 1);
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                value += '.';
            value += char('0' + random.bounded(10));
        }
        text += value + "\r\n";
    }
    return text;
}

// Rows of ten bytes after a header padded so that the line end of one row
// is cut by the end of the first megabyte: its "\r" in one block read,
// its "\n" in the next.
QByteArray lineEndAcrossAMegabyte()
{
    QByteArray head = "Frequency;100.00;Samples;00000000\r\n";
    QByteArray names = "A";
    while ((head.size() + names.size() + 2) % 10 != 7)
        names += ' ';
    QByteArray text = head + names + "\r\n";
    // The remainder keeps the number at four digits; a fifth would lengthen the row and shift the
    // line ends that follow.
    for (int r = 0; text.size() < (1 << 20) + 1000; ++r)
        text += "-" + QByteArray::number(r % 10000).rightJustified(4, '0') + ".50\r\n";
    return text;
}

// Returns an empty list when the record does not open, and then leaves *length as the caller set
// it.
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

// Qt Test runs the private slots in the order declared, with init() before and cleanup() after
// each test function and each of its data rows. A slot ending in _data only supplies rows to the
// test of the same name.
class tst_TDFConverter : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The list comes sorted by name and includes folders, so expected lists must be written in
    // that order. Hidden entries are left out; allFiles() has them.
    QList<QString> files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }
    // Temporaries too.
    QList<QString> allFiles() const
    {
        return QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        // Resetting destroys the folder of the test before, which removes it from the disk with
        // its files.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }
    // Fails the test that left a record open in the depot, instead of letting it disturb a later
    // one.
    void cleanup() { QVERIFY(EDFReaderDepo::Instance()->openedFiles().isEmpty()); }

    void edfToTdfAndBack();
    void targetNames_data();
    void targetNames();
    void existingTargetNeedsConsent();
    void wholeSecondsOnly_data();
    void wholeSecondsOnly();
    void scaleAndBdfTarget();
    void failuresLeaveNothingBehind();
    void readsAsTheWholeTextWasRead_data();
    void readsAsTheWholeTextWasRead();
    void progressIsToldAndStopsTheConversion();
    void refusalsSayWhy_data();
    void refusalsSayWhy();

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
    // readChannelWise turns the sign back, so its rows compare directly with the EDF samples,
    // while the raw text checked further down holds them negated.
    const QList<QList<float>> rows = text.readChannelWise(0, 750);
    for (int c = 0; c < 2; ++c) {
        const QList<float> fromEdf = readEdfChannel(edf, c);
        QCOMPARE(rows.at(c).size(), fromEdf.size());
        for (int i = 0; i < 750; ++i)
            QVERIFY2(std::abs(rows.at(c).at(i) - fromEdf.at(i)) <= 0.0051f, qPrintable(QString::number(i)));
    }
    // Part 2 is the first row, after the header and the names; trimmed() takes off the "\r" that
    // splitting at "\n" leaves.
    const QByteArray firstRow = fileContent(tdf).split('\n').at(2).trimmed();
    const QList<float> first = {readEdfChannel(edf, 0).first(), readEdfChannel(edf, 1).first()};
    QCOMPARE(firstRow, QString("%1;%2").arg(-first.at(0), 0, 'f', 2).arg(-first.at(1), 0, 'f', 2).toUtf8());

    // And back: the same physical values, to the text's 2 decimals.
    const QString back = path("back.edf");
    QVERIFY(TDFConverter::TDFtoEDF(tdf, back, 1.0));
    // The tolerance adds up two losses: the text's rounding to 2 decimals, at most 0.005 and a
    // little for float, and 4000 / 65535, about 0.061, for the stored integer steps.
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

    // The suffix is swapped whatever its case, and only at the end of the file name: the ".edf"
    // inside the folder name stays. Where swapping is impossible or the target would be the source
    // itself, the new suffix is appended.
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
        // An empty target must be passed on as it is, since path() of an empty name gives the
        // temporary folder itself.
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
    // An ignored message is also an expected one: Qt Test fails the test if it does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^EDFtoTDF: .*already exists"));
    QVERIFY(!TDFConverter::EDFtoTDF(edf, tdf));
    QCOMPARE(fileContent(tdf), QByteArray("keep me"));
    QVERIFY(TDFConverter::EDFtoTDF(edf, tdf, true));
    QVERIFY(fileContent(tdf).startsWith("Frequency;250.00;Samples;00000250\r\n"));

    const QByteArray record = fileContent(edf);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^TDFtoEDF: .*already exists"));
    QVERIFY(!TDFConverter::TDFtoEDF(tdf, edf, 1.0));
    QCOMPARE(fileContent(edf), record);
    // With consent the record is replaced by one made from its own text; the listing below then
    // shows that no further visible file stayed behind.
    QVERIFY(TDFConverter::TDFtoEDF(tdf, edf, 1.0, true));
    QCOMPARE(files(), QList<QString>({"a.edf", "a.tdf"}));
}

void tst_TDFConverter::wholeSecondsOnly_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint64>("length");

    // Only whole seconds are converted: 1100 rows at 250 Hz give 4 seconds, 1000 samples, and 250
    // rows at 100 Hz give 200.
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
    // For a length of 1000 the last sample is row 999, expected as -999, which shows that the rows
    // beyond the last whole second were cut from the end.
    QVERIFY(std::abs(samples.last() + float(length - 1)) < 0.07f);
}

void tst_TDFConverter::scaleAndBdfTarget()
{
    const QString tdf = path("s.tdf");
    QVERIFY(writeFileContent(tdf, tdfText(10, 20, 20, 2)));
    const QString bdf = path("s.bdf");
    QVERIFY(TDFConverter::TDFtoEDF(tdf, bdf, 2.0));
    // The ".bdf" name alone selects the other format, whose files begin with byte 0xFF and
    // "BIOSEMI". The literal is split because "B" is a hex digit and would join the escape.
    QVERIFY(fileContent(bdf).startsWith("\xff" "BIOSEMI"));
    const QList<float> samples = readEdfChannel(bdf, 1);
    QCOMPARE(samples.size(), 20);
    // Row 5 of channel 1 holds 5.10; times 2 and negated it is -10.2. Row 19 gives -38.2 in the
    // same way.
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

    // Only the sources and the folder made by the test remain: no partial output, and no folder
    // created for the unreachable target.
    QCOMPARE(files(), QList<QString>({"r.edf", "t.tdf", "taken.edf", "text.edf"}));
}

void tst_TDFConverter::readsAsTheWholeTextWasRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("scale");
    const QByteArray header = "Frequency;50.00;Samples;00000000\r\n";
    QTest::newRow("written by the program") << tdfText(250, 1100, 1100, 2) << 1.0;
    QTest::newRow("never closed") << tdfText(100, 0, 450, 3) << 1.0;
    QTest::newRow("fewer rows than announced") << tdfText(100, 1000, 450, 3) << 1.0;
    QTest::newRow("scaled") << tdfText(10, 40, 40, 2) << 2.5;
    QTest::newRow("every shape of value") << header + "A;B;C;D\r\n" + mixedRows(3000) << 1.0;
    QTest::newRow("every shape of value, scaled") << header + "A;B;C\r\n" + mixedRows(500) << -0.3;
    QTest::newRow("decimals of every length") << header + "A\r\n" + decimalRows(5000) << 1.0;
    QTest::newRow("byte order marks")
        << QByteArray("\xef\xbb\xbf" "Frequency;2.00;Samples;00000004\r\n\xef\xbb\xbf" "A;\xef\xbb\xbf" "B\r\n"
           "\xef\xbb\xbf" "1;2\r\n3;\xef\xbb\xbf" "4\r\n\xef\xbb\xbf\xef\xbb\xbf" "5;6\r\n7;8\r\n")
        << 1.0;
    // Here 29 rows end properly and "30.00" does not, so at 10 Hz both readings must give 20 rows.
    QTest::newRow("a last row without its end") << tdfText(10, 0, 29, 1) + "30.00" << 1.0;
    // Rows across the blocks the file is read in, and a last line longer
    // than any row may be, with no end: no row.
    QTest::newRow("a line end across read blocks") << lineEndAcrossAMegabyte() << 1.0;
    QTest::newRow("rows across read blocks") << tdfText(1000, 0, 150000, 1) + QByteArray(5 << 20, '1') << 1.0;
    QTest::newRow("not a text data file") << QByteArray("Frequency;0;Samples;1\r\nA\r\n1\r\n") << 1.0;
    QTest::newRow("less than a second") << tdfText(250, 0, 249, 1) << 1.0;
}

// The conversion reads the text a piece at a time, and every row as the
// whole text's reading read it: the record it writes is the one that
// reading gave, byte for byte but for the moment it was written.
void tst_TDFConverter::readsAsTheWholeTextWasRead()
{
    QFETCH(QByteArray, text);
    QFETCH(double, scale);
    const QString tdf = path("in.tdf");
    QVERIFY(writeFileContent(tdf, text));

    QList<QString> names;
    int rate = 0;
    QList<QList<float>> before;
    // Whether the file converts at all is decided by the older reading too, so data rows need no
    // expected outcome of their own.
    const bool converts = rowsAsBefore(tdf, scale, &names, &rate, &before);
    if (converts) {
        TextDataReader reader(tdf);
        QVERIFY2(reader.open(), qPrintable(reader.errorString()));
        QCOMPARE(reader.channels(), names);
        QCOMPARE(int(reader.frequency()), rate);
        QList<QList<float>> rows;
        QCOMPARE(reader.readRows(before.first().size(), scale, &rows), before.first().size());
        for (qsizetype c = 0; c < names.size(); ++c)
            for (qsizetype r = 0; r < rows.at(c).size(); ++r)
                QVERIFY2(std::memcmp(&rows.at(c).at(r), &before.at(c).at(r), sizeof(float)) == 0
                             || (std::isnan(rows.at(c).at(r)) && std::isnan(before.at(c).at(r))),
                         qPrintable(QString("channel %1, row %2: %3, before %4")
                                        .arg(c).arg(r).arg(rows.at(c).at(r)).arg(before.at(c).at(r))));
        QVERIFY(convertAsBefore(tdf, path("before.edf"), scale));
    } else {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^TDFtoEDF: cannot convert"));
    }
    QCOMPARE(TDFConverter::TDFtoEDF(tdf, path("now.edf"), scale), converts);
    if (converts)
        QCOMPARE(kavtest::withoutStartTime(fileContent(path("now.edf"))),
                 kavtest::withoutStartTime(fileContent(path("before.edf"))));
    else
        QCOMPARE(allFiles(), QList<QString>{"in.tdf"});
}

// Told how far it has read before every second and once more before the
// record takes its place, the conversion stops when told to, at any of
// them, and leaves nothing of its own.
void tst_TDFConverter::progressIsToldAndStopsTheConversion()
{
    const QString tdf = path("in.tdf");
    QVERIFY(writeFileContent(tdf, tdfText(100, 2000, 2000, 2)));
    const qint64 size = QFileInfo(tdf).size();
    QList<qint64> told;
    // A false return stops the conversion, so a wrong total makes writeEDF fail.
    const auto tell = [&](qint64 done, qint64 total) {
        told.append(done);
        return total == size;
    };
    QString why = "not yet";
    QVERIFY(TDFConverter::writeEDF(tdf, path("out.edf"), 1.0, false, tell, &why));
    QVERIFY(why.isEmpty());
    // 20 seconds, then the last word.
    QCOMPARE(told.size(), 21);
    // Reading starts after the second line end: 35 bytes of header and 7 of "C0;C1" with its end
    // make 42.
    QCOMPARE(told.first(), fileContent(tdf).indexOf("\r\n", fileContent(tdf).indexOf("\r\n") + 2) + 2);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QCOMPARE(told.last(), size);
    const QByteArray written = fileContent(path("out.edf"));
    QVERIFY(QFile::remove(path("out.edf")));

    // Stops at the first call, midway, and at the last one, when all 20 seconds are read but the
    // record is not yet in place. The count of calls shows that nothing is asked again after a
    // refusal.
    for (const int stopAt : {1, 10, 21}) {
        int calls = 0;
        why = "not yet";
        QVERIFY(!TDFConverter::writeEDF(tdf, path("out.edf"), 1.0, false,
                                        [&](qint64, qint64) { return ++calls < stopAt; }, &why));
        QCOMPARE(calls, stopAt);
        // A stop asked for by the caller is not an error: the call returns false and the reason is
        // emptied.
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(allFiles(), QList<QString>{"in.tdf"});
    }
    QVERIFY(TDFConverter::writeEDF(tdf, path("out.edf"), 1.0, false, {}));
    QCOMPARE(kavtest::withoutStartTime(fileContent(path("out.edf"))), kavtest::withoutStartTime(written));
}

void tst_TDFConverter::refusalsSayWhy_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("no frequency") << QByteArray("Frequency;0;Samples;1\r\nA\r\n1\r\n")
                                  << "its header gives no sampling frequency";
    QTest::newRow("no channel names") << QByteArray("Frequency;1;Samples;1\r\n;;\r\n1\r\n") << "it names no channels";
    QTest::newRow("a negative row count") << QByteArray("Frequency;1;Samples;-1\r\nA\r\n1\r\n")
                                          << "its header gives a negative number of rows";
    QTest::newRow("one line") << QByteArray("Frequency;1;Samples;1\r\n") << "it has no header and channel lines";
    QTest::newRow("less than a second") << tdfText(250, 0, 249, 1) << "less than one second of samples";
    // The announced count limits the rows: 300 are present, but 249 at 250 Hz are less than a
    // second.
    QTest::newRow("less than a second announced") << tdfText(250, 249, 300, 1) << "less than one second of samples";
    // The "\r\n" makes the difference: the same 5 MB of digits without a line end is no row and is
    // passed over in readsAsTheWholeTextWasRead.
    QTest::newRow("a row too long") << tdfText(2, 0, 2, 1) + QByteArray(5 << 20, '1') + "\r\n"
                                    << "a line is longer than 4 MB";
    QTest::newRow("the record there already") << tdfText(2, 0, 2, 1) << "\"%1\" already exists";
}

void tst_TDFConverter::refusalsSayWhy()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    const QString tdf = path("in.tdf");
    QVERIFY(writeFileContent(tdf, text));
    const QString edf = path("in.edf");
    if (why.contains("exists"))
        QVERIFY(writeFileContent(edf, "the record"));
    // Taken after the optional target is written, so the final comparison covers it as well as
    // hidden temporaries.
    const QList<QString> before = allFiles();
    QString told;
    QVERIFY(!TDFConverter::writeEDF(tdf, edf, 1.0, false, {}, &told));
    // arg() is called only where there is a "%1" to fill, as Qt warns about an argument without a
    // place marker.
    QCOMPARE(told, why.contains("%1") ? why.arg(edf) : why);
    QCOMPARE(allFiles(), before);
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_TDFConverter)
#include "tst_TDFConverter.moc"
