/*
 * Checks the frequency bands of the two species templates, the conversion of RR values between
 * milliseconds and beats per minute, and the display texts in two languages. Band ranges are read
 * and changed through the object that instance() returns, so a test that changes one has to put it
 * back for those after it. Conversion and texts go through static functions. Several rows cast
 * plain integers to the enumerations to pin down what happens to values that have no enumerator.
 */
#include <QtTest>

#include "KavrolinthCommon.h"
#include "LanguageContext.h"

#include <cmath>
#include <limits>

class tst_KavrolinthCommon : public QObject
{
    Q_OBJECT
private slots:
    void defaultBands_data();
    void defaultBands();
    void setBandRange();
    void setBandRangeRefusesUnknownNames_data();
    void setBandRangeRefusesUnknownNames();
    void convert_data();
    void convert();
    void toDimension_data();
    void toDimension();
    void itemTexts_data();
    void itemTexts();
};

void tst_KavrolinthCommon::defaultBands_data()
{
    // The template travels as an int so that a row can hold a number that is not an enumerator.
    QTest::addColumn<int>("templateValue");
    QTest::addColumn<QList<QPointF>>("ranges");
    // Each point holds a band's lower limit in x and its upper limit in y. The last one, TP, runs
    // from the start of VLF to the end of HF and leaves UHF out: 0.003 to 0.4 for human, 0.15 to
    // 3.5 for rodent.
    const QList<QPointF> human = {{0.003, 0.04}, {0.04, 0.15}, {0.15, 0.4}, {0.4, 10}, {0.003, 0.4}};
    const QList<QPointF> rodent = {{0.15, 0.32}, {0.32, 0.9}, {0.9, 3.5}, {3.5, 10}, {0.15, 3.5}};
    QTest::newRow("human") << int(KavrolinthCommon::Human) << human;
    QTest::newRow("rodent") << int(KavrolinthCommon::Rodent) << rodent;
    // An unknown template gets the human bands, not an empty list.
    QTest::newRow("value outside the enumeration") << 5 << human;
}

void tst_KavrolinthCommon::defaultBands()
{
    QFETCH(int, templateValue);
    QFETCH(QList<QPointF>, ranges);
    const auto t = KavrolinthCommon::ECGProcessingTemplate(templateValue);
    const QList<SpectrumBand> bands = KavrolinthCommon::instance()->bands(t);
    QCOMPARE(bands.size(), 5);
    const QStringList names = {"VLF", "LF", "HF", "UHF", "TP"};
    // Order counts as well as content, since setBandRange() below picks LF by its position in the
    // list.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(bands.at(i).name, names.at(i));
        QCOMPARE(bands.at(i).range, ranges.at(i));
    }
    QCOMPARE(KavrolinthCommon::bandNames(), names);
}

void tst_KavrolinthCommon::setBandRange()
{
    KavrolinthCommon *common = KavrolinthCommon::instance();
    // Copies taken before any change serve both as the expected values and as the means of
    // restoring the range.
    const QList<SpectrumBand> humanBefore = common->bands(KavrolinthCommon::Human);
    const QList<SpectrumBand> rodentBefore = common->bands(KavrolinthCommon::Rodent);
    // The spy has to exist before the first change, as it records only signals emitted after its
    // creation.
    QSignalSpy spy(common, &KavrolinthCommon::templateChanged);

    QVERIFY(common->setBandRange(KavrolinthCommon::Human, "LF", QPointF(0.05, 0.2)));
    QCOMPARE(spy.size(), 1);
    // Only LF's range differs from the earlier list, so comparing whole lists also shows that the
    // other human bands stayed put.
    QList<SpectrumBand> expected = humanBefore;
    expected[KavrolinthCommon::LFBand].range = QPointF(0.05, 0.2);
    QCOMPARE(common->bands(KavrolinthCommon::Human), expected);
    QCOMPARE(common->bands(KavrolinthCommon::Rodent), rodentBefore);

    // The same limits again still tell the listeners.
    QVERIFY(common->setBandRange(KavrolinthCommon::Human, "LF", QPointF(0.05, 0.2)));
    QCOMPARE(spy.size(), 2);

    // Puts LF back, so that later tests find the bands as they were.
    QVERIFY(common->setBandRange(KavrolinthCommon::Human, "LF", humanBefore.at(1).range));
    QCOMPARE(common->bands(KavrolinthCommon::Human), humanBefore);
}

void tst_KavrolinthCommon::setBandRangeRefusesUnknownNames_data()
{
    // Band names are matched exactly, including case. The empty name is refused like any other
    // unknown one.
    QTest::addColumn<QString>("name");
    QTest::newRow("other case") << "lf";
    QTest::newRow("not a band") << "XF";
    QTest::newRow("empty") << "";
}

void tst_KavrolinthCommon::setBandRangeRefusesUnknownNames()
{
    QFETCH(QString, name);
    KavrolinthCommon *common = KavrolinthCommon::instance();
    const QList<SpectrumBand> before = common->bands(KavrolinthCommon::Human);
    QSignalSpy spy(common, &KavrolinthCommon::templateChanged);
    QVERIFY(!common->setBandRange(KavrolinthCommon::Human, name, QPointF(1, 2)));
    // A refusal must be silent as well as harmless: listeners hear nothing and the bands keep
    // their ranges.
    QCOMPARE(spy.size(), 0);
    QCOMPARE(common->bands(KavrolinthCommon::Human), before);
}

void tst_KavrolinthCommon::convert_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<float>("expected");
    // The columns are declared as int and QtTest checks the type of each value, so the enumerators
    // are turned into ints first.
    const int bpm = KavrolinthCommon::BPM;
    const int ms = KavrolinthCommon::MS;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both directions are the same division: 60000 / 800 = 75 and 60000 / 75 = 800.
    QTest::newRow("800 ms") << 800.0f << ms << bpm << 75.0f;
    QTest::newRow("75 bpm") << 75.0f << bpm << ms << 800.0f;
    QTest::newRow("1000 ms") << 1000.0f << ms << bpm << 60.0f;
    // Zero maps to zero in both directions, where the plain division would give infinity.
    QTest::newRow("0 ms") << 0.0f << ms << bpm << 0.0f;
    QTest::newRow("0 bpm") << 0.0f << bpm << ms << 0.0f;
    // The minus sign marks a rejected interval and must survive the conversion: 60000 / -800 =
    // -75.
    QTest::newRow("rejected -800 ms") << -800.0f << ms << bpm << -75.0f;
    QTest::newRow("rejected -75 bpm") << -75.0f << bpm << ms << -800.0f;
    QTest::newRow("NaN ms") << nan << ms << bpm << nan;
    QTest::newRow("NaN bpm") << nan << bpm << ms << nan;
    // With equal units the value comes back untouched, fraction included.
    QTest::newRow("same unit ms") << 812.5f << ms << ms << 812.5f;
    QTest::newRow("same unit bpm") << 812.5f << bpm << bpm << 812.5f;
    // An unknown source unit leaves the value as it is, with no division.
    QTest::newRow("unit outside the enumeration") << 812.5f << 7 << bpm << 812.5f;
}

void tst_KavrolinthCommon::convert()
{
    QFETCH(float, value);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(float, expected);
    const float result = KavrolinthCommon::convert(value, KavrolinthCommon::DimensionRR(from),
                                                   KavrolinthCommon::DimensionRR(to));
    // NaN is unequal to itself, so these rows ask only whether the result is a NaN.
    if (std::isnan(expected))
        QVERIFY(std::isnan(result));
    else
        QCOMPARE(result, expected);
}

void tst_KavrolinthCommon::toDimension_data()
{
    QTest::addColumn<float>("ms");
    QTest::addColumn<int>("to");
    QTest::addColumn<float>("expected");
    // The source is milliseconds in each row, so only the target is given. 60000 / 1000 = 60, and
    // the rejected -2000 ms further down gives -30 with its sign kept.
    QTest::newRow("1000 ms in bpm") << 1000.0f << int(KavrolinthCommon::BPM) << 60.0f;
    QTest::newRow("1000 ms in ms") << 1000.0f << int(KavrolinthCommon::MS) << 1000.0f;
    QTest::newRow("0 ms in bpm") << 0.0f << int(KavrolinthCommon::BPM) << 0.0f;
    QTest::newRow("-2000 ms in bpm") << -2000.0f << int(KavrolinthCommon::BPM) << -30.0f;
    // An unknown target unit returns the milliseconds unchanged.
    QTest::newRow("unit outside the enumeration") << 640.0f << 9 << 640.0f;
}

void tst_KavrolinthCommon::toDimension()
{
    QFETCH(float, ms);
    QFETCH(int, to);
    QFETCH(float, expected);
    QCOMPARE(KavrolinthCommon::toDimension(ms, KavrolinthCommon::DimensionRR(to)), expected);
}

void tst_KavrolinthCommon::itemTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("en_US") << "en_US"
                           << QStringList{"Human", "Rodent", "BPM", "ms", "Specimen|Date", "Date",
                                          "Filename", "Hz"};
    QTest::newRow("ru_RU") << "ru_RU"
                           << QStringList{"Человек", "Грызун", "уд/мин", "мс", "Испытуемый|Дата",
                                          "Дата", "Имя файла", "Гц"};
}

void tst_KavrolinthCommon::itemTexts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    // Has to come before the texts are fetched. Comparing the returned name stops the row here if
    // another language was set, before any text is compared.
    QCOMPARE(LanguageContext::setLanguage(language), language);
    // The order must match the lists in itemTexts_data(), because the two are compared position by
    // position.
    const QStringList shown = {
        KavrolinthCommon::itemText(KavrolinthCommon::Human),
        KavrolinthCommon::itemText(KavrolinthCommon::Rodent),
        KavrolinthCommon::itemText(KavrolinthCommon::BPM),
        KavrolinthCommon::itemText(KavrolinthCommon::MS),
        KavrolinthCommon::itemText(KavrolinthCommon::ExportList_Name_DateTime),
        KavrolinthCommon::itemText(KavrolinthCommon::ExportList_DateTime),
        KavrolinthCommon::itemText(KavrolinthCommon::ExportList_Filename),
        KavrolinthCommon::hertzText(),
    };
    QCOMPARE(shown, texts);
    // A unit without an enumerator has an empty text, whatever the language.
    QCOMPARE(KavrolinthCommon::itemText(KavrolinthCommon::DimensionRR(4)), QString());
}

QTEST_GUILESS_MAIN(tst_KavrolinthCommon)
#include "tst_KavrolinthCommon.moc"
