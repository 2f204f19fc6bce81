/*
 * Runs SettingsTextScan over small XML documents and compares the outcome with what
 * AbstractMetaDescriptor::readXmlValues makes of the same document read whole. The helpers feed a
 * document to a fresh scan in blocks of a chosen size, and the tests repeat this for the sizes in
 * kBlocks, so a result that depends on where a block ends shows up as a difference. The bytes a
 * scan keeps are then read as XML themselves, while texts cut short or taken apart are checked
 * separately. The last two tests go through AbstractMetaDescriptor::readFileForRecords with real
 * files, including the fallback to the whole document and a stop between blocks.
 */
#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "SettingsFixture.h"
#include "SettingsTextScan.h"

#include <QTemporaryDir>

namespace {

// The document taken in blocks of `block` bytes (all at once for 0).
struct Scanned
{
    // What finish() returned: the reduced document, which the tests pass on to the XML reader.
    QByteArray kept;
    // The bounded or apart texts, already decoded; in the kept document their records stand empty.
    QList<SettingsTextScan::FreeText> texts;
    // False when the scan met something in an apart text that it leaves to the XML reader; the
    // texts are then not compared.
    bool understood = true;
};

// Uses a new scan for each call, so nothing carries over from one block size to the next. The
// results are taken after finish(), once the whole input has been added.
Scanned scannedInBlocks(const QByteArray &xml, const SettingsTextScan::Records &records, qsizetype block)
{
    SettingsTextScan scan(records);
    if (block <= 0)
        scan.add(xml);
    // The last block may be shorter: 7 bytes in blocks of 3 go in as 3, 3 and 1. The test for
    // block > 0 also keeps a size of 0 from looping for ever, as the offset would not move.
    for (qsizetype at = 0; block > 0 && at < xml.size(); at += block)
        scan.add(QByteArrayView(xml).sliced(at, std::min(block, xml.size() - at)));
    Scanned scanned;
    scanned.kept = scan.finish();
    scanned.texts = scan.takeFreeTexts();
    scanned.understood = scan.understood();
    return scanned;
}

QByteArray keptInBlocks(const QByteArray &xml, const SettingsTextScan::Records &records, qsizetype block)
{
    return scannedInBlocks(xml, records, block).kept;
}

// The small sizes put block ends inside tags, entities and characters of several bytes; 64 leaves
// short documents in one block but splits long ones; 0 gives the whole document in one call.
const qsizetype kBlocks[] = {1, 2, 3, 5, 64, 0};

// The hash is returned by value, so it stays usable after the fixture that supplied it is gone.
QHash<QString, QString> fixtureTypes()
{
    SettingsFixture settings;
    return settings.metaDescriptor()->documentTypes();
}

} // namespace

// What a reader of some records keeps of a settings document: the values
// of the records it reads are those of the whole document, the text of the
// bounded ones is cut at a whole character, and neither depends on where
// the blocks the file is read in end.
class tst_SettingsTextScan : public QObject
{
    Q_OBJECT
private slots:
    void sameValuesInAnyBlocks_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QByteArray peaks;
        // The numbers run from 400 to 243188, far more text than one 64-byte block. For i = 51 the
        // number is 41812, which is what the later search for "812" in the kept bytes would find
        // if this text were not left out.
        for (int i = 0; i < 300; ++i)
            peaks += QByteArray::number(400 + i * 812) + '\n';
        QTest::newRow("as the program writes it")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SettingsFixture>\n    <Rate>70</Rate>\n    <RRData>"
                   + peaks + "</RRData>\n    <Count>20</Count>\n    <Labels>\n        <a>1</a>\n        <item key=\"b c\">2</item>\n"
                   "    </Labels>\n    <Path>Записи/Ё.edf</Path>\n</SettingsFixture>\n";
        QTest::newRow("entities and markup in the text read")
            << QByteArray("<R><Path>a &amp; b &lt;c&gt; &#x401;<![CDATA[<x> & ]]>z</Path><Count>7</Count></R>");
        QTest::newRow("comments and instructions")
            << QByteArray("<?xml version=\"1.0\"?><!-- a > b --><R><?pi x > y?><Rate>70</Rate><!-- <Count>9</Count> -->"
                          "<Count>20</Count></R>");
        QTest::newRow("a record read inside another element")
            << QByteArray("<R><Group kind=\"x\">text<Rate>70</Rate>more</Group><Count>20</Count></R>");
        QTest::newRow("empty and self-closing records")
            << QByteArray("<R><Path></Path><Labels/><Channels /><Count>20</Count></R>");
        // The inner </Labels> closes the entry and not the record. Taking it for the record's end
        // would lose the entry b.
        QTest::newRow("a map entry named like its record")
            << QByteArray("<R><Labels><Labels>1</Labels><b>2</b></Labels><Count>20</Count></R>");
        // The mismatched end tag lies outside the records read, yet the kept bytes must still make
        // the reader report an error, as the whole document does.
        QTest::newRow("not well-formed after the values")
            << QByteArray("<R><Rate>70</Rate><Note>t</Notes><Count>20</Count></R>");
        QTest::newRow("cut off inside a value") << QByteArray("<R><Rate>70</Rate><Count>20");
        QTest::newRow("cut off inside a markup") << QByteArray("<R><Rate>70</Rate><Cou");
    }
    void sameValuesInAnyBlocks()
    {
        QFETCH(QByteArray, xml);
        const QHash<QString, QString> types = fixtureTypes();
        const AbstractMetaDescriptor::ReadValues whole =
            AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(xml), types);
        // The result for the document in one piece is the reference; the loop below wants the same
        // bytes for every block size, not just the same values.
        const QByteArray kept = keptInBlocks(xml, {types, {}, 0, {}}, 0);
        // The text outside the records read is left out.
        QVERIFY2(!kept.contains("812") && !kept.contains("more"), kept.constData());
        for (const qsizetype block : kBlocks) {
            QCOMPARE(keptInBlocks(xml, {types, {}, 0, {}}, block), kept);
            const AbstractMetaDescriptor::ReadValues values =
                AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(kept), types);
            QCOMPARE(values.values, whole.values);
            // Compares whether there is an error, not its wording.
            QCOMPARE(values.error.isEmpty(), whole.error.isEmpty());
        }
    }

    void boundedTextIsCutAtAWholeCharacter_data()
    {
        QTest::addColumn<QByteArray>("text"); // as the file holds it
        // The limit counts UTF-16 units of the decoded text, as QString does, not bytes of the
        // file.
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("read");
        const QString e(QChar(0x2026));
        QTest::newRow("letters") << QByteArray("abcdef") << 3 << "abc" + e;
        QTest::newRow("exactly as long") << QByteArray("abc") << 3 << "abc";
        QTest::newRow("shorter") << QByteArray("ab") << 3 << "ab";
        QTest::newRow("empty") << QByteArray() << 3 << "";
        // With a limit of 0 a text that is not empty still leaves the ellipsis, which tells it
        // from an empty record.
        QTest::newRow("none kept") << QByteArray("abc") << 0 << e;
        QTest::newRow("two bytes each") << QByteArray("ЁЖЗИ") << 2 << "ЁЖ" + e;
        QTest::newRow("a pair whole") << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << 2
                                      << QString::fromUtf8("\xF0\x9F\x98\x80") + e;
        // Each of the two characters takes two UTF-16 units. A limit of 3 would end between the
        // halves of the second, so the text stops after 2 units.
        QTest::newRow("a pair never halved") << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << 3
                                             << QString::fromUtf8("\xF0\x9F\x98\x80") + e;
        QTest::newRow("entities") << QByteArray("a&amp;b&lt;c") << 3 << "a&b" + e;
        QTest::newRow("character references") << QByteArray("&#x41;&#66;C") << 2 << "AB" + e;
        // The \r\n counts as one line end: "one", the line end and "t" make up the 5 characters.
        QTest::newRow("lines") << QByteArray("one\r\ntwo\nthree") << 5 << "one\nt" + e;
        QTest::newRow("a section") << QByteArray("a<![CDATA[<b>&c]]>d") << 4 << "a<b>" + e;
        // Neither the comment nor the child's text counts towards the limit: the record's own text
        // is "abde", cut after "abd".
        QTest::newRow("a comment and a child") << QByteArray("a<!--x-->b<c>skipped</c>de") << 3 << "abd" + e;
        // The limit applies to the text after base64 decoding, so 2 means two Cyrillic letters and
        // not two base64 digits.
        QTest::newRow("base64") << QByteArray("ЁЖЗИ").toBase64() << 2 << "ЁЖ" + e;
    }
    // A subject or comment keeps its first characters, whole ones, and ends
    // with an ellipsis where it goes on; the records after it are read.
    void boundedTextIsCutAtAWholeCharacter()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, characters);
        QFETCH(QString, read);
        const QHash<QString, QString> types = fixtureTypes();
        // The row's tag decides whether the element gets its encoding attribute, so renaming that
        // row would change what it tests.
        const bool base64 = QByteArray(QTest::currentDataTag()) == "base64";
        const QByteArray xml = "<R><Rate>70</Rate><Path" + QByteArray(base64 ? " encoding=\"base64\"" : "") + ">" + text
                               + "</Path><Count>20</Count></R>";
        const SettingsTextScan::Records records{types, {QStringLiteral("Path")}, characters, {}};
        for (const qsizetype block : kBlocks) {
            const Scanned scanned = scannedInBlocks(xml, records, block);
            QVERIFY(scanned.understood);
            QCOMPARE(scanned.texts.size(), 1);
            QCOMPARE(scanned.texts.first().record, QStringLiteral("Path"));
            QCOMPARE(scanned.texts.first().text, read);
            const AbstractMetaDescriptor::ReadValues values =
                AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(scanned.kept), types);
            QVERIFY2(values.error.isEmpty(), qPrintable(values.error));
            // The cut record still counts among the three values, in its place between Rate and
            // Count, but with an empty text.
            QCOMPARE(values.values.size(), 3);
            QCOMPARE(values.values.at(0).second.toString(), QStringLiteral("70"));
            QCOMPARE(values.values.at(1).second.toString(), QString());
            QCOMPARE(values.values.at(2).second.toString(), QStringLiteral("20"));
        }
    }

    // A text taken apart and decoded is the text the XML reader gives of
    // it, in blocks of any size; what only the reader can judge is left to
    // it.
    void apartTextIsTheReadersText_data()
    {
        QTest::addColumn<QByteArray>("raw"); // as the file holds it
        // Whether the scan can decode the text by itself. False does not mean bad XML: the rows
        // with a comment, an instruction or an element are well-formed.
        QTest::addColumn<bool>("decodable");
        QTest::newRow("letters") << QByteArray("a plain text") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("several bytes each") << QByteArray("Иванов И. И., Ёлкин") << true;
        QTest::newRow("four bytes each") << QByteArray("\xF0\x9F\x98\x80 and \xF0\x9F\x98\x81") << true;
        QTest::newRow("entities") << QByteArray("a &amp; b &lt;c&gt; &quot;q&quot; &apos;s") << true;
        QTest::newRow("character references") << QByteArray("&#65;&#x42;&#x1F600;&#1025;") << true;
        QTest::newRow("line ends") << QByteArray("one\r\ntwo\rthree\n\nfour\r") << true;
        // A carriage return written as a reference is kept as a character and does not join the \n
        // after it into one line end.
        QTest::newRow("a carriage return written as one") << QByteArray("one&#13;\ntwo&#xD;") << true;
        QTest::newRow("tabs") << QByteArray("a\tb") << true;
        // The literal is split because a hex escape takes in every hex digit that follows, and "a"
        // is one.
        QTest::newRow("a leading zero-width space") << QByteArray("\xEF\xBB\xBF" "a") << true;
        // The expected text is what QString::fromUtf8 makes of the whole document, replacement
        // characters included. The last sequence is broken off by the "<" of the closing tag.
        QTest::newRow("bytes that are not UTF-8") << QByteArray("a\xFF" "b\xE2\x80") << true;
        QTest::newRow("an ampersand alone") << QByteArray("a & b") << false;
        QTest::newRow("an unknown entity") << QByteArray("&nbsp;") << false;
        QTest::newRow("a reference to nothing") << QByteArray("&#0;") << false;
        QTest::newRow("a reference to half a pair") << QByteArray("&#xD800;") << false;
        QTest::newRow("a control character") << QByteArray("a\x01" "b") << false;
        QTest::newRow("the end of a section") << QByteArray("a ]]> b") << false;
        QTest::newRow("a section") << QByteArray("a<![CDATA[b <c> &d; ]]\r]]>") << true;
        // The section's markup stands between the \r and the \n, so they are two line ends and not
        // one pair.
        QTest::newRow("line ends around sections") << QByteArray("a\r<![CDATA[\nb\r]]>\nc<![CDATA[]]>") << true;
        QTest::newRow("a control character in a section") << QByteArray("a<![CDATA[\x01]]>") << false;
        QTest::newRow("a comment") << QByteArray("a<!-- b -->c") << false;
        QTest::newRow("an instruction") << QByteArray("a<?pi b?>c") << false;
        QTest::newRow("an element") << QByteArray("a<b/>") << false;
    }
    void apartTextIsTheReadersText()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, decodable);
        const QHash<QString, QString> types = fixtureTypes();
        const QByteArray xml = "<R><Path>" + raw + "</Path><Count>20</Count></R>";
        const AbstractMetaDescriptor::ReadValues whole =
            AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(xml), types);
        const SettingsTextScan::Records records{types, {}, 0, {QStringLiteral("Path")}};
        for (const qsizetype block : kBlocks) {
            const Scanned scanned = scannedInBlocks(xml, records, block);
            // The verdict must be the same for every block size, also when a block ends inside the
            // part that cannot be decoded.
            QCOMPARE(scanned.understood, decodable);
            if (!decodable)
                continue;
            QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
            QCOMPARE(scanned.texts.size(), 1);
            QCOMPARE(scanned.texts.first().text, whole.values.at(0).second.toString());
        }

        // Read from a file: the text apart where it is decodable, the
        // reader's whole document otherwise.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("apart.settings"));
        {
            // The inner scope closes the file, so that all bytes are written out before it is read
            // back.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(xml);
        }
        AbstractMetaDescriptor::RecordsReading how;
        how.types = types;
        how.apartTexts = {QStringLiteral("Path")};
        QByteArray kept;
        QString error;
        QList<std::pair<QString, QString>> apart;
        QVERIFY(AbstractMetaDescriptor::readFileForRecords(path, how, {}, kept, &error, &apart));
        if (decodable) {
            QCOMPARE(apart.size(), 1);
            QCOMPARE(apart.first().first, QStringLiteral("Path"));
            QCOMPARE(apart.first().second, whole.values.at(0).second.toString());
            // An empty raw text is let through because contains() finds an empty array in any
            // other.
            QVERIFY2(!kept.contains(raw) || raw.isEmpty(), kept.constData());
        } else {
            // The reading still succeeds here: the caller gets the file's bytes unchanged and no
            // apart texts, and has to take the text from the XML reader.
            QVERIFY(apart.isEmpty());
            QCOMPARE(kept, xml);
        }
    }

    // A file of many blocks: a long comment-like text cut, the records
    // after it read; a stop asked for before a block ends the reading there.
    void fileReadInBlocksAndStopped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.settings"));
        const qsizetype blocks = 3;
        QByteArray text;
        // The size is counted in bytes, so the text alone fills at least three blocks and the
        // markup around it takes the file past them.
        while (text.size() < blocks * AbstractMetaDescriptor::kRecordsReadBlockBytes)
            text += "Ещё одна строка заметок, как их вставляют из документа.\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R><Path>" + text
                       + "</Path><Count>20</Count><Rate>70</Rate></R>\n");
        }
        AbstractMetaDescriptor::RecordsReading how;
        how.types = fixtureTypes();
        how.boundedTexts = {QStringLiteral("Path")};
        how.boundedCharacters = 100;
        QByteArray kept;
        QString error;
        int asked = 0;
        QList<std::pair<QString, QString>> cut;
        // The callback would ask for a stop at its 101st call; here it serves to count how often
        // the reading asks.
        QVERIFY(AbstractMetaDescriptor::readFileForRecords(
            path, how, [&asked] { return ++asked > 100; }, kept, &error, &cut));
        QVERIFY(error.isEmpty());
        QVERIFY(asked > blocks);
        const AbstractMetaDescriptor::ReadValues values =
            AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(kept), how.types);
        QVERIFY(values.error.isEmpty());
        QCOMPARE(values.values.size(), 3);
        QCOMPARE(cut.size(), 1);
        // left(100) works on the decoded string, so the cut falls after 100 characters and not 100
        // bytes, which would be about half as many Cyrillic letters.
        QCOMPARE(cut.first().second, QString::fromUtf8(text).left(100) + QChar(0x2026));
        QCOMPARE(values.values.at(1).second.toString(), QStringLiteral("20"));
        QCOMPARE(values.values.at(2).second.toString(), QStringLiteral("70"));

        // Stopped before its second block: nothing more is read.
        asked = 0;
        kept.clear();
        // The first call returns false and lets one block through, the second returns true. A
        // count of exactly 2 shows that the reading does not ask again after a stop, and what the
        // first block held is not handed out.
        QVERIFY(!AbstractMetaDescriptor::readFileForRecords(
            path, how, [&asked] { return ++asked > 1; }, kept, &error));
        QCOMPARE(asked, 2);
        QVERIFY(kept.isEmpty());
        QVERIFY(!error.isEmpty());

        // The same text read whole, apart from the rest.
        how.boundedTexts.clear();
        // Path moves from the bounded list to the apart one, so the limit of 100 still set in how
        // has no text to act on.
        how.apartTexts = {QStringLiteral("Path")};
        QList<std::pair<QString, QString>> apart;
        QVERIFY(AbstractMetaDescriptor::readFileForRecords(path, how, {}, kept, &error, &apart));
        QCOMPARE(apart.size(), 1);
        QCOMPARE(apart.first().second, QString::fromUtf8(text));
        const AbstractMetaDescriptor::ReadValues rest =
            AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(kept), how.types);
        QVERIFY(rest.error.isEmpty());
        QCOMPARE(rest.values.size(), 3);
        // Path keeps its place among the values with an empty text; its content comes back through
        // apart alone.
        QCOMPARE(rest.values.at(0).second.toString(), QString());
        QCOMPARE(rest.values.at(1).second.toString(), QStringLiteral("20"));
    }
};

QTEST_GUILESS_MAIN(tst_SettingsTextScan)
#include "tst_SettingsTextScan.moc"
