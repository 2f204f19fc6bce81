/*
 * Checks the exact bytes TextDataFile writes and what it reads back. A file is a header line of
 * keys and values, a line of channel names and one line per row, written with \r\n at each end.
 * Values change sign on the way into the file and again on the way out, so a round trip restores
 * them. The header's row count has eight digits and stays zero until close() fills it in; a reader
 * that finds zero counts the rows itself. The tests share one temporary folder, and the
 * data-driven ones write their file anew for each data row.
 */
#include <QtTest>

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "TextDataFile.h"

using kavtest::fileContent;
using kavtest::writeFileContent;

// Lets a test announce a row count too long for the header without writing
// a hundred million rows.
class CountedTextDataFile : public TextDataFile
{
public:
    using TextDataFile::TextDataFile;
    // Changes only the count that close() puts in the header; the rows in the file stay as they
    // are.
    void pretendRowsWritten(int count) { m_sampleCount = count; }
};

class tst_TextDataFile : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writtenBytes();
    void unequalChannelsGiveShortRows();
    void reopeningEmptiesTheFile();
    void precisionIsClamped_data();
    void precisionIsClamped();
    void countTooLongForTheHeader();
    void writesWithoutAFile();
    void failedWritesAreReported();

    void readBack();
    void openForRead_data();
    void openForRead();
    void readRows_data();
    void readRows();

private:
    QTemporaryDir m_dir;
};

void tst_TextDataFile::writtenBytes()
{
    const QString file = path("bytes.tdf");
    TextDataFile tdf(file);
    // The extra keys are given LPF first but stand in the header sorted by key, ECG_HPF before
    // ECG_LPF.
    QVERIFY(tdf.openForWrite({"Fp1", "ECG"}, 250, {{"ECG_LPF", "35.00"}, {"ECG_HPF", "0.50"}}));
    // One list per channel, not per row: the first row takes 12.5 and 0.126 and reads
    // "-12.50;-0.13".
    QVERIFY(tdf.writeMultiSamples({{12.5f, -1.0f}, {0.126f, 1000.004f}}));
    // Negating 0.0 gives a negative zero, which must still be written "0.00"; -0.001 turns into
    // 0.001 and rounds to the same text.
    QVERIFY(tdf.writeMultiSamples({{0.0f}, {-0.001f}}));
    // writeSamples() takes a single row, one value per channel, so the count becomes 2 + 1 + 1 =
    // 4.
    QVERIFY(tdf.writeSamples({3.0f, -0.5f}));
    QCOMPARE(tdf.sampleCount(), 4);
    QVERIFY(tdf.close());
    QVERIFY(!tdf.isOpenForWrite());

    QCOMPARE(fileContent(file), QByteArray("Frequency;250.00;Samples;00000004;ECG_HPF;0.50;ECG_LPF;35.00\r\n"
                                           "Fp1;ECG\r\n"
                                           "-12.50;-0.13\r\n"
                                           "1.00;-1000.00\r\n"
                                           "0.00;0.00\r\n"
                                           "-3.00;0.50\r\n"));
}

// The rows run to the end of the longest channel, and a channel that has ended leaves no empty
// field. In the second row B has no value, so C's 6 follows A's 2 directly as "-2;-6" and stands
// in B's place.
void tst_TextDataFile::unequalChannelsGiveShortRows()
{
    const QString file = path("short.tdf");
    TextDataFile tdf(file);
    // Precision applies to the rows alone: the frequency keeps its two decimals, "10.50".
    tdf.setPrecision(0);
    QVERIFY(tdf.openForWrite({"A", "B", "C"}, 10.5));
    QVERIFY(tdf.writeMultiSamples({{1, 2, 3}, {4}, {5, 6}}));
    QVERIFY(tdf.close());
    QCOMPARE(fileContent(file), QByteArray("Frequency;10.50;Samples;00000003\r\n"
                                           "A;B;C\r\n"
                                           "-1;-4;-5\r\n"
                                           "-2;-6\r\n"
                                           "-3\r\n"));
}

void tst_TextDataFile::reopeningEmptiesTheFile()
{
    const QString file = path("reopened.tdf");
    // Longer than the new header, so old bytes left behind would show after it.
    QVERIFY(writeFileContent(file, QByteArray(5000, 'x')));
    TextDataFile tdf(file);
    QVERIFY(tdf.openForWrite({"A"}, 1));
    QVERIFY(tdf.close());
    QCOMPARE(fileContent(file), QByteArray("Frequency;1.00;Samples;00000000\r\nA\r\n"));
}

void tst_TextDataFile::precisionIsClamped_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("default") << 2 << QByteArray("-1.25");
    QTest::newRow("none") << 0 << QByteArray("-1");
    // Outside 0 to 10 the nearest limit is taken: -1 writes as 0 does, and 15 as 10 does.
    QTest::newRow("below") << -1 << QByteArray("-1");
    QTest::newRow("most") << 10 << QByteArray("-1.2500000000");
    QTest::newRow("above") << 15 << QByteArray("-1.2500000000");
}

void tst_TextDataFile::precisionIsClamped()
{
    QFETCH(int, precision);
    QFETCH(QByteArray, row);
    const QString file = path("precision.tdf");
    TextDataFile tdf(file);
    // The "default" row leaves the setter alone, so it tests the value a new object starts with.
    if (precision != 2)
        tdf.setPrecision(precision);
    QVERIFY(tdf.precision() >= 0 && tdf.precision() <= 10);
    QVERIFY(tdf.openForWrite({"A"}, 1));
    QVERIFY(tdf.writeSamples({1.25f}));
    QVERIFY(tdf.close());
    // The line end in front makes the comparison cover the whole row, not just its last digits.
    QVERIFY(fileContent(file).endsWith("\r\n" + row + "\r\n"));
}

void tst_TextDataFile::countTooLongForTheHeader()
{
    const QString file = path("long.tdf");
    CountedTextDataFile tdf(file);
    QVERIFY(tdf.openForWrite({"A"}, 250));
    QVERIFY(tdf.writeSamples({1}));
    QVERIFY(tdf.writeSamples({2}));
    // Nine digits do not fit the eight-digit field: writing them would make the header a byte
    // longer and run into the channel names, so close() leaves the zeros and logs a message.
    tdf.pretendRowsWritten(123456789);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Cannot write header - size changed .*123456789"));
    QVERIFY(tdf.close()); // the rows are all there; readers count them
    QVERIFY(fileContent(file).startsWith("Frequency;250.00;Samples;00000000\r\nA\r\n"));

    TextDataFile reader(file);
    QVERIFY(reader.openForRead());
    QCOMPARE(reader.sampleCount(), 2);
}

// The folder does not exist and is not created, so the open fails and the later calls return false
// without counting a row.
void tst_TextDataFile::writesWithoutAFile()
{
    TextDataFile tdf(path("missing-folder/x.tdf"));
    QVERIFY(!tdf.openForWrite({"A"}, 250));
    QVERIFY(!tdf.writeSamples({1}));
    QVERIFY(!tdf.writeMultiSamples({{1, 2}}));
    QCOMPARE(tdf.sampleCount(), 0);
    QVERIFY(!tdf.close());
    QVERIFY(!QFile::exists(path("missing-folder/x.tdf")));
}

// A failed write is reported by the call that made it, and the rows that
// reached the file whole are the ones counted and read back.
void tst_TextDataFile::failedWritesAreReported()
{
    // On Linux /dev/full can be opened but refuses every write for want of space, so
    // openForWrite() returns false only if it sends the header out at once.
    if (QFileInfo::exists("/dev/full")) {
        TextDataFile full("/dev/full");
        QVERIFY(!full.openForWrite({"A", "B"}, 250));
        QVERIFY(!full.writeSamples({1, 2}));
        QCOMPARE(full.sampleCount(), 0);
        QVERIFY(!full.close());
    }

    const QString file = path("limited.tdf");
    TextDataFile tdf(file);
    QVERIFY(tdf.openForWrite({"A", "B"}, 250));
    QVERIFY(tdf.writeMultiSamples({{1, 2}, {3, 4}}));
    // Taken while the writer is still open: the sums below hold only if the two rows have left its
    // buffers by now.
    const qint64 before = QFileInfo(file).size();
    {
        // Room for the rows written and 30 bytes more: the next block of
        // ten rows of 13 bytes ("-1.00;-2.00\r\n") stops in its third row.
        kavtest::FileSizeLimit limit(rlim_t(before + 30));
        QVERIFY(limit.active());
        // 30 bytes hold two whole rows (26 bytes) and 4 bytes of a third, so the call fails and
        // yet the count goes from 2 to 4.
        QVERIFY(!tdf.writeMultiSamples({QList<float>(10, 1.0f), QList<float>(10, 2.0f)}));
        QCOMPARE(tdf.sampleCount(), 4);
        QVERIFY(!tdf.writeSamples({5, 6}));
        QVERIFY(!tdf.close());
    }
    // The 4 bytes of the cut row stay in the file; the reader has to leave them out.
    QCOMPARE(QFileInfo(file).size(), before + 30);
    TextDataFile reader(file);
    QVERIFY(reader.openForRead());
    QCOMPARE(reader.sampleCount(), 4);
    // 3 and 4 come from the first block, 2 and 2 from the whole rows of the failed one. The end,
    // 10, is cut to the 4 rows there are.
    QCOMPARE(reader.readChannel(1, 0, 10), QList<float>({3, 4, 2, 2}));
}

void tst_TextDataFile::readBack()
{
    const QString file = path("roundtrip.tdf");
    TextDataFile writer(file);
    QVERIFY(writer.openForWrite({"Fp1", "Fp2"}, 250.75, {{"Fp1_LPF", "35.00"}}));
    QVERIFY(writer.writeMultiSamples({{12.5f, -3.25f, 0}, {1, 2, 3}}));
    QVERIFY(writer.close());

    TextDataFile reader(file);
    QVERIFY(reader.openForRead());
    // The frequency was given as 250.75; the reader drops the fraction.
    QCOMPARE(reader.frequency(), 250.0);
    QCOMPARE(reader.sampleCount(), 3);
    QCOMPARE(reader.channels(), QList<QString>({"Fp1", "Fp2"}));
    QCOMPARE(reader.readChannelWise(0, 100),
             QList<QList<float>>({{12.5f, -3.25f, 0}, {1, 2, 3}}));
    // The end row is not included: from 1 to 2 is the single row of -3.25 and 2, here multiplied
    // by 2.
    QCOMPARE(reader.readChannelWise(1, 2, 2.0), QList<QList<float>>({{-6.5f}, {4}}));
    QCOMPARE(reader.readChannel("Fp2", 0, 3), QList<float>({1, 2, 3}));
    // Names are matched with their case. An unknown name or an index out of range gives an empty
    // list, not an error.
    QCOMPARE(reader.readChannel("fp2", 0, 3), QList<float>());
    QCOMPARE(reader.readChannel(5, 0, 10), QList<float>());
    QCOMPARE(reader.readChannel(-1, 0, 10), QList<float>());
    QVERIFY(!reader.close()); // reading leaves no file open
}

// Where "opens" is false, the columns after it are fillers that openForRead() does not compare.
void tst_TextDataFile::openForRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QString>>("channels");

    const QList<QString> ab = {"A", "B"};
    QTest::newRow("closed file") << QByteArray("Frequency;250.00;Samples;00000002\r\nA;B\r\n1;2\r\n3;4\r\n")
                                 << true << 250.0 << 2 << ab;
    QTest::newRow("unclosed file counts its rows")
        << QByteArray("Frequency;250.00;Samples;00000000\r\nA;B\r\n1;2\r\n3;4\r\n5;6\r\n")
        << true << 250.0 << 3 << ab;
    // A writer stopped in the middle of its last row: that row is not read.
    QTest::newRow("no count, last row unended")
        << QByteArray("Frequency;8;x;y\r\nA;B\r\n1;2\r\n3;4") << true << 8.0 << 1 << ab;
    // "-5." could pass for a number, but without a line end its row is not counted.
    QTest::newRow("last row cut in a value")
        << QByteArray("Frequency;250.00;Samples;00000000\r\nA;B\r\n1;2\r\n3;4\r\n-5.") << true << 250.0 << 2 << ab;
    // Note has no value here, so the fields cannot be taken in pairs: the key is looked up and the
    // field after it is its value. Channel names are trimmed and blank ones dropped, so " A ;;B "
    // gives A and B.
    QTest::newRow("keys in any order, frequency truncated")
        << QByteArray("Samples;00000001;Note;Frequency;99.9\r\n A ;;B \r\n1;2\r\n")
        << true << 99.0 << 1 << ab;
    // A count above zero is an upper limit: the lesser of it and the rows present is taken, which
    // is 1 here and in the next case.
    QTest::newRow("count beyond the rows") << QByteArray("Frequency;1;Samples;7\r\nA\r\n1\r\n")
                                           << true << 1.0 << 1 << QList<QString>{"A"};
    QTest::newRow("count below the rows") << QByteArray("Frequency;1;Samples;1\r\nA\r\n1\r\n2\r\n")
                                          << true << 1.0 << 1 << QList<QString>{"A"};
    QTest::newRow("missing frequency") << QByteArray("Samples;00000001\r\nA\r\n1\r\n")
                                       << false << 0.0 << 0 << QList<QString>();
    // The fraction is dropped before the check, so 0.5 becomes 0 and is refused.
    QTest::newRow("zero frequency") << QByteArray("Frequency;0.5;Samples;1\r\nA\r\n1\r\n")
                                    << false << 0.0 << 0 << QList<QString>();
    QTest::newRow("frequency not finite") << QByteArray("Frequency;inf\r\nA\r\n1\r\n")
                                          << false << 0.0 << 0 << QList<QString>();
    QTest::newRow("frequency key last") << QByteArray("Samples;1;Frequency\r\nA\r\n1\r\n")
                                        << false << 0.0 << 0 << QList<QString>();
    QTest::newRow("negative count") << QByteArray("Frequency;1;Samples;-3\r\nA\r\n1\r\n")
                                    << false << 0.0 << 0 << QList<QString>();
    QTest::newRow("no channel names") << QByteArray("Frequency;1\r\n ; \r\n1\r\n")
                                      << false << 0.0 << 0 << QList<QString>();
    // The one row has no line end, so no whole row is left and the file is refused.
    QTest::newRow("three parts") << QByteArray("Frequency;1\r\nA\r\n1")
                                 << false << 0.0 << 0 << QList<QString>();
    // Only \r\n separates lines; with bare \n the whole file is a single line.
    QTest::newRow("newlines only") << QByteArray("Frequency;1\nA\n1\n2\n")
                                   << false << 0.0 << 0 << QList<QString>();
    QTest::newRow("empty") << QByteArray() << false << 0.0 << 0 << QList<QString>();
}

void tst_TextDataFile::openForRead()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    const QString file = path("read.tdf");
    QVERIFY(writeFileContent(file, content));
    TextDataFile tdf(file);
    QCOMPARE(tdf.openForRead(), opens);
    if (!opens)
        return;
    QTEST(tdf.frequency(), "frequency");
    QTEST(tdf.sampleCount(), "count");
    QTEST(tdf.channels(), "channels");
}

void tst_TextDataFile::readRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<QList<float>>>("expected");

    // Each number read changes sign. "zz" is no number and reads as 0, and so does a field the row
    // lacks, such as C in the last two rows.
    QTest::newRow("all") << 0 << 100 << 1.0 << QList<QList<float>>{{-1, 4, -7}, {-2, 0, 8}, {-3, 0, 0}};
    // A start below 0 counts as 0, so -5 to 1 gives the first row alone.
    QTest::newRow("first below 0") << -5 << 1 << 1.0 << QList<QList<float>>{{-1}, {-2}, {-3}};
    QTest::newRow("scaled") << 2 << 3 << 0.5 << QList<QList<float>>{{-3.5f}, {4}, {0}};
    // An empty range still gives one list per channel, each of them empty.
    QTest::newRow("negative last") << 0 << -1 << 1.0 << QList<QList<float>>{{}, {}, {}};
    QTest::newRow("first at end") << 3 << 10 << 1.0 << QList<QList<float>>{{}, {}, {}};
}

void tst_TextDataFile::readRows()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(double, scale);
    // The second row has an empty field between its two values: they move left.
    const QString file = path("rows.tdf");
    QVERIFY(writeFileContent(file, "Frequency;3.00;Samples;00000003\r\nA;B;C\r\n"
                                   "1;2;3\r\n-4; ;zz\r\n 7 ;-8\r\n"));
    TextDataFile tdf(file);
    QVERIFY(tdf.openForRead());
    QTEST(tdf.readChannelWise(first, last, scale), "expected");
}

// Runs without a window system. The moc output is included below because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_TextDataFile)
#include "tst_TextDataFile.moc"
