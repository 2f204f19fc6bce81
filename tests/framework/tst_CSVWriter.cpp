/*
 * Checks the text CSVWriter puts into a file by writing through its overloads and comparing the
 * file's content. The constructor's flag chooses between starting the file afresh and appending to
 * it. Writers live in inner blocks so that they are closed before the file is compared.
 */
#include <QtTest>

#include "CSVWriter.h"
#include "TestSupport.h"

class tst_CSVWriter : public QObject
{
    Q_OBJECT
private:
    // Shared by the tests, so each uses its own file names. The folder and its content go when the
    // test object is destroyed.
    QTemporaryDir dir;

private slots:
    // Runs before the other slots; if it fails, Qt Test skips them.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void lines()
    {
        // Nothing here creates "sub", so the writer has to make the missing folder.
        const QString file = dir.filePath("sub/lines.csv");
        {
            CSVWriter writer(file, true);
            writer.write(QList<float>{1.0f, 2.5f, -0.25f}, 2);
            // With false the line stays open, so the next value joins it as "7;0.5;".
            writer.write(7, false);
            writer.write(0.5f, 1, true);
            // An empty list still ends the line, leaving a blank one.
            writer.write(QList<float>{}, 3);
            writer.write(std::vector<float>{0.125f}, 0);
            writer.write(QList<int>{1, -2, 3});
            writer.write(std::vector<int>{});
            // The first argument is the number of values that follow. In the next call it is 1, so
            // 8 is written and 9 is ignored.
            writer.writeInts(3, 4, -5, 6);
            writer.writeInts(1, 8, 9);
            // Text gets neither separator nor line end, so the 12 written next follows directly as
            // "ünï12;".
            writer.write(QStringLiteral("ünï"));
            writer.write(12, true);
            writer.writeLineEnd();
            // Reaches the file before the writer closes.
            QVERIFY(kavtest::fileContent(file).endsWith("12;\n\n"));
        }
        QCOMPARE(QString::fromUtf8(kavtest::fileContent(file)),
                 QStringLiteral("1.00;2.50;-0.25;\n"
                                "7;0.5;\n"
                                "\n"
                                "0;\n"
                                "1;-2;3;\n"
                                "\n"
                                "4;-5;6;\n"
                                "8;\n"
                                "ünï12;\n"
                                "\n"));
    }

    void appendsAcrossWriters()
    {
        const QString file = dir.filePath("append.csv");
        {
            CSVWriter first(file, true);
            first.write(1, true);
        }
        {
            CSVWriter second(file, false);
            second.write(2, true);
        }
        QCOMPARE(kavtest::fileContent(file), QByteArray("1;\n2;\n"));
        {
            // Passing true again discards both earlier lines.
            CSVWriter fresh(file, true);
            fresh.write(3, true);
        }
        QCOMPARE(kavtest::fileContent(file), QByteArray("3;\n"));
    }

    void unopenableFileWritesNothing()
    {
        // A regular file stands where the path needs a folder, so the output file cannot be
        // created.
        const QString blocker = dir.filePath("blocker");
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        CSVWriter writer(blocker + "/below/out.csv", true);
        // Writing without an open file must do nothing, and leave the blocking file as it was.
        writer.write(QList<int>{1, 2});
        writer.write(QStringLiteral("text"));
        writer.writeLineEnd();
        QCOMPARE(kavtest::fileContent(blocker), QByteArray("x"));
        QVERIFY(!QFile::exists(blocker + "/below/out.csv"));
    }
};

QTEST_GUILESS_MAIN(tst_CSVWriter)
#include "tst_CSVWriter.moc"
