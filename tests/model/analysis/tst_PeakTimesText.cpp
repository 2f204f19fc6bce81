/*
 * Checks the text form of peak times, one number to a line: that a list of doubles written by
 * format comes back from parse bit for bit, and that edit leaves the text the edited list calls
 * for. Data slots build tables of lists and texts, and the test slots of the same name run once
 * for each row. In the edit tests format serves as the reference for what edit produces, so the
 * round trip and written-form tests underpin them. Rows with older notations pin down what parse
 * accepts beyond what format writes.
 */
#include <QtTest>

#include "PeakTimesText.h"

#include <cstring>
#include <random>

class tst_PeakTimesText : public QObject
{
    Q_OBJECT
private slots:
    void everyTimeReadsBackExactly_data();
    void everyTimeReadsBackExactly();
    void writtenForm();
    void editedTextIsTheTextOfTheEdit_data();
    void editedTextIsTheTextOfTheEdit();
    void editKeepsTheOtherLines_data();
    void editKeepsTheOtherLines();
    void reading_data();
    void reading();
};

namespace {

// Compares representations, because == calls 0.0 and -0.0 equal and would let a lost sign through.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The time of every `stride`-th sample of a record, as the detector gives it.
QList<double> sampleTimes(double hours, double rate, int stride)
{
    QList<double> times;
    // Sample numbers need 64 bits: 30 days at 1000 Hz is 2,592,000,000 samples, past the range of
    // a 32-bit int.
    const qint64 count = qint64(hours * 3600.0 * rate);
    for (qint64 i = 0; i < count; i += stride)
        times.append(double(i) * 1000.0 / rate);
    return times;
}

} // namespace

void tst_PeakTimesText::everyTimeReadsBackExactly_data()
{
    QTest::addColumn<QList<double>>("times");
    // At 360 Hz sample i lies at i * 25 / 9 ms, so most times have no finite decimal form. The
    // strides 97 and 293 share no factor with 9, so samples at every ninth of a millisecond turn
    // up.
    QTest::newRow("3 h at 360 Hz") << sampleTimes(3.0, 360.0, 97);
    QTest::newRow("24 h at 360 Hz") << sampleTimes(24.0, 360.0, 293);
    // Here samples are 4 ms apart, so every time is a whole number and must survive without a
    // fraction.
    QTest::newRow("24 h at 250 Hz") << sampleTimes(24.0, 250.0, 211);
    QTest::newRow("30 days at 1000 Hz") << sampleTimes(24.0 * 30, 1000.0, 99991);

    // Arbitrary times from a microsecond to far beyond any record.
    std::mt19937 engine(42);
    // The exponent is drawn evenly, not the time, so each power of ten gets a similar share of the
    // 20000 values; drawing the time itself would leave hardly any small ones. The upper end,
    // 10^10 ms, is about 115 days.
    std::uniform_real_distribution<double> exponent(-3.0, 10.0);
    QList<double> scattered;
    for (int i = 0; i < 20000; ++i)
        scattered.append(std::pow(10.0, exponent(engine)));
    QTest::newRow("scattered") << scattered;
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and the last two lie just
    // under 24 h, where floats are 8 ms apart. Any detour through float would show here.
    QTest::newRow("edited by hand") << QList<double>{0.0, 0.001, 800.0, 1600.7, 1234567.8,
                                                     16777217.0, 86399996.0, 86399999.75};
}

void tst_PeakTimesText::everyTimeReadsBackExactly()
{
    QFETCH(QList<double>, times);
    const QString text = PeakTimesText::format(times);
    // Exponent notation is ruled out separately, since parse reads it too and the round trip alone
    // would not notice it.
    QVERIFY(!text.contains(QLatin1Char('e')));
    const QList<double> back = PeakTimesText::parse(text);
    // A failed comparison leaves the function, so the loop below can index both lists with the
    // same i.
    QCOMPARE(back.size(), times.size());
    for (qsizetype i = 0; i < times.size(); ++i) {
        if (!sameBits(back.at(i), times.at(i)))
            QFAIL(qPrintable(QString("%1 came back as %2 (written %3)")
                                 .arg(times.at(i), 0, 'f', 9)
                                 .arg(back.at(i), 0, 'f', 9)
                                 .arg(PeakTimesText::formatTime(times.at(i)))));
    }
}

void tst_PeakTimesText::writtenForm()
{
    // Plain decimals, no more digits than the time needs.
    QCOMPARE(PeakTimesText::format({123456.7, 1234567.8, 0.0, 800.0, 1600.75}),
             QString("123456.7\n1234567.8\n0\n800\n1600.75"));
    QCOMPARE(PeakTimesText::format({}), QString());
    QCOMPARE(PeakTimesText::formatTime(86400000.0), QString("86400000"));
    // Ten significant digits are needed here; six would give 8.64e+07 and lose the quarter
    // millisecond.
    QCOMPARE(PeakTimesText::formatTime(86399999.75), QString("86399999.75"));
}

// An edit of peaks rewrites the stored text where the peaks changed: the
// text is the one the edited peaks give, at the start, the middle and the
// end, for several edits at once, for peaks that merge, and for lists that
// shrink to one peak; the edit tells whether the text changed.
void tst_PeakTimesText::editedTextIsTheTextOfTheEdit_data()
{
    QTest::addColumn<QList<double>>("before");
    QTest::addColumn<QList<double>>("after");
    const QList<double> some{812.5, 1623.61, 2431, 3250.75, 4070};
    QTest::newRow("unchanged") << some << some;
    QTest::newRow("remove the first") << some << QList<double>{1623.61, 2431, 3250.75, 4070};
    QTest::newRow("remove in the middle") << some << QList<double>{812.5, 1623.61, 3250.75, 4070};
    QTest::newRow("remove the last") << some << QList<double>{812.5, 1623.61, 2431, 3250.75};
    QTest::newRow("add before the first") << some << QList<double>{100, 812.5, 1623.61, 2431, 3250.75, 4070};
    QTest::newRow("add in the middle") << some << QList<double>{812.5, 1623.61, 2000, 2431, 3250.75, 4070};
    QTest::newRow("add after the last") << some << QList<double>{812.5, 1623.61, 2431, 3250.75, 4070, 4900.125};
    QTest::newRow("move the first") << some << QList<double>{815, 1623.61, 2431, 3250.75, 4070};
    QTest::newRow("move in the middle") << some << QList<double>{812.5, 1623.61, 2436, 3250.75, 4070};
    QTest::newRow("move the last") << some << QList<double>{812.5, 1623.61, 2431, 3250.75, 4060};
    QTest::newRow("merge two") << some << QList<double>{812.5, 1623.61, 3250.75, 4070};
    QTest::newRow("down to one") << QList<double>{812.5, 1623.61} << QList<double>{1623.61};
    QTest::newRow("one moved") << QList<double>{812.5} << QList<double>{820};
    // Both remaining peaks match from the front and also from the back, so the two matches
    // together cover more than the list holds and must not be counted twice.
    QTest::newRow("repeated times") << QList<double>{1000, 1000, 1000} << QList<double>{1000, 1000};
    QTest::newRow("to none") << some << QList<double>();
    QTest::newRow("first and last moved") << some << QList<double>{815, 1623.61, 2431, 3250.75, 4060};
    QTest::newRow("several in the middle") << some << QList<double>{812.5, 1700, 2431, 3000, 3300, 4070};
    QTest::newRow("all moved") << some << QList<double>{800, 1600, 2400, 3200, 4000};
    // The two zeros are equal by value but not by bits; the expected text and result are whatever
    // format gives for -0.0.
    QTest::newRow("same time, other bits") << QList<double>{0.0, 812.5} << QList<double>{-0.0, 812.5};
    // Texts longer than the blocks the line feeds are counted in.
    QList<double> many;
    for (int i = 0; i < 1000; ++i)
        many.append(500 + i * 812.25);
    // The first two, a middle and the last two positions, so that edits touch both ends of the
    // text and their neighbours.
    for (const qsizetype at : {qsizetype(0), qsizetype(1), qsizetype(499), qsizetype(998), qsizetype(999)}) {
        QList<double> added = many;
        // Peaks are 812.25 ms apart, so 400 more keeps the list ascending. For 999 the insertion
        // index equals the size, which appends.
        added.insert(at + 1, many.at(at) + 400);
        QList<double> removed = many;
        removed.removeAt(at);
        QList<double> moved = many;
        moved[at] += 5;
        const QByteArray where = QByteArray::number(at);
        QTest::newRow("many, add after " + where) << many << added;
        QTest::newRow("many, remove " + where) << many << removed;
        QTest::newRow("many, move " + where) << many << moved;
    }
    QList<double> several = many;
    // Working from the back to the front keeps the smaller indices valid: removing 700 moves
    // neither 400 nor 299.
    several.removeAt(700);
    several[400] += 3;
    several.insert(300, many.at(299) + 100);
    QTest::newRow("many, several apart") << many << several;
    // Keeps peaks 0 to 599 and 900 to 999, so 300 neighbouring lines go in one edit.
    QList<double> shrunk = many.mid(0, 600);
    shrunk.append(many.mid(900));
    QTest::newRow("many, a stretch removed") << many << shrunk;
}

void tst_PeakTimesText::editedTextIsTheTextOfTheEdit()
{
    QFETCH(QList<double>, before);
    QFETCH(QList<double>, after);
    const QString expected = PeakTimesText::format(after);
    // Taken from the texts and not from the lists, because edit reports whether the text changed.
    const bool differs = expected != PeakTimesText::format(before);

    // A text held nowhere else is changed where it lies, with room to grow.
    QString text = PeakTimesText::format(before);
    // The room must be reserved before the address is taken, since reserving may itself move the
    // text. constData() is used because it never detaches.
    text.reserve(text.size() + 64);
    const QChar *place = text.constData();
    QCOMPARE(PeakTimesText::edit(text, before, after), differs);
    QCOMPARE(text, expected);
    // The address is only required to stay when both lists have peaks; an edit down to none may
    // give up the buffer.
    if (!before.isEmpty() && !after.isEmpty())
        QCOMPARE(text.constData(), place);

    // A text held elsewhere too (a write of the file on its way) stays as
    // that holder has it.
    QString edited = PeakTimesText::format(before);
    // The copy shares its buffer with edited until one of them is written to, so an edit made
    // straight through the buffer would alter held as well.
    const QString held = edited;
    QCOMPARE(PeakTimesText::edit(edited, before, after), differs);
    QCOMPARE(edited, expected);
    QCOMPARE(held, PeakTimesText::format(before));
}

// The lines of the peaks an edit keeps stay as they stand, however the
// text was written: the edit of a day's text formats its own lines only.
void tst_PeakTimesText::editKeepsTheOtherLines_data()
{
    QTest::addColumn<QList<double>>("after");
    QTest::addColumn<QString>("text");
    QTest::newRow("add before the first") << QList<double>{100, 812.5, 1623.61, 2500, 4070}
                                          << "100\n812.50\n1623.61\n2.5e+03\n4070.0";
    QTest::newRow("add in the middle") << QList<double>{812.5, 1623.61, 2000, 2500, 4070}
                                       << "812.50\n1623.61\n2000\n2.5e+03\n4070.0";
    QTest::newRow("add after the last") << QList<double>{812.5, 1623.61, 2500, 4070, 4900.125}
                                        << "812.50\n1623.61\n2.5e+03\n4070.0\n4900.125";
    QTest::newRow("remove the first") << QList<double>{1623.61, 2500, 4070} << "1623.61\n2.5e+03\n4070.0";
    QTest::newRow("remove the last") << QList<double>{812.5, 1623.61, 2500} << "812.50\n1623.61\n2.5e+03";
    QTest::newRow("move in the middle") << QList<double>{812.5, 1630, 2500, 4070}
                                        << "812.50\n1630\n2.5e+03\n4070.0";
}

void tst_PeakTimesText::editKeepsTheOtherLines()
{
    QFETCH(QList<double>, after);
    QFETCH(QString, text);
    // Three of these lines are spelled as format would not write them: 812.50, 2.5e+03 and 4070.0.
    // If edit rewrote a kept line, its spelling would change and the comparison would fail.
    const QString written = QStringLiteral("812.50\n1623.61\n2.5e+03\n4070.0");
    // The old list comes from the text itself, so peaks and lines correspond one to one.
    const QList<double> before = PeakTimesText::parse(written);
    QString edited = written;
    QVERIFY(PeakTimesText::edit(edited, before, after));
    QCOMPARE(edited, text);
    // Checks the row as well: the expected text must itself read as the edited peaks.
    QCOMPARE(PeakTimesText::parse(text), after);
}

void tst_PeakTimesText::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("times");
    // Digits dropped when the file was written stay lost: 1234567.8 stored as 1.23457e+06 reads as
    // 1234570.
    QTest::newRow("six significant digits of older files")
        << "123457\n1.23457e+06\n2.5e+07" << QList<double>{123457.0, 1234570.0, 25000000.0};
    QTest::newRow("the shortest floats of older files")
        << "1623.61\n82800008" << QList<double>{1623.61, 82800008.0};
    // The bad line keeps its place as 0, so later times keep their positions, whereas the empty
    // lines of the next row yield no entry.
    QTest::newRow("a line that is no number is 0")
        << "1000\nx\n2000" << QList<double>{1000.0, 0.0, 2000.0};
    QTest::newRow("empty lines dropped") << "\n\n5\n\n7.5\n" << QList<double>{5.0, 7.5};
    // The carriage return counts as a blank, so lines ending in CR LF read properly.
    QTest::newRow("blanks around a number") << " 12.5 \n\t3\r" << QList<double>{12.5, 3.0};
    // 1e999 is too large for a double and becomes 0 like the spelled-out forms, so no infinity or
    // NaN gets into the list.
    QTest::newRow("not finite") << "nan\ninf\n-inf\n1e999" << QList<double>{0.0, 0.0, 0.0, 0.0};
    // A line counts only as a whole: 12ms is 0 and not 12, and a comma is neither a decimal point
    // nor a separator.
    QTest::newRow("trailing text") << "12ms\n1,5" << QList<double>{0.0, 0.0};
    QTest::newRow("empty") << "" << QList<double>{};
}

void tst_PeakTimesText::reading()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, times);
    QCOMPARE(PeakTimesText::parse(text), times);
}

// Runs with a core application object, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_PeakTimesText)
#include "tst_PeakTimesText.moc"
