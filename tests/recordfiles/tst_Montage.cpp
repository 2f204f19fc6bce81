/*
 * Checks Montage, an ordered list of channel pointers, through its copies, moves, JSON and
 * plain-text input, list edits, channel lookup and filter chains. Each test builds its own montage
 * from small channels made by a helper, so no state passes between tests and their order does not
 * matter. Three of the tests take their inputs from a data function that fills a table, and run
 * once for each row. Positions in the list count from 0, while the ECG positions and the
 * renumbered index fields count from 1.
 */
#include <QtTest>

#include "Montage.h"

namespace {

// The channel comes from new and is handed to a montage straight away; the tests delete one
// themselves only after erase has given it back. The index passes through uint, so a negative
// value would wrap to a large one.
AmplifierChannel *channel(const QString &name, ChannelType type = ChannelEEG, int index = 0)
{
    auto *c = new AmplifierChannel(uint(index), 1.0f, type);
    c->setChannelName(name);
    return c;
}

// Reads the index field stored in each channel, not its place in the list. Every entry is
// dereferenced, so the montage must hold no empty positions.
QList<int> indexes(const Montage &m)
{
    QList<int> result;
    for (const AmplifierChannel *c : m.getData())
        result.append(c->getIndex());
    return result;
}

// Opens the filter-chain operations the montage keeps for its subclasses.
class ChainMontage : public Montage
{
public:
    using Montage::createChannelFilterList;
    using Montage::Montage;
    using Montage::removeChannelFilterList;
};

} // namespace

// QtTest runs the private slots as tests, except that a slot ending in _data only supplies the
// rows for the slot of the same name without that ending.
class tst_Montage : public QObject
{
    Q_OBJECT
private slots:
    void selfAssignmentKeepsChannels();
    void assignmentCopiesIndependently();
    void moveEmptiesTheSource();
    void fileNameFollowsJsonName_data();
    void fileNameFollowsJsonName();
    void jsonAppendsAndRoundTrips();
    void plainTextReplacesChannels_data();
    void plainTextReplacesChannels();
    void ecgPositions_data();
    void ecgPositions();
    void listBoundaries();
    void eraseHandsOutTheChannel();
    void resizeAndEmptyPositions();
    void renumberAndLookUp();
    void channelDataKeepsOtherFields();
    void sampleRateAndChains();
};

void tst_Montage::selfAssignmentKeepsChannels()
{
    Montage m({channel("Fp1"), channel("Fp2")});
    m.setMontageName("Default");
    Montage &alias = m;
    // Going through the reference makes source and target one object. An assignment that released
    // its own channels before copying would lose both names here.
    m = alias;
    QCOMPARE(m.getChannelNames(), (QList<QString>{"Fp1", "Fp2"}));
    QCOMPARE(m.getMontageName(), QStringLiteral("Default"));
}

void tst_Montage::assignmentCopiesIndependently()
{
    Montage source({channel("C3", ChannelECG, 4)});
    source.setMontageName("Source");
    source.setCurrentSampleFreq(250);

    Montage target({channel("old")});
    target.setCurrentSampleFreq(500);
    target = source;

    QCOMPARE(target.getChannelNames(), (QList<QString>{"C3"}));
    QCOMPARE(target.getMontageName(), QStringLiteral("Source"));
    // Assignment leaves the target's rate at 500 although the source has 250, whereas the copy
    // constructor below takes over the 250.
    QCOMPARE(target.getCurrentSampleFreq(), 500.0f);
    // Different pointers with equal text views mean that the channel itself was duplicated, so the
    // rename below cannot reach the source.
    QVERIFY(target[0] != source[0]);
    QCOMPARE(target[0]->makeTextView(), source[0]->makeTextView());

    target[0]->setChannelName("changed");
    QCOMPARE(source[0]->getName(), QStringLiteral("C3"));

    const Montage copied(source);
    QVERIFY(copied[0] != source[0]);
    QCOMPARE(copied.getCurrentSampleFreq(), 250.0f);
}

void tst_Montage::moveEmptiesTheSource()
{
    Montage source(QJsonObject{{"name", "M"}});
    source.push_back(channel("A"));
    source.setCurrentSampleFreq(100);
    AmplifierChannel *held = source[0];

    Montage moved(std::move(source));
    // The same pointer shows that the move hands over the channel object instead of copying it.
    QCOMPARE(moved[0], held);
    QCOMPARE(moved.getMontageFileName(), QStringLiteral("M.xml"));
    QCOMPARE(moved.getCurrentSampleFreq(), 100.0f);
    QVERIFY(source.empty()); // NOLINT(bugprone-use-after-move)
    QCOMPARE(source.getMontageName(), QString());
    QCOMPARE(source.getMontageFileName(), QString());
    QCOMPARE(source.getCurrentSampleFreq(), 0.0f);
}

void tst_Montage::fileNameFollowsJsonName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "Default" << "Default.xml";
    QTest::newRow("has suffix") << "Default.xml" << "Default.xml";
    // A name that holds .xml anywhere gets no second suffix, so a.xml.bak stays as it is.
    QTest::newRow("suffix in the middle") << "a.xml.bak" << "a.xml.bak";
    // The match is case-sensitive: .XML does not count as the suffix, and .xml is added after it.
    QTest::newRow("other case") << "Default.XML" << "Default.XML.xml";
}

void tst_Montage::fileNameFollowsJsonName()
{
    QFETCH(QString, name);
    const Montage m(QJsonObject{{"name", name}, {"file_name", "ignored.xml"}});
    QCOMPARE(m.getMontageName(), name);
    QTEST(m.getMontageFileName(), "fileName");
}

void tst_Montage::jsonAppendsAndRoundTrips()
{
    Montage original({channel("A", ChannelECG, 1), channel("B", ChannelEMG, 2),
                      channel("C", ChannelEEG, 3)});
    // This object has no channel list, so only the name changes and the three channels remain, as
    // the size check below confirms.
    original.fromJson(QJsonObject{{"name", "Lab"}});
    const QJsonObject json = original.toJson();
    QCOMPARE(json.value("file_name").toString(), QStringLiteral("Lab.xml"));
    QCOMPARE(json.value("chan_list").toArray().size(), 3);

    Montage holder({channel("x"), channel("y")});
    // Loading adds to what is there: x and y stay in front and the three loaded channels follow,
    // giving five.
    holder.fromJson(json);
    QCOMPARE(holder.getChannelNames(), (QList<QString>{"x", "y", "A", "B", "C"}));

    const Montage back(json);
    for (int i = 0; i < original.size(); ++i)
        QCOMPARE(back[i]->makeTextView(), original[i]->makeTextView());
}

void tst_Montage::plainTextReplacesChannels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QString>>("names");
    const QString a = "index=1;name=A;type=EEG;g1=0;g2=0;scale=1;LPF=0;HPF=0;BSO=0";
    const QString b = "index=2;name=B;type=ECG;g1=0;g2=0;scale=1;LPF=0;HPF=0;BSO=0";
    QTest::newRow("final line end") << a + "\n" + b + "\n" << QList<QString>{"A", "B"};
    // Here the last line has no line end and must still be read.
    QTest::newRow("empty lines skipped") << "\n" + a + "\n\n" + b << QList<QString>{"A", "B"};
    QTest::newRow("empty text") << "" << QList<QString>{};
}

void tst_Montage::plainTextReplacesChannels()
{
    QFETCH(QString, text);
    const Montage m(text);
    QTEST(m.getChannelNames(), "names");
}

void tst_Montage::ecgPositions_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<int>>("positions");
    // Type 1 is ECG. It stands at list positions 1 and 3, which are reported counting from 1 as 2
    // and 4.
    QTest::newRow("mixed") << QList<int>{0, 1, 2, 1} << QList<int>{2, 4};
    QTest::newRow("all ECG") << QList<int>{1, 1} << QList<int>{1, 2};
    QTest::newRow("none") << QList<int>{0, 0} << QList<int>{};
    QTest::newRow("empty") << QList<int>{} << QList<int>{};
}

void tst_Montage::ecgPositions()
{
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, positions);
    Montage m;
    for (int t : types)
        m.push_back(channel("c", ChannelType(t), 40)); // own index fields play no part
    QCOMPARE(m.getECGChannel(), QSet<int>(positions.begin(), positions.end()));
}

void tst_Montage::listBoundaries()
{
    Montage m({channel("A"), channel("B")});
    QCOMPARE(m[-1], nullptr);
    QCOMPARE(m[m.size()], nullptr);
    // Positions just outside either end are ignored, so the size stays 2.
    m.removeChannel(m.size());
    m.removeChannel(-1);
    QCOMPARE(m.size(), 2);
    m.removeChannel(0);
    QCOMPARE(m.getChannelNames(), (QList<QString>{"B"}));
    m.insert(0, channel("first"));
    // A position past the end appends the channel.
    m.insert(99, channel("last"));
    QCOMPARE(m.getChannelNames(), (QList<QString>{"first", "B", "last"}));
}

void tst_Montage::eraseHandsOutTheChannel()
{
    Montage m({channel("A"), channel("B")});
    AmplifierChannel *a = m[0];
    AmplifierChannel *b = m[1];
    // erase returns the channel that moves into the freed position, not the one taken out; with
    // nothing after it, or on an empty list, it returns nullptr. The pointers are therefore saved
    // beforehand, or A could not be reached for deletion.
    QCOMPARE(m.erase(0), b);
    QCOMPARE(m.erase(0), nullptr);
    QVERIFY(m.empty());
    QCOMPARE(m.erase(0), nullptr);
    // The caller owns what erase handed out.
    QCOMPARE(a->getName(), QStringLiteral("A"));
    delete a;
    delete b;
}

void tst_Montage::resizeAndEmptyPositions()
{
    Montage m({channel("A"), channel("B"), channel("C")});
    m.resize(1);
    QCOMPARE(m.getChannelNames(), (QList<QString>{"A"}));
    // Growing adds null entries, so code that walks the channels after this must check for
    // nullptr.
    m.resize(3);
    QCOMPARE(m.size(), 3);
    QCOMPARE(m[2], nullptr);
    m.setCurrentSampleFreq(200); // passes over empty positions
    QCOMPARE(m[0]->getFilterRef().sampleRate, 200.0f);
    m.clearChannel();
    QVERIFY(m.empty());
}

void tst_Montage::renumberAndLookUp()
{
    Montage m({channel("Fz", ChannelEEG, 5), channel("Cz", ChannelEEG, 7),
               channel("Cz", ChannelEEG, 9)});
    m.rebuildMontageChannelList();
    QCOMPARE(indexes(m), (QList<int>{1, 2, 3}));
    // The result is the list position of the first match: 1 for Cz, though its index field is now
    // 2.
    QCOMPARE(m.getIndexByName("Cz"), 1);
    QCOMPARE(m.getIndexByName("cz"), -1);
    QCOMPARE(m.getIndexByName(""), -1);
}

void tst_Montage::channelDataKeepsOtherFields()
{
    Montage m({channel("A"), channel("B")});
    // The list starts one entry too long for two channels. It is cut to 2, names are overwritten,
    // and colour and text survive.
    QList<Montage::ChannelData> list(3);
    list[0].color = Qt::red;
    list[0].text = "kept";
    list[0].name = "old";
    m.makeChannelDataList(list);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].name, QStringLiteral("A"));
    QCOMPARE(list[0].color, QColor(Qt::red));
    QCOMPARE(list[0].text, QStringLiteral("kept"));
    QCOMPARE(list[1].name, QStringLiteral("B"));
    QVERIFY(!list[1].color.isValid());
}

void tst_Montage::sampleRateAndChains()
{
    auto *c = channel("A");
    c->setLPF(40);
    c->setBSF(50);
    ChainMontage m(QList<AmplifierChannel *>{c, channel("B")});
    m.setCurrentSampleFreq(250);
    QCOMPARE(m.getCurrentSampleFreq(), 250.0f);
    QCOMPARE(m[1]->getFilterRef().sampleRate, 250.0f);

    m.createChannelFilterList();
    // The low-pass and band-stop settings give one filter each; channel B has neither set, so its
    // chain stays empty.
    QCOMPARE(m[0]->getFilterRef().filterChain.size(), 2);
    QVERIFY(m[1]->getFilterRef().filterChain.isEmpty());

    m.removeChannelFilterList();
    QVERIFY(m[0]->getFilterRef().filterChain.isEmpty());
    m.createChannelFilterList(); // left built: the destructor releases it
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_Montage)
#include "tst_Montage.moc"
