/*
 * Checks both directions of CsvText: quoting fields into lines, and splitting text back into
 * records. Single fields are compared with their written form. Whole records are then written and
 * read back twice, by CsvText itself and by an independent reader working on a file. A last table
 * feeds hand-made text to the splitter, including irregular quoting, and also checks whether the
 * first field of each record counts as quoted.
 */
#include <QtTest>

#include "CsvReadBack.h"
#include "CsvText.h"
#include "TestSupport.h"

#include <QTemporaryDir>

namespace {

// Drops the quoted flags so that records can be compared with plain string lists; records() checks
// the flags separately.
QList<QStringList> textsOf(const QList<CsvText::ReadRecord> &records)
{
    QList<QStringList> texts;
    for (const CsvText::ReadRecord &record : records) {
        QStringList fields;
        for (const CsvText::ReadField &field : record)
            fields << field.text;
        texts << fields;
    }
    return texts;
}

} // namespace

// The quoting rule of the program's CSV files, checked against what a
// spreadsheet's reader (Python's csv module) makes of the lines it writes.
class tst_CsvText : public QObject
{
    Q_OBJECT
private slots:
    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Ann" << "Ann";
        QTest::newRow("empty") << "" << "";
        // A comma needs no quotes, since the separator here is a semicolon.
        QTest::newRow("decimal comma") << "0,52" << "0,52";
        QTest::newRow("blanks around") << "  rest " << "  rest ";
        QTest::newRow("separator") << "Rat;5" << "\"Rat;5\"";
        // Quotes inside the text are doubled, and the whole field is then wrapped in a pair.
        QTest::newRow("quotes") << "the \"long\" one" << "\"the \"\"long\"\" one\"";
        QTest::newRow("line feed") << "rest\nwalk" << "\"rest\nwalk\"";
        QTest::newRow("carriage return") << "rest\r\nwalk" << "\"rest\r\nwalk\"";
        // One quote becomes four: the doubled quote within the enclosing pair.
        QTest::newRow("only a quote") << "\"" << "\"\"\"\"";
    }
    void field()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(CsvText::field(text, u";"), written);
    }

    // Records of every kind of field, written as lines and read back by the
    // independent reader and by CsvText's own: the same records.
    void linesReadBackAsWritten()
    {
        const QList<QStringList> records{
            {"Subject", "Comment", "HR"},
            {"Rat;5", "first line\nsecond line", "75.00"},
            {"\"Bo\"", "a \"quoted\" word; then\r\nmore", "-"},
            {"", ";", "\n"},
            {"Ann", "rest", "80.00"},
        };
        // The line end is added here for each record, since CsvText::line does not supply it.
        QString text;
        for (const QStringList &record : records)
            text += CsvText::line(record, u";") + QStringLiteral("\r\n");
        QCOMPARE(textsOf(CsvText::records(text, u";")), records);

        QTemporaryDir dir;
        const QString path = dir.filePath("lines.csv");
        // The file starts with the UTF-8 byte order mark, which must not come back as part of the
        // first field "Subject".
        QVERIFY(kavtest::writeFileContent(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8()));
        QList<QStringList> read;
        QString error;
        QVERIFY2(csvtest::readBack(path, &read, &error), qPrintable(error));
        QCOMPARE(read, records);
    }

    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("records");
        // One flag for each expected record, telling whether its first field was quoted.
        QTest::addColumn<QList<bool>>("firstQuoted");
        // Empty text holds no record at all, whereas a blank line between others is a record with
        // one empty field.
        QTest::newRow("empty") << "" << QList<QStringList>{} << QList<bool>{};
        // A separator at the end of a line opens one more, empty field, but the final line feed
        // does not start another record.
        QTest::newRow("final separator and line feed")
            << "a;b;\n1;2;\n" << QList<QStringList>{{"a", "b", ""}, {"1", "2", ""}} << QList<bool>{false, false};
        QTest::newRow("no final line feed") << "a;b" << QList<QStringList>{{"a", "b"}} << QList<bool>{false};
        QTest::newRow("separator at the very end") << "a;" << QList<QStringList>{{"a", ""}} << QList<bool>{false};
        QTest::newRow("blank line") << "a\n\nb\n" << QList<QStringList>{{"a"}, {""}, {"b"}}
                                    << QList<bool>{false, false, false};
        // The line end inside the quotes belongs to the field; the one after z ends the record.
        QTest::newRow("quoted with line end and separator")
            << "\"x;\r\ny\";z\r\n" << QList<QStringList>{{"x;\r\ny", "z"}} << QList<bool>{true};
        // A quote opens a quoted field only at the field's start; later on it is ordinary text.
        QTest::newRow("quote inside an unquoted field")
            << "5\" tall;x\n" << QList<QStringList>{{"5\" tall", "x"}} << QList<bool>{false};
        // Text after the closing quote is joined to the field, which still counts as quoted.
        QTest::newRow("text after the closing quote") << "\"a\"b;c" << QList<QStringList>{{"ab", "c"}}
                                                      << QList<bool>{true};
        // Without a closing quote the field runs to the end of the text, taking in separator and
        // line feed.
        QTest::newRow("unclosed quote") << "\"a;b\nc" << QList<QStringList>{{"a;b\nc"}} << QList<bool>{true};
        QTest::newRow("empty quoted field") << "\"\";x" << QList<QStringList>{{"", "x"}} << QList<bool>{true};
    }
    void records()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, records);
        QFETCH(QList<bool>, firstQuoted);
        const QList<CsvText::ReadRecord> read = CsvText::records(text, u";");
        // Must come before the loop: it ensures there are as many records as expected and that
        // each has a first field to look at.
        QCOMPARE(textsOf(read), records);
        for (qsizetype i = 0; i < read.size(); ++i)
            QCOMPARE(read.at(i).first().quoted, firstQuoted.at(i));
    }
};

QTEST_GUILESS_MAIN(tst_CsvText)
#include "tst_CsvText.moc"
