/*
 * Checks the conversion between segment lists and text with one name:start per line: a table of
 * texts pins down what reading keeps, drops or turns into 0, and a written list must read back
 * equal.
 */
#include <QtTest>

#include "Segment.h"

class tst_Segment : public QObject
{
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void writingReadsBack();
};

Q_DECLARE_METATYPE(Segment)

void tst_Segment::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Segment>>("segments");
    // The second A:0 repeats both name and start and is dropped, as is the nameless :5; -3 and x
    // become 0.
    QTest::newRow("repeats, nameless, negative, not a number")
        << "A:0\nB:120\nA:0\n:5\nC:-3\nD:x"
        << QList<Segment>{{"A", 0}, {"B", 120}, {"C", 0}, {"D", 0}};
    QTest::newRow("blanks around the whole text") << "  \nRest:300\nLoad:600\n\n "
                                                  << QList<Segment>{{"Rest", 300}, {"Load", 600}};
    // With nothing after the last colon the line is dropped, unlike D:x above.
    QTest::newRow("no start") << "A\nB:\nC::\n" << QList<Segment>{};
    // The start follows the last colon, so a name such as a time of day
    // comes back whole.
    QTest::newRow("colon in the name") << "10:30:5" << QList<Segment>{{"10:30", 5}};
    // Too large a start becomes 0, not the largest int.
    QTest::newRow("start beyond int") << "A:99999999999" << QList<Segment>{{"A", 0}};
    QTest::newRow("same name, other start") << "A:0\nA:7" << QList<Segment>{{"A", 0}, {"A", 7}};
    QTest::newRow("empty") << "" << QList<Segment>{};
}

void tst_Segment::reading()
{
    QFETCH(QString, text);
    QFETCH(QList<Segment>, segments);
    QCOMPARE(Segment::listFromText(text), segments);
}

void tst_Segment::writingReadsBack()
{
    // 2147483647 is the largest int that reading must still accept.
    const QList<Segment> segments = {{"Rest", 0}, {"Load", 300}, {"Отрезок 3", 2147483647}, {"Walk: 5 km", 7}};
    const QString text = Segment::listToText(segments);
    QCOMPARE(text, QString("Rest:0\nLoad:300\nОтрезок 3:2147483647\nWalk: 5 km:7"));
    QCOMPARE(Segment::listFromText(text), segments);
    QCOMPARE(Segment::listToText({}), QString());
}

QTEST_GUILESS_MAIN(tst_Segment)
#include "tst_Segment.moc"
