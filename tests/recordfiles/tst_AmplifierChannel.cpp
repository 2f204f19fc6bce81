/*
 * Checks how one channel's settings survive each form they take: a text line, JSON, table columns,
 * filter menus, a chain of running filters, and copies. Several tests compare channels by their
 * makeTextView() line, so the first slot pins that line literally and the others can lean on it.
 * Functions ending in _data feed rows to the test they are named after. Each test makes its own
 * channels; what they have in common are the class's static range lists. Building a chain is an
 * explicit step after the cut-offs are set, and copies start without one.
 */
#include <QtTest>

#include <cmath>

#include "AbstractFilter.h"
#include "AmplifierChannel.h"
#include "ButterworthFilter.h"
#include "NotchFilter.h"

namespace {

// The two groups and the three cut-offs all differ, so a mix-up between neighbouring fields shows
// in every comparison made with this channel.
AmplifierChannel sampleChannel()
{
    AmplifierChannel c(3, 1.0f, ChannelEEG);
    c.setChannelName(QStringLiteral("Cz"));
    c.setGroup1(1);
    c.setGroup2(2);
    c.setLPF(30);
    c.setHPF(0.5f);
    c.setBSF(50);
    return c;
}

// The channel type is held as int because QTEST needs the value to have exactly the type of its
// data column.
struct Parsed
{
    int index;
    QString name;
    int type;
    uint g1;
    uint g2;
    float scale;
    float lpf;
    float hpf;
    float bsf;
};

// Filled by position, so the order must follow the struct. The cut-offs are all floats, and
// swapping two of them would still compile.
Parsed fieldsOf(const AmplifierChannel &c)
{
    return {c.getIndex(), c.getName(), int(c.getChannelType()), c.getGroup1(), c.getGroup2(),
            c.getScale(), c.getLPF(), c.getHPF(), c.getBSF()};
}

} // namespace

Q_DECLARE_METATYPE(QList<float>)

class tst_AmplifierChannel : public QObject
{
    Q_OBJECT
private slots:
    void textFormWritesEveryField();
    void textFormRoundTrip();
    void parsing_data();
    void parsing();
    void filterSetterExtendsMenu_data();
    void filterSetterExtendsMenu();
    void valueOutsideMenuHasIndexZero();
    void typeText_data();
    void typeText();
    void tableColumnsSwapFilters();
    void jsonRoundTripAndMissingKeys();
    void filterViewIsCachedUntilASetterRuns();
    void chainFollowsSettings_data();
    void chainFollowsSettings();
    void chainNotchRemovesMains();
    void copiesNeverShareTheChain();
    void pointerCopyTakesSettingsOnly();
    void groupRangeIsFilledOnce();
};

void tst_AmplifierChannel::textFormWritesEveryField()
{
    QCOMPARE(sampleChannel().makeTextView(),
             QByteArray("index=3;name=Cz;type=EEG;g1=1;g2=2;scale=1;LPF=30;HPF=0.5;BSO=50\n"));

    // Pins the number format and encoding: 1e6 is written in exponent form as 1e+06, the name goes
    // out as UTF-8, and unset groups and cut-offs are written as 0 rather than left out.
    AmplifierChannel c(1, 1.5f, ChannelECG);
    c.setChannelName(QStringLiteral("Ω"));
    c.setHPF(1e6f);
    QCOMPARE(c.makeTextView(),
             QStringLiteral("index=1;name=Ω;type=ECG;g1=0;g2=0;scale=1.5;LPF=0;HPF=1e+06;BSO=0\n").toUtf8());
}

void tst_AmplifierChannel::textFormRoundTrip()
{
    const AmplifierChannel original = sampleChannel();
    const AmplifierChannel back(QString::fromUtf8(original.makeTextView()));
    QCOMPARE(back.makeTextView(), original.makeTextView());
}

void tst_AmplifierChannel::parsing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("type");
    QTest::addColumn<float>("scale");
    QTest::addColumn<float>("bsf");

    // The defaults of the text constructor, for what a line does not set.
    QTest::newRow("six fields set nothing")
        << "index=4;name=A;type=ECG;g1=1;g2=2;scale=3" << "" << 0 << 0 << 1.0f << 0.0f;
    // Fields are told apart by position alone: the third part is the type whatever its key, so
    // c=ECG gives 1 and i=60 the band-stop.
    QTest::newRow("keys play no part")
        << "a=4;b=A;c=ECG;d=1;e=2;f=3;g=0;h=0;i=60" << "A" << 4 << 1 << 3.0f << 60.0f;
    // The skipped part still takes up the name's place, so EMG is read as the type. It also counts
    // towards the length: seven parts are enough where six set nothing.
    QTest::newRow("field without '=' is skipped")
        << "index=4;Fp1;type=EMG;g1=1;g2=2;scale=2;LPF=0" << "" << 4 << 2 << 2.0f << 0.0f;
    QTest::newRow("name cut at its first '='")
        << "index=4;name=a=b;type=EEG;g1=1;g2=2;scale=2;LPF=0" << "a" << 4 << 0 << 2.0f << 0.0f;
    // The name splits in two and everything after it moves by one. "b" stands where the type
    // belongs and has no '=', so the type stays 0; g2=2 is read as the scale and HPF=5 as the
    // band-stop, and the tenth part, BSO=50, is dropped.
    QTest::newRow("';' in a name moves later fields on")
        << "index=4;name=a;b;type=ECG;g1=1;g2=2;scale=2;LPF=0;HPF=5;BSO=50"
        << "a" << 4 << 0 << 2.0f << 5.0f;
    // A number that cannot be read overwrites the default: the scale ends as 0, not as the 1 it
    // would keep if the field were absent.
    QTest::newRow("unparsable number gives 0")
        << "index=x;name=A;type=EEG;g1=1;g2=2;scale=big;LPF=0" << "A" << 0 << 0 << 0.0f << 0.0f;
    QTest::newRow("line end around the last number")
        << "index=4;name=A;type=EEG;g1=1;g2=2;scale=2;LPF=0;HPF=0;BSO= 50\r\n"
        << "A" << 4 << 0 << 2.0f << 50.0f;
}

void tst_AmplifierChannel::parsing()
{
    QFETCH(QString, line);
    // Starts from the values the rows expect for unset fields: index 0, scale 1, type 0.
    AmplifierChannel c(0, 1.0f, ChannelEEG);
    c.parseStringData(line);
    const Parsed p = fieldsOf(c);
    QTEST(p.name, "name");
    QTEST(p.index, "index");
    QTEST(p.type, "type");
    QTEST(p.scale, "scale");
    QTEST(p.bsf, "bsf");
}

void tst_AmplifierChannel::filterSetterExtendsMenu_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QList<QString>>("menu");
    QTest::addColumn<uint>("position");

    // 3 goes between 2 and 5, at index 4, and the later entries move up by one.
    QTest::newRow("new value sorted in")
        << 3.0f << QList<QString>{"0", "0.5", "1", "2", "3", "5", "10", "20", "50"} << 4u;
    QTest::newRow("known value")
        << 2.0f << QList<QString>{"0", "0.5", "1", "2", "5", "10", "20", "50"} << 3u;
    // The order is numeric: sorted as text, 100 would stand before 2 instead of last.
    QTest::newRow("above the menu")
        << 100.0f << QList<QString>{"0", "0.5", "1", "2", "5", "10", "20", "50", "100"} << 8u;
}

void tst_AmplifierChannel::filterSetterExtendsMenu()
{
    QFETCH(float, value);
    AmplifierChannel c;
    c.setHPF(value);
    QTEST(c.getHPFValues(), "menu");
    QTEST(c.getCurrentIndexHPF(), "position");
    QCOMPARE(c.getHPF(), value);
}

// setFilterData() stores cut-offs without extending the menus, unlike the single setters. 25 is
// therefore missing from the low-pass menu and its index falls back to 0, while 10 is found at
// index 5 of 0, 0.5, 1, 2, 5, 10.
void tst_AmplifierChannel::valueOutsideMenuHasIndexZero()
{
    AmplifierChannel c;
    AmplifierChannel::Filters f;
    f.LPF = 25;
    f.HPF = 10;
    f.BSF = 60;
    // The rate is not taken over with the cut-offs: the channel keeps its 100.
    f.sampleRate = 999;
    c.setFilterData(f);
    QCOMPARE(c.getCurrentIndexLPF(), 0u);
    QCOMPARE(c.getCurrentIndexHPF(), 5u);
    QCOMPARE(c.getCurrentIndexBSF(), 2u);
    QCOMPARE(c.getLPFValues().size(), 7); // menus untouched
    QCOMPARE(c.getFilterRef().sampleRate, 100.0f);
}

void tst_AmplifierChannel::typeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("exact") << "ECG" << 1;
    QTest::newRow("last") << "Temp" << 7;
    // Names match by exact case; anything else falls back to type 0.
    QTest::newRow("other case") << "ecg" << 0;
    QTest::newRow("unknown") << "XYZ" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_AmplifierChannel::typeText()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    // Starting from a type other than 0 shows that unknown text resets the type instead of leaving
    // it alone.
    AmplifierChannel c(0, 1.0f, ChannelPPG);
    c.setTextChannelType(text);
    QCOMPARE(int(c.getChannelType()), type);
    QCOMPARE(c.getTextType(), AmplifierChannel::st_TypeRange.at(type));

    // One past the last type, 7: the text must come out empty, with no lookup beyond the list.
    c.setChannelType(ChannelType(8));
    QCOMPARE(c.getTextType(), QString());
}

void tst_AmplifierChannel::tableColumnsSwapFilters()
{
    const AmplifierChannel c = sampleChannel();
    // Columns 6 and 7 hold high-pass then low-pass, and columns 1 and 2 type then name, both the
    // reverse of the text line.
    const QList<QString> expected{"3", "EEG", "Cz", "1", "2", "1", "0.5", "30", "50"};
    for (int column = 0; column < expected.size(); ++column)
        QCOMPARE(c.getTextValue(column), expected.at(column));
    QCOMPARE(c.getTextValue(9), QString());
    QCOMPARE(c.getTextValue(-1), QString());
}

void tst_AmplifierChannel::jsonRoundTripAndMissingKeys()
{
    const AmplifierChannel original = sampleChannel();
    const QJsonObject json = original.toJson();
    QCOMPARE(json.value("G1").toDouble(), 1.0);
    QCOMPARE(json.value("filters").toObject().value("HPF").toDouble(), 0.5);
    QCOMPARE(AmplifierChannel(json).makeTextView(), original.makeTextView());

    // A negative group becomes 0 rather than wrapping to a huge unsigned number. A missing scale
    // reads as 0 here, whereas a text line without one leaves 1.
    const AmplifierChannel bare(QJsonObject{{"name", "O1"}, {"type", 2}, {"G1", -3}});
    QCOMPARE(bare.getGroup1(), 0u);
    QCOMPARE(bare.getName(), QStringLiteral("O1"));
    QCOMPARE(bare.getChannelType(), ChannelEMG);
    QCOMPARE(bare.getScale(), 0.0f);
    QCOMPARE(bare.getLPF(), 0.0f);
    QCOMPARE(bare.getHPF(), 0.0f);
    QCOMPARE(bare.getBSF(), 0.0f);
}

void tst_AmplifierChannel::filterViewIsCachedUntilASetterRuns()
{
    AmplifierChannel c = sampleChannel();
    QCOMPARE(c.getTextFilterView(), QStringLiteral("HP:0.500000;LP:30.000000;BS:50.000000;"));

    AmplifierChannel::Filters f;
    f.HPF = 7;
    c.setFilterData(f);
    // The high-pass is already 7, but setFilterData() does not drop the cached text, so the old
    // view is still returned.
    QCOMPARE(c.getTextFilterView(), QStringLiteral("HP:0.500000;LP:30.000000;BS:50.000000;"));

    // A single setter drops the cache, and the rebuilt text then shows all three new values, not
    // just the band-stop.
    c.setBSF(60);
    QCOMPARE(c.getTextFilterView(), QStringLiteral("HP:7.000000;LP:0.000000;BS:60.000000;"));
}

void tst_AmplifierChannel::chainFollowsSettings_data()
{
    QTest::addColumn<float>("lpf");
    QTest::addColumn<float>("hpf");
    QTest::addColumn<float>("bsf");
    QTest::addColumn<QString>("kinds");

    QTest::newRow("none") << 0.0f << 0.0f << 0.0f << "";
    // The chain's order is fixed as low-pass, high-pass, band-stop; a cut-off of 0 leaves its
    // filter out.
    QTest::newRow("all three") << 40.0f << 1.0f << 50.0f << "LP,HP,BS";
    QTest::newRow("high-pass only") << 0.0f << 1.0f << 0.0f << "HP";
    QTest::newRow("low-pass and notch") << 40.0f << 0.0f << 50.0f << "LP,BS";
}

void tst_AmplifierChannel::chainFollowsSettings()
{
    QFETCH(float, lpf);
    QFETCH(float, hpf);
    QFETCH(float, bsf);
    AmplifierChannel c;
    c.setLPF(lpf);
    c.setHPF(hpf);
    c.setBSF(bsf);
    // Filters are designed for a rate, so it is set before the build. At the default 100 the 50 Hz
    // notch would sit right at half the rate.
    c.getFilterRef().sampleRate = 250;
    c.buildFilterChain();

    QList<QString> kinds;
    for (AbstractFilter *f : c.getFilterRef().filterChain) {
        if (auto *b = qobject_cast<ButterworthFilter *>(f))
            kinds.append(b->buildType() == AbstractFilter::LowPass ? "LP" : "HP");
        else if (qobject_cast<NotchFilter *>(f))
            kinds.append("BS");
    }
    QTEST(kinds.join(','), "kinds");

    // A second build keeps the chain as it is.
    const QList<AbstractFilter *> first = c.getFilterRef().filterChain;
    c.buildFilterChain();
    // The lists compare pointers, so this asks for the same filter objects, not merely equal ones.
    QCOMPARE(c.getFilterRef().filterChain, first);
    c.clearFilterChain();
    QVERIFY(c.getFilterRef().filterChain.isEmpty());
}

void tst_AmplifierChannel::chainNotchRemovesMains()
{
    AmplifierChannel c;
    c.setBSF(50);
    c.getFilterRef().sampleRate = 500;
    c.buildFilterChain();
    QCOMPARE(c.getFilterRef().filterChain.size(), 1);
    AbstractFilter *notch = c.getFilterRef().filterChain.first();

    // A 50 Hz wave of amplitude 100 at 500 Hz has 10 samples a period. The first 4000 samples let
    // the filter settle; the peak is taken over the last 1000, or 100 periods, and must stay below
    // 5.
    double peak = 0;
    for (int i = 0; i < 5000; ++i) {
        const float y = notch->Process(float(100 * std::sin(2 * M_PI * 50 * i / 500.0)));
        if (i >= 4000)
            peak = std::max(peak, double(std::abs(y)));
    }
    QVERIFY2(peak < 5, qPrintable(QString::number(peak)));
}

void tst_AmplifierChannel::copiesNeverShareTheChain()
{
    AmplifierChannel source = sampleChannel();
    source.buildFilterChain();
    QCOMPARE(source.getFilterRef().filterChain.size(), 3);

    {
        // The inner scope destroys both copies before the source's filters run again. Had a copy
        // taken over the pointers, its destructor could have freed filters the source still uses.
        AmplifierChannel copy(source);
        QVERIFY(copy.getFilterRef().filterChain.isEmpty());
        QCOMPARE(copy.makeTextView(), source.makeTextView());

        AmplifierChannel assigned;
        assigned.buildFilterChain();
        assigned.setLPF(40);
        assigned.buildFilterChain();
        // Assignment must also drop whatever chain the target built for 40, since its low-pass
        // becomes 30.
        assigned = source;
        QVERIFY(assigned.getFilterRef().filterChain.isEmpty());
        QCOMPARE(assigned.getLPF(), 30.0f);

        AmplifierChannel &alias = assigned;
        // Self-assignment must not clear the settings before reading them.
        assigned = alias;
        QCOMPARE(assigned.getName(), QStringLiteral("Cz"));
    }
    // The copies are gone; the source's filters must still work.
    for (AbstractFilter *f : source.getFilterRef().filterChain)
        f->Process(1.0f);
}

void tst_AmplifierChannel::pointerCopyTakesSettingsOnly()
{
    AmplifierChannel source = sampleChannel();
    // 33 is meant to extend the low-pass menu, so the later comparison covers the menus as well as
    // the values.
    source.setLPF(33);
    source.getFilterRef().sampleRate = 360;
    source.getTextFilterView();
    source.buildFilterChain();

    AmplifierChannel copy(&source);
    QCOMPARE(copy.makeTextView(), source.makeTextView());
    QCOMPARE(copy.getLPFValues(), source.getLPFValues());
    // This constructor does carry the rate over, unlike setFilterData().
    QCOMPARE(copy.getFilterRef().sampleRate, 360.0f);
    QVERIFY(copy.getFilterRef().filterChain.isEmpty());
}

void tst_AmplifierChannel::groupRangeIsFilledOnce()
{
    AmplifierChannel a;
    // Two different constructors run, yet the shared list must hold 0 to 136 once, 137 entries and
    // not 274.
    AmplifierChannel b(QStringLiteral("x"));
    QCOMPARE(AmplifierChannel::st_GroupRange.size(), 137);
    QCOMPARE(AmplifierChannel::st_GroupRange.first(), QStringLiteral("0"));
    QCOMPARE(AmplifierChannel::st_GroupRange.last(), QStringLiteral("136"));
    // The shared entry ends in a blank, while getHPFValues() gives a plain "0"; the two texts do
    // not compare equal.
    QCOMPARE(AmplifierChannel::st_HPFRange.first(), QStringLiteral("0 "));
}

QTEST_APPLESS_MAIN(tst_AmplifierChannel)
#include "tst_AmplifierChannel.moc"
