#include <QtTest>

#include "TestSupport.h"
#include "XLSXHelper.h"
#include "XlsxDocument.h"

// Runs with a German system locale: decimal numbers of a workbook turned into
// CSV text carry the system decimal separator, other texts stay as written.
class XlsxCsvDecimalComma : public QObject
{
    Q_OBJECT
private slots:
    void decimalNumbersUseTheSystemSeparator()
    {
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        XlsxDocument doc;
        doc.addSheet("Sheet");
        doc.write(1, 1, 1.5);
        doc.write(1, 2, 2.25f);
        doc.write(2, 1, 1000000);
        doc.write(2, 2, "v1.2");
        const QString path = dir.filePath("comma.csv");
        QVERIFY(XLSXHelper::saveXLSXtoCSV(&doc, path, ";", "\n"));
        QCOMPARE(kavtest::fileContent(path),
                 QByteArray("\xEF\xBB\xBFSheet\n\n1,5;2,25;\n1000000;v1.2;\n\n\n"));
    }
};

QTEST_GUILESS_MAIN(XlsxCsvDecimalComma)
#include "XlsxCsvDecimalComma.moc"
