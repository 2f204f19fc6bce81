/*
 * Checks how MontageList writes channels to XML, reads them back and edits them in memory. The
 * writing tests compare the exact text of saveAsString(), while the reading tests put hand-written
 * XML into a temporary folder and compare the resulting channels. The saving tests join the two
 * halves: they save, then load the same path into a fresh list to see what really reached the
 * disk. Failure cases matter as much as successes here, since a failed read must keep the channels
 * in memory and a failed save must keep the old file.
 */
#include <QtTest>

#include <memory>

#include "FileSizeLimit.h"
#include "MontageList.h"

namespace {

// Sets only the name and G1, so every other field keeps its default and the expected values in the
// tests state just what differs.
MontageChannel channel(const QString &name, int g1 = 0)
{
    MontageChannel c;
    c.name = name;
    c.g1 = g1;
    return c;
}

QStringList names(const MontageList &list)
{
    QStringList result;
    for (const MontageChannel &c : list.channels())
        result.append(c.name);
    return result;
}

// The "Channel" line of a one-channel montage, without indentation.
QString channelLine(const MontageChannel &c)
{
    // Goes through a whole saved document, so the line is checked as it would appear in a file,
    // escaping included.
    MontageList list;
    list.addChannel(c);
    const QStringList lines = list.saveAsString().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("<Channel")))
            return line.trimmed();
    }
    // An empty string matches none of the expected lines, so a channel that was not written fails
    // the comparison.
    return {};
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as failure too. The file is closed when it goes out of scope, so the
    // bytes are on disk before a test reads the path.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class tst_MontageList : public QObject
{
    Q_OBJECT
private slots:
    void wholeDocument();
    void montageElement_data();
    void montageElement();
    void channelAttributes_data();
    void channelAttributes();
    void reading_data();
    void reading();
    void roundTrip();
    void readingAppendsAndKeepsUnsetValues();
    void unreadableFile();
    void saving();
    void fullDiskKeepsTheOldFile();
    void reload();
    void editing_data();
    void editing();

private:
    // Shared by all tests of this object and removed with it. Tests use different file names so
    // that they do not see each other's files; the rows of reading() overwrite one file in turn.
    QTemporaryDir m_dir;
};

void tst_MontageList::wholeDocument()
{
    MontageList list;
    // The title is set but must not show up in the expected text below.
    list.setTitle(QStringLiteral("Not written"));
    list.setFrequency(250);
    // The last three arguments are scale, visual scale and offset. At 1, 1 and 0 they equal the
    // defaults, so no attributes are written for them.
    list.addChannel(MontageChannel(QStringLiteral("Fp1-A1"), 0, 3, 35, 0.5, 50, 1, 1, 0));
    // G2 keeps its default of -1 and is left out, whereas LP, HP and BS are written even when they
    // are 0.
    list.addChannel(channel(QStringLiteral("ECG"), 1));
    QCOMPARE(list.saveAsString(),
             QStringLiteral("<?xml version=\"1.0\"?>\n"
                            "<Montage frequency=\"250\">\n"
                            "    <Channel name=\"Fp1-A1\" G1=\"0\" G2=\"3\" LP=\"35\" HP=\"0.5\" BS=\"50\"/>\n"
                            "    <Channel name=\"ECG\" G1=\"1\" LP=\"0\" HP=\"0\" BS=\"0\"/>\n"
                            "</Montage>\n"));
}

void tst_MontageList::montageElement_data()
{
    QTest::addColumn<float>("frequency");
    QTest::addColumn<QString>("element");
    // Only a positive frequency is written. -1 is the value of a list whose frequency was never
    // set, and 0 is treated the same way.
    QTest::newRow("unset") << -1.0f << QStringLiteral("<Montage/>");
    QTest::newRow("zero") << 0.0f << QStringLiteral("<Montage/>");
    QTest::newRow("whole") << 250.0f << QStringLiteral("<Montage frequency=\"250\"/>");
    QTest::newRow("fraction") << 0.5f << QStringLiteral("<Montage frequency=\"0.5\"/>");
    // Six significant digits are not enough to print 1000000 in plain form, so the number switches
    // to exponent notation.
    QTest::newRow("million") << 1e6f << QStringLiteral("<Montage frequency=\"1e+06\"/>");
}

void tst_MontageList::montageElement()
{
    QFETCH(float, frequency);
    QFETCH(QString, element);
    MontageList list;
    list.setFrequency(frequency);
    QCOMPARE(list.saveAsString(), QStringLiteral("<?xml version=\"1.0\"?>\n") + element + QLatin1Char('\n'));
}

// Which attributes a channel is written with, and in which order: optional
// ones appear only when they differ from the defaults.
void tst_MontageList::channelAttributes_data()
{
    QTest::addColumn<MontageChannel>("channel");
    QTest::addColumn<QString>("line");

    // G1 is written even at -1, unlike G2, which disappears at that value.
    QTest::newRow("defaults") << channel(QStringLiteral("C3"), -1)
                              << QStringLiteral("<Channel name=\"C3\" G1=\"-1\" LP=\"0\" HP=\"0\" BS=\"0\"/>");
    // The name contains & and <, which have to be escaped inside an attribute. The > is expected
    // in escaped form as well.
    MontageChannel full(QStringLiteral("O2 & <ref>"), 7, 2, 40.5, 0.016, 60, 2.5, 0.25, -12.125);
    full.color = QStringLiteral("#ff8000");
    full.filterType = 3;
    QTest::newRow("every optional one")
        << full
        << QStringLiteral("<Channel name=\"O2 &amp; &lt;ref&gt;\" G1=\"7\" G2=\"2\" LP=\"40.5\" HP=\"0.016\" BS=\"60\""
                          " color=\"#ff8000\" offset=\"-12.125\" scale=\"2.5\" visualScale=\"0.25\" FT=\"3\"/>");
    MontageChannel orders = channel(QStringLiteral("EMG"));
    orders.lpOrder = 2;
    orders.hpOrder = 6;
    orders.bs2 = 100;
    QTest::newRow("filter orders and second band-stop")
        << orders
        << QStringLiteral("<Channel name=\"EMG\" G1=\"0\" LP=\"0\" HP=\"0\" BS=\"0\" LPOrder=\"2\" HPOrder=\"6\" BS2=\"100\"/>");
    // Values are rounded to six significant digits, so 1234567 becomes 1.23457e+06 and reading the
    // file back would give 1234570.
    QTest::newRow("six significant digits")
        << MontageChannel(QStringLiteral("X"), 0, -1, 1234567, 0.1234567, 1e-7, 1, 1, 0)
        << QStringLiteral("<Channel name=\"X\" G1=\"0\" LP=\"1.23457e+06\" HP=\"0.123457\" BS=\"1e-07\"/>");
}

void tst_MontageList::channelAttributes()
{
    QFETCH(MontageChannel, channel);
    QFETCH(QString, line);
    QCOMPARE(channelLine(channel), line);
}

void tst_MontageList::reading_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QList<MontageChannel>>("expected");

    MontageChannel lp = channel(QStringLiteral("a"), 1);
    lp.lp = 30;
    QTest::newRow("upper-case alias") << QByteArray("<Montage><Channel name='a' G1='1' LPF='30'/></Montage>")
                                      << QList<MontageChannel>{lp};
    QTest::newRow("lower-case alias") << QByteArray("<Montage><Channel name='a' g1='1' lpf='30'/></Montage>")
                                      << QList<MontageChannel>{lp};
    QTest::newRow("mixed case, element too")
        << QByteArray("<montage><channel NAME='a' g1='1' Lp='30'/></montage>") << QList<MontageChannel>{lp};

    MontageChannel aliases = channel(QStringLiteral("b"), 2);
    aliases.hp = 0.5;
    aliases.bs = 50;
    aliases.filterType = 0;
    aliases.visualScale = 3;
    aliases.scale = 0.5;
    aliases.offset = 4;
    aliases.color = QStringLiteral("red");
    QTest::newRow("every alias")
        << QByteArray("<Montage><Channel name='b' G1='2' HPF='0.5' BSF='50' FilterType='0' "
                      "VisualScale='3' Scale='0.5' Offset='4' Color='red' unknown='9'/></Montage>")
        << QList<MontageChannel>{aliases};

    // An attribute that is present but not numeric reads as 0. For G2 this differs from leaving
    // the attribute out, which would keep -1, so the expected value has to be set explicitly.
    MontageChannel junk = channel(QStringLiteral("c"), 0);
    junk.g2 = 0;
    QTest::newRow("numbers that are not numbers")
        << QByteArray("<Montage><Channel name='c' G1='one' G2='x' LP='fast'/></Montage>")
        << QList<MontageChannel>{junk};

    // A missing name and an empty name are treated alike, and the channels after them are still
    // read.
    QTest::newRow("unnamed channels are dropped")
        << QByteArray("<Montage><Channel G1='1'/><Channel name='' G1='2'/><Channel name='d' G1='3'/></Montage>")
        << QList<MontageChannel>{channel(QStringLiteral("d"), 3)};
    QTest::newRow("channels anywhere in the tree")
        << QByteArray("<Root><Group><Channel name='e' G1='4'/></Group><Channel name='f' G1='5'/></Root>")
        << QList<MontageChannel>{channel(QStringLiteral("e"), 4), channel(QStringLiteral("f"), 5)};
    // The unquoted G1=7 is a syntax error. Parsing stops there, so h and the well-formed i after
    // it are lost, but g, which was already read, stays.
    QTest::newRow("malformed keeps what came before")
        << QByteArray("<Montage><Channel name='g' G1='6'/><Channel name='h' G1=7/><Channel name='i'/></Montage>")
        << QList<MontageChannel>{channel(QStringLiteral("g"), 6)};
    // The length is given explicitly because the data starts with a zero byte, which would end an
    // ordinary C string at once.
    QTest::newRow("not xml at all") << QByteArray("\x00\xff garbage", 10) << QList<MontageChannel>{};
}

void tst_MontageList::reading()
{
    QFETCH(QByteArray, xml);
    QFETCH(QList<MontageChannel>, expected);
    const QString path = m_dir.filePath(QStringLiteral("reading.xml"));
    QVERIFY(writeFile(path, xml));
    // The constructor itself loads the file, so no separate read call is needed.
    MontageList list(path);
    QCOMPARE(list.channels(), expected);
    QCOMPARE(list.path(), path);
}

void tst_MontageList::roundTrip()
{
    MontageList list;
    list.setTitle(QStringLiteral("Ignored"));
    list.setFrequency(500);
    // Every optional field is given a value other than its default, so one that was not written or
    // not read back would show up in the comparison.
    MontageChannel first(QStringLiteral("Кардио"), 0, 1, 40, 0.05, 50, 1.5, 2, -3);
    first.lpOrder = 8;
    first.hpOrder = 2;
    first.bs2 = 100;
    first.color = QStringLiteral("#123456");
    first.filterType = 0;
    list.addChannel(first);
    list.addChannel(channel(QStringLiteral("Second"), 2));

    // The non-ASCII file name and channel name check that both the path and the content survive
    // the trip.
    const QString path = m_dir.filePath(QStringLiteral("Мой монтаж.xml"));
    QVERIFY(list.save(path));
    MontageList back(path);
    QCOMPARE(back.channels(), list.channels());
    QCOMPARE(back.frequency(), 500.0f);
    // The title is lost on the way because saving leaves it out.
    QCOMPARE(back.title(), QString());
}

void tst_MontageList::readingAppendsAndKeepsUnsetValues()
{
    const QString path = m_dir.filePath(QStringLiteral("append.xml"));
    // The file gives a title but no frequency, so reading must replace the first and leave the
    // second as it was.
    QVERIFY(writeFile(path, "<Montage Title='Loaded'><Channel name='new' G1='1'/></Montage>"));

    MontageList list;
    list.setFrequency(250);
    list.addChannel(channel(QStringLiteral("old")));
    // On success read() returns the list it was given, with the new channels added after the
    // existing ones.
    QCOMPARE(MontageList::read(path, &list), &list);
    QCOMPARE(names(list), (QStringList{QStringLiteral("old"), QStringLiteral("new")}));
    QCOMPARE(list.frequency(), 250.0f);
    QCOMPARE(list.title(), QStringLiteral("Loaded"));

    // Without a target list, read() creates one that the caller must delete, hence the unique_ptr.
    std::unique_ptr<MontageList> created(MontageList::read(path));
    QVERIFY(created);
    QCOMPARE(names(*created), QStringList{QStringLiteral("new")});
    QCOMPARE(created->frequency(), -1.0f);
}

void tst_MontageList::unreadableFile()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.xml"));
    MontageList list;
    list.addChannel(channel(QStringLiteral("kept")));
    // A null result reports the failure. The list passed in must come out untouched.
    QCOMPARE(MontageList::read(missing, &list), nullptr);
    QCOMPARE(MontageList::read(missing), nullptr);
    QCOMPARE(names(list), QStringList{QStringLiteral("kept")});

    MontageList fromMissing(missing);
    QVERIFY(fromMissing.channels().isEmpty());
    // The path is remembered even though nothing could be loaded from it.
    QCOMPARE(fromMissing.path(), missing);
}

void tst_MontageList::saving()
{
    const QString path = m_dir.filePath(QStringLiteral("saving.xml"));
    // If saving overwrote the start of the file without shortening it, part of the 4096 bytes
    // would remain after the XML and the comparison below would fail.
    QVERIFY(writeFile(path, QByteArray(4096, 'x'))); // longer than the montage
    MontageList list(path, false);
    list.addChannel(channel(QStringLiteral("one")));
    QVERIFY(list.save());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), list.saveAsString());
    file.close();

    const QString other = m_dir.filePath(QStringLiteral("other.xml"));
    QVERIFY(list.saveAs(other));
    // saveAs() writes a copy elsewhere but does not redirect later save() calls to it.
    QCOMPARE(list.path(), path);
    QVERIFY(QFile::exists(other));

    // A folder that does not exist: nothing is written, the old file stays.
    QVERIFY(!list.saveAs(m_dir.filePath(QStringLiteral("no/such/folder.xml"))));
    // This channel exists only in memory. The final check finds just "one" in the original file,
    // so the failed save did not write there either.
    list.addChannel(channel(QStringLiteral("two")));
    QVERIFY(!list.saveAs(m_dir.path())); // a folder, not a file
    QCOMPARE(names(MontageList(path)), QStringList{QStringLiteral("one")});
}

// A save that cannot write every byte reports it and leaves the old file
// whole instead of replacing it with a cut-off one.
void tst_MontageList::fullDiskKeepsTheOldFile()
{
    const QString path = m_dir.filePath(QStringLiteral("full.xml"));
    MontageList list(path, false);
    list.addChannel(channel(QStringLiteral("one")));
    QVERIFY(list.save());
    const QString old = list.saveAsString();
    // Each of these channels takes about 60 bytes, so the new document is some 2400 bytes longer
    // than the old one, far beyond the 100 spare bytes allowed below.
    for (int i = 0; i < 40; ++i)
        list.addChannel(channel(QStringLiteral("channel %1").arg(i)));
    {
        // The limit is tied to this block, so it ends before the file is read again.
        kavtest::FileSizeLimit limit(rlim_t(old.toUtf8().size() + 100));
        // Without this check, a limit that did not take effect would look like a fault in save().
        QVERIFY(limit.active());
        QVERIFY(!list.save());
    }
    QCOMPARE(names(MontageList(path)), QStringList{QStringLiteral("one")});
    // The trailing wildcard also matches names that extend full.xml, so a temporary file left
    // beside it after the failed save would be found.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("full.xml*")}, QDir::Files),
             QStringList{QStringLiteral("full.xml")});
}

// Re-reading replaces the channels instead of doubling them.
void tst_MontageList::reload()
{
    const QString path = m_dir.filePath(QStringLiteral("reload.xml"));
    QVERIFY(writeFile(path, "<Montage><Channel name='a' G1='0'/><Channel name='b' G1='1'/></Montage>"));
    MontageList list(path);
    // Makes the list differ from the file. If reload() only appended, the result would be b, a, b.
    list.removeChannel(0);
    list.reload();
    QCOMPARE(names(list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    QVERIFY(QFile::remove(path));
    // With the file gone, reload() has nothing to read and must keep the current channels instead
    // of clearing them first.
    list.reload();
    QCOMPARE(names(list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void tst_MontageList::editing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("order");

    // At either end of the list there is no neighbour to swap with, so the order stays the same.
    QTest::newRow("move first up") << "move" << 0 << -1 << "abc";
    QTest::newRow("move last down") << "move" << 2 << 1 << "abc";
    // Only the sign of the direction counts: 0 moves the channel up, and 5 in the next row moves
    // it down by one place.
    QTest::newRow("move middle up") << "move" << 1 << 0 << "bac";
    QTest::newRow("move middle down") << "move" << 1 << 5 << "acb";
    // Index 3 is one past the last of the three channels. It must be ignored, as must -1.
    QTest::newRow("move outside") << "move" << 3 << -1 << "abc";
    QTest::newRow("move negative") << "move" << -1 << 1 << "abc";
    QTest::newRow("remove middle") << "remove" << 1 << 0 << "ac";
    QTest::newRow("remove outside") << "remove" << 3 << 0 << "abc";
    QTest::newRow("remove negative") << "remove" << -1 << 0 << "abc";
}

void tst_MontageList::editing()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(int, direction);
    QFETCH(QString, order);
    MontageList list;
    list.setChannels({channel(QStringLiteral("a")), channel(QStringLiteral("b")), channel(QStringLiteral("c"))});
    if (operation == QLatin1String("move"))
        list.moveChannel(index, direction);
    else
        list.removeChannel(index);
    QCOMPARE(names(list).join(QString()), order);
}

QTEST_GUILESS_MAIN(tst_MontageList)
#include "tst_MontageList.moc"
