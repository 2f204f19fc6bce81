/*
 * Writes free texts to settings files and reads them back through each of the fixture's readings.
 * The first two tests start from a text: they save it, then check the values read back or the
 * bytes of the file. The last two start from XML written by hand, where the whole reading by the
 * XML reader is the reference and the leaner ones must agree with it or fail as it does.
 * FreeTextsFixture::disagreement() does that comparison and gives an empty string when the
 * readings agree.
 */
#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "FreeTextsFixture.h"
#include "SettingsTextScan.h"
#include "SettingsValueText.h"

#include <QXmlStreamWriter>

#include <algorithm>

#include <QTemporaryDir>

namespace {

// One character, so a cut text loses it again with chopped(1).
const QChar kEllipsis(0x2026);

// A failed check returns from this helper only: the test is marked as failed, but its body runs
// on. An existing file at the path is replaced.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// About 64 kB of notes in Russian and English, as pasted from a document.
QString mixedNotes()
{
    const QString line = QStringLiteral("Пациент в покое, пульс ровный; at rest, then a walk of 10 min. Ёлка & <ёж>\n");
    QString text;
    // The size is counted in UTF-8 bytes, and a Cyrillic letter takes two, so the text has well
    // under 64 * 1024 characters.
    while (text.toUtf8().size() < 64 * 1024)
        text += line;
    return text;
}

// The document the XML writer makes of the fixture's values, each text
// written whole: a carriage return as a reference, a text XML cannot hold as
// the base64 of its stored bytes. What the program's files always held.
QByteArray writtenWhole(const QList<std::pair<QString, QString>> &texts, const QString &label)
{
    // The document is turned into bytes by toUtf8() at the end. A text whose stored bytes differ
    // from its toUtf8() would therefore change on the way, for example by half a surrogate pair
    // being replaced, and goes to base64 like one with control characters.
    const auto writeText = [](QXmlStreamWriter &writer, const QString &text) {
        const bool holdable = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                                  return c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r';
                              })
                              && !text.contains(QChar(0xFFFE)) && !text.contains(QChar(0xFFFF))
                              && text.toUtf8() == SettingsValueText::storedBytes(text);
        if (!holdable) {
            // The attribute has to come before any characters, while the start tag is still open.
            writer.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            writer.writeCharacters(QString::fromLatin1(SettingsValueText::storedBytes(text).toBase64()));
            return;
        }
        // An XML reader turns a bare carriage return into a line feed, so each one is written as a
        // reference between the parts. "one\r\ntwo" splits into "one" and "\ntwo" and becomes
        // one&#xd; followed by the line feed and two. A carriage return at the end leaves an empty
        // last part, which adds nothing after the reference.
        const QStringList parts = text.split(u'\r');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                writer.writeEntityReference(QStringLiteral("#xd"));
            writer.writeCharacters(parts.at(i));
        }
    };
    QString document;
    QXmlStreamWriter writer(&document);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("FreeTextsFixture"));
    // The list must name the records in the order in which the fixture declares them, with Labels
    // left to the code below, because the result is compared byte for byte with a saved file.
    for (const auto &[name, text] : texts) {
        writer.writeStartElement(name);
        writeText(writer, text);
        writer.writeEndElement();
    }
    // A map is an element that holds one child element per key, here the single key "a".
    writer.writeStartElement(QStringLiteral("Labels"));
    writer.writeStartElement(QStringLiteral("a"));
    writeText(writer, label);
    writer.writeEndElement();
    writer.writeEndElement();
    // Also closes the root element, which is still open here.
    writer.writeEndDocument();
    return document.toUtf8();
}

} // namespace

// A subject or comment, whatever the user typed or pasted, comes back as it
// was written from every reading of it: the XML reader's, the open record's
// (read apart from the rest of the file) and the records tree's (its
// beginning, ending in "…" where it is cut); and a file another program
// wrote reads the same through all three.
class tst_FreeTexts : public QObject
{
    Q_OBJECT
private slots:
    void writtenTextReadsBackEqual_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("Иванов И. И., rest then walk");
        QTest::newRow("empty") << QString();
        QTest::newRow("form feed") << QStringLiteral("page one\fpage two");
        QTest::newRow("vertical tab") << QStringLiteral("line\vbreak as a word processor puts it");
        QTest::newRow("escape") << QStringLiteral("\x1b[31mred\x1b[0m");
        QTest::newRow("bell and line") << QStringLiteral("bell\a and line\r\n");
        // Mixes all three kinds of line end and finishes on a carriage return, so a reading that
        // normalizes line ends or drops the last character shows up.
        QTest::newRow("line ends") << QStringLiteral("one\r\ntwo\rthree\nfour\r");
        QTest::newRow("leading zero-width space") << QString(QChar(0xFEFF)) + QStringLiteral("after it");
        QTest::newRow("leading zero-width space and a control")
            << QString(QChar(0xFEFF)) + QStringLiteral("page\fbreak");
        // Half a surrogate pair has no valid UTF-8 form, so this row and the next pass only if the
        // text is stored in some other way than as plain characters.
        QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        QTest::newRow("lone low surrogate") << QString(QChar(0xDC00)) + QStringLiteral("end");
        QTest::newRow("a pair") << QString::fromUtf8("smile \xF0\x9F\x98\x80 twice \xF0\x9F\x98\x81");
        QTest::newRow("not characters") << QStringLiteral("a") + QChar(0xFFFE) + QChar(0xFFFF);
        QTest::newRow("markup characters")
            << QStringLiteral("<PatientComment>a & b</PatientComment> ]]> <![CDATA[x]]> <!-- c --> \"q\" 'a'");
        // What looks like an entity here is typed text: the & has to be escaped on writing, or
        // "&amp;" would come back as "&".
        QTest::newRow("entities as typed") << QStringLiteral("&amp; &lt; &#65; &#x41; &nbsp; & ;");
        QTest::newRow("white space") << QStringLiteral("  \t lead and trail \t \n");
        QTest::newRow("64 kB of mixed notes") << mixedNotes();
        QTest::newRow("64 kB of notes with a control") << mixedNotes() + QStringLiteral("\f") + mixedNotes();
    }
    void writtenTextReadsBackEqual()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("free.settings"));
        {
            // The writer is gone before the first reading, so what the readers return can only
            // come from the file.
            FreeTextsFixture writer(path);
            writer.setPatientName(text);
            writer.setPatientComment(text + QStringLiteral(" (comment)"));
            writer.setCount(QStringLiteral("20"));
            writer.setLabels(StringMap{{QStringLiteral("a"), QStringLiteral("1")}});
            QVERIFY2(writer.save(), qPrintable(writer.errorString()));
        }
        // Neither of these two readings cuts, so both must give back the full text.
        for (const auto reading : {FreeTextsFixture::Reading::Whole, FreeTextsFixture::Reading::Apart}) {
            FreeTextsFixture reader(path, reading);
            QVERIFY(reader.reloadFrom(reader.read()));
            QCOMPARE(reader.getPatientName(), text);
            QCOMPARE(reader.getPatientComment(), text + QStringLiteral(" (comment)"));
            QCOMPARE(reader.getCount(), QStringLiteral("20"));
            QCOMPARE(reader.getLabels().value(QStringLiteral("a")), QStringLiteral("1"));
        }
        // Cut where the tree cuts, inside a pair, at a line end, past the end.
        for (const qsizetype characters : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(2000),
                                           std::max<qsizetype>(text.size() - 1, 0), text.size(),
                                           qsizetype(1) << 20}) {
            // The limits 0, 1 and 2 cut right at the start, text.size() - 1 cuts just before the
            // last character, and 1 << 20 lies beyond the longest text of the table.
            FreeTextsFixture reader(path, FreeTextsFixture::Reading::Bounded, characters);
            QVERIFY(reader.reloadFrom(reader.read()));
            const QString name = reader.getPatientName();
            QCOMPARE(name, SettingsTextScan::cutText(text, characters));
            // The expected value above comes from cutText() itself, so this checks on its own that
            // what is left without the "…" is a true beginning of the text.
            const QString prefix = name.endsWith(kEllipsis) ? name.chopped(1) : name;
            QCOMPARE(text.left(prefix.size()), prefix);
            // The comment is ten characters longer than the name, so a limit equal to the name's
            // length falls inside the comment.
            QCOMPARE(reader.getPatientComment(),
                     SettingsTextScan::cutText(text + QStringLiteral(" (comment)"), characters));
            QCOMPARE(reader.getCount(), QStringLiteral("20"));
        }
        // Brings in the Summary reading too, which the loops above leave out.
        QCOMPARE(FreeTextsFixture::disagreement(path, 5), QString());
    }

    // A subject or comment of megabytes is written to the file a piece at
    // a time, escaped and encoded there, never whole in memory a second
    // time: the file holds the very document the XML writer makes of the
    // whole text, wherever the pieces end (inside a pair, at a carriage
    // return, inside a base64 group), and reads back as written.
    void longTextIsWrittenAsTheWriterWritesItWhole_data()
    {
        QTest::addColumn<QString>("text");
        // Longer than the pieces, which are about a million characters.
        constexpr qsizetype kPiece = 1024 * 1024;
        const QString notes = mixedNotes();
        QString markup;
        while (markup.size() < 3 * kPiece)
            markup += notes + QStringLiteral("\"quoted\" <b> & 'a'\r\n\t");
        QTest::newRow("markup and line ends over pieces") << markup;
        const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The offsets lie on both sides of a piece's end, so at one of them the first half of the
        // pair is the last character of a piece and the second half opens the next.
        for (const qsizetype at : {kPiece - 2, kPiece - 1, kPiece, kPiece + 1}) {
            QTest::addRow("a pair from %lld", qlonglong(at)) << QString(at, u'a') + pair + QString(kPiece, u'z');
            // The form feed forces the base64 form. It takes index 0, and one "a" less follows, so
            // the pair still starts at index `at`.
            QTest::addRow("base64, a pair from %lld", qlonglong(at))
                << QStringLiteral("\f") + QString(at - 1, u'a') + pair + QString(kPiece, u'z');
            // U+D83D is the first half of a pair, and a "z" follows it instead of the second half.
            // At the end of a piece it must not be held back or joined to what comes next.
            QTest::addRow("base64, half a pair at %lld", qlonglong(at))
                << QStringLiteral("\f") + QString(at - 1, u'a') + QChar(0xD83D) + QString(kPiece, u'z');
            QTest::addRow("a carriage return at %lld", qlonglong(at))
                << QString(at, u'a') + QStringLiteral("\r") + QString(kPiece, u'z');
        }
        // The base64 form takes its text in smaller pieces.
        constexpr qsizetype kBase64Piece = 12 * 1024;
        // 12 * 1024 is a multiple of three, so a full piece of one-byte characters encodes to
        // whole base64 groups without padding. A pair across its end adds four bytes and upsets
        // that.
        for (const qsizetype at : {kBase64Piece - 1, kBase64Piece, kBase64Piece + 1})
            QTest::addRow("base64, a pair from %lld", qlonglong(at))
                << QStringLiteral("\f") + QString(at - 1, u'a') + pair + QString(kPiece, u'z');
        // U+0401 is two bytes in UTF-8 and the form feed is one, so the text has 2097153, 2097155
        // or 2097157 bytes. Divided by three these leave 0, 2 and 1, which covers base64 endings
        // with no, one and two padding signs.
        for (const int extra : {0, 1, 2})
            QTest::addRow("base64 of two-byte characters, %d over", extra)
                << QStringLiteral("\f") + QString(kPiece + extra, QChar(0x0401));
        QTest::newRow("empty") << QString();
    }
    void longTextIsWrittenAsTheWriterWritesItWhole()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.settings"));
        // The vertical tab sends the label through the base64 form in every row, so that a value
        // inside a map is tested in it as well.
        const QString label = text.right(1000) + QStringLiteral("\v");
        FreeTextsFixture writer(path);
        writer.setPatientName(QStringLiteral("Ёлкин"));
        writer.setPatientComment(text);
        writer.setCount(text.left(100));
        writer.setLabels(StringMap{{QStringLiteral("a"), label}});
        QVERIFY2(writer.save(), qPrintable(writer.errorString()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const QByteArray whole = writtenWhole({{QStringLiteral("PatientName"), QStringLiteral("Ёлкин")},
                                               {QStringLiteral("PatientComment"), text},
                                               {QStringLiteral("Count"), text.left(100)}},
                                              label);
        // Comparing the sizes first gives a readable failure with two numbers; the contents run to
        // megabytes and are only tested for equality.
        QCOMPARE(written.size(), whole.size());
        QVERIFY(written == whole);
        // Saving to a string must give the same document as saving to the file.
        QCOMPARE(writer.saveToString().toUtf8().size(), whole.size());
        QVERIFY(writer.saveToString().toUtf8() == whole);

        FreeTextsFixture reader(path, FreeTextsFixture::Reading::Apart);
        QVERIFY(reader.reloadFrom(reader.read()));
        QVERIFY(reader.getPatientComment() == text);
        QCOMPARE(reader.getLabels().value(QStringLiteral("a")), label);
    }

    void foreignFileReadsAsTheReaderReadsIt_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // The reader finds a fault inside a free text: the open record must
        // not take the file for sound.
        QTest::addColumn<bool>("damaged");
        const QByteArray before = "<?xml version=\"1.0\"?>\n<FreeTextsFixture>\n<PatientName>Subject</PatientName>\n";
        const QByteArray after = "\n<Count>20</Count>\n</FreeTextsFixture>\n";
        // Puts one element between a sound name before it and a sound count after it, so a reading
        // that loses its place in the comment also gets the count wrong.
        const auto comment = [&](const QByteArray &element) { return before + element + after; };
        QTest::newRow("base64 as written")
            << comment("<PatientComment encoding=\"base64\">YmVsbAcgYW5kIGxpbmUNCg==</PatientComment>") << false;
        // &#x59; is the letter Y, and the line feed does not count in base64, so this is the same
        // value as in the row before.
        QTest::newRow("base64 in other quotes and spaces")
            << comment("<PatientComment  encoding = 'base64' >YmVs\nbAcg&#x59;W5kIGxpbmUNCg==</PatientComment>")
            << false;
        QTest::newRow("base64 of bytes that are not UTF-8")
            << comment("<PatientComment encoding=\"base64\">4oCm4o</PatientComment>") << false;
        QTest::newRow("another encoding") << comment("<PatientComment encoding=\"plain\">YQ==</PatientComment>")
                                          << false;
        QTest::newRow("other attributes")
            << comment("<PatientComment lang=\"ru\" encoding=\"base64\">YQ==</PatientComment>") << false;
        // The > inside the quotes does not end the start tag; a search for the first > would take
        // part of the attribute for text.
        QTest::newRow("a > in a quoted attribute")
            << comment("<PatientComment note=\"a > b\">text</PatientComment>") << false;
        QTest::newRow("a leading zero-width space") << comment("<PatientComment>\xEF\xBB\xBFtext</PatientComment>")
                                                    << false;
        // The two bytes begin a three-byte character that never ends, and the end tag follows at
        // once. The XML reader reports no fault for this.
        QTest::newRow("an unfinished character at the end")
            << comment("<PatientComment>text\xE2\x80</PatientComment>") << false;
        QTest::newRow("bytes that are not UTF-8") << comment("<PatientComment>a\xFF\xED\xA0\x80z</PatientComment>")
                                                  << false;
        QTest::newRow("a section of character data")
            << comment("<PatientComment>a<![CDATA[ <b> & \r\n]]>c</PatientComment>") << false;
        QTest::newRow("a comment inside") << comment("<PatientComment>a<!-- x -->b</PatientComment>") << false;
        QTest::newRow("an instruction inside") << comment("<PatientComment>a<?pi x?>b</PatientComment>") << false;
        QTest::newRow("a child element")
            << comment("<PatientComment>a<b>skipped<![CDATA[too]]></b>c</PatientComment>") << false;
        // The first end tag closes the inner element, so a scan that stops there would lose the
        // "c" and misread the rest.
        QTest::newRow("a same-name element inside")
            << comment("<PatientComment>a<PatientComment>b</PatientComment>c</PatientComment>") << false;
        // The XML reader reports an error for this document, so the row counts as damaged, and the
        // leaner readings may refuse the file outright.
        QTest::newRow("a document type declaring an entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE FreeTextsFixture [\n<!ENTITY who \"Ёлкин\">\n"
                          "<!ATTLIST PatientComment encoding CDATA \"base64\">\n]>\n<FreeTextsFixture>\n"
                          "<PatientName>&who;</PatientName>\n<PatientComment>YQ==</PatientComment>\n"
                          "<Count>20</Count>\n</FreeTextsFixture>\n")
            << true;
        QTest::newRow("a prefixed name")
            << comment("<x:PatientComment xmlns:x=\"urn:x\">prefixed</x:PatientComment>") << false;
        QTest::newRow("comments around")
            << comment("<!-- <PatientComment>x</PatientComment> --><!-- a > b -->") << false;
        QTest::newRow("self-closing first")
            << comment("<PatientComment/><PatientComment>second</PatientComment>") << false;
        // Near misses of a valid reference: a space or sign in the number, a capital X, no digits,
        // a code point that XML does not allow, an undeclared name, a bare &. A lenient number
        // parser would accept some of them, but to the XML reader each is a fault.
        for (const char *reference : {"&# 65;", "&#65 ;", "&#+65;", "&#x 41;", "&#X41;", "&#x;", "&#;", "&#0;",
                                      "&#xD800;", "&#x110000;", "&#xFFFE;", "&nbsp;", "&LT;", "& b"})
            QTest::newRow(reference) << comment(QByteArray("<PatientComment>a ") + reference + " z</PatientComment>")
                                     << true;
        // The valid counterparts: leading zeros, the highest code point, a tab, a carriage return
        // and the five predefined names. As a reference, the carriage return is kept before the
        // line feed.
        QTest::newRow("accepted references")
            << comment("<PatientComment>&#0065;&#x04a;&#x10FFFF;&#9;&#13;\n&lt;&gt;&amp;&quot;&apos;</PatientComment>")
            << false;
        // The literal is split because a hexadecimal escape takes every hex digit after it, so
        // "\x0Cb" would be read as one escape.
        QTest::newRow("a control character") << comment("<PatientComment>a\x0C" "b</PatientComment>") << true;
        QTest::newRow("the end of a section in text") << comment("<PatientComment>a ]]> b</PatientComment>")
                                                      << true;
        QTest::newRow("a comment with two dashes")
            << comment("<PatientComment>a<!-- x -- y -->b</PatientComment>") << true;
        QTest::newRow("a declaration inside") << comment("<PatientComment>a<?xml version=\"1.0\"?>b</PatientComment>")
                                              << true;
        QTest::newRow("a wrong end tag") << comment("<PatientComment>a</PatientComments>") << true;
    }
    void foreignFileReadsAsTheReaderReadsIt()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("foreign.settings"));
        writeFile(path, xml);
        const VXSettings::FileContent whole = FreeTextsFixture(path).read();
        // Checks the table itself: what it calls damaged must be what the XML reader reports as a
        // fault.
        QCOMPARE(!whole.xml.error.isEmpty(), damaged);
        for (const qsizetype characters : {0, 1, 3, 2000})
            QCOMPARE(FreeTextsFixture::disagreement(path, characters), QString());
        // The open record reads as damaged what the reader calls damaged.
        const VXSettings::FileContent apart = FreeTextsFixture(path, FreeTextsFixture::Reading::Apart).read();
        // Either kind of error will do, since a reading may refuse a file outright or report a
        // fault in its XML.
        QCOMPARE(!apart.xml.error.isEmpty() || !apart.readError.isEmpty(), damaged);
    }

    // A free text the scan does not understand, in a file too long for the
    // XML reader to read whole, fails every lean reading, the open record's
    // too, rather than cost it the whole file held several times over; in
    // a shorter file the reader reads it.
    void longFileTheScanDoesNotUnderstand()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.settings"));
        // The markup around the notes adds about 150 bytes, so the first file stays below the
        // limit and the second lies above it.
        for (const qsizetype size : {AbstractMetaDescriptor::kWholeReadingBytes - 1024,
                                     AbstractMetaDescriptor::kWholeReadingBytes + 1024}) {
            QByteArray notes(size, 'n');
            // The prefixed element and the comment inside the note are well-formed XML, so the XML
            // reader takes the short file and joins the text on both sides of the comment.
            writeFile(path, "<FreeTextsFixture><x:Origin xmlns:x=\"urn:x\"/><PatientName>Ёлкин</PatientName>"
                            "<PatientComment>a note<!-- x -->"
                                + notes + "</PatientComment></FreeTextsFixture>");
            const bool tooLong = size > AbstractMetaDescriptor::kWholeReadingBytes;
            const VXSettings::FileContent bounded =
                FreeTextsFixture(path, FreeTextsFixture::Reading::Bounded, 10).read();
            QCOMPARE(!bounded.readError.isEmpty(), tooLong);
            FreeTextsFixture apart(path, FreeTextsFixture::Reading::Apart);
            // For the long file reloadFrom() reports the failure, and both texts stay empty, even
            // the name, whose own element is sound.
            QCOMPARE(apart.reloadFrom(apart.read()), !tooLong);
            QCOMPARE(apart.getPatientName(), tooLong ? QString() : QStringLiteral("Ёлкин"));
            QCOMPARE(apart.getPatientComment(), tooLong ? QString() : QStringLiteral("a note") + QString::fromLatin1(notes));
        }
    }
};

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(tst_FreeTexts)
#include "tst_FreeTexts.moc"
