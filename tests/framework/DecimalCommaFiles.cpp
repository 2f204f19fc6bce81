/*
 * Writes numbers through the CSV writer and the table, loads a table back and evaluates
 * expressions, all in a process whose system locale has to use a decimal comma. initTestCase
 * checks that locale and the temporary directory first; if it fails, Qt Test skips the other
 * slots. The two file tests share the directory but use different file names.
 */
#include <QtTest>

#include "BooleanEvaluate.h"
#include "CSVWriter.h"
#include "Evaluate.h"
#include "NumericTableCSV.h"
#include "TestSupport.h"

// Runs with a German system locale (decimal comma): what is written for
// machines must not change with it, what is written for people may.
class DecimalCommaFiles : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    }

    void csvWriterKeepsDecimalPoint()
    {
        const QString file = dir.filePath("numbers.csv");
        {
            // The inner block ends the writer's life before the file is read back.
            CSVWriter writer(file, true);
            writer.write(QList<float>{1.0f, 2.5f, -0.25f}, 2);
            writer.write(0.5f, 1, true);
        }
        QCOMPARE(kavtest::fileContent(file), QByteArray("1.00;2.50;-0.25;\n0.5;\n"));
    }

    void tableTextUsesSystemSeparatorAndLoadsBack()
    {
        NumericTableCSV table;
        table.setHeaders({"time", "alpha", "beta"});
        table.setCellFormat(0, NumericTableCSV::CellNumberFormat_Int64);
        table.setCellFormat(1, NumericTableCSV::CellNumberFormat_Double_2precision);
        table.setValue(0, 0, 1000);
        table.setValue(0, 1, 0.516);
        table.setValue(0, 2, 1.5);
        const QString file = dir.filePath("table.csv");
        QVERIFY(table.save(file, true));
        // Column 0 is written without digit grouping, 0.516 is rounded to 0,52, and beta, which
        // has no format set, comes out as 1,5.
        QCOMPARE(kavtest::fileContent(file), QByteArray("time;alpha;beta;\n1000;0,52;1,5;\n"));

        NumericTableCSV loaded;
        QVERIFY(loaded.load(file));
        QCOMPARE(loaded.valueAt("alpha", 0), QVariant(QStringLiteral("0.52")));
        QCOMPARE(loaded.doubleValueAt("beta", 0), 1.5);
    }

    void evaluatorsReadPoints()
    {
        Evaluate evaluate;
        bool ok = false;
        QCOMPARE(evaluate.makeCalculate(QStringLiteral("0.5*3"), ok), 1.5);
        QVERIFY(ok);
        QVERIFY(testEvaluate());

        BooleanEvaluate condition;
        QVERIFY(condition.makeCalculate(QStringLiteral("(5+5)>7.9"), ok));
        QVERIFY(ok);
        // 0.25*2 is 0.5, so the comparison is false; reading 0.25 as 0 would make it true.
        QVERIFY(!condition.makeCalculate(QStringLiteral("0.25*2==0"), ok));
        QVERIFY(ok);
    }
};

QTEST_GUILESS_MAIN(DecimalCommaFiles)
#include "DecimalCommaFiles.moc"
