#include <QtTest>

#include "TextHelper.h"

// Run with a German locale (see CMakeLists.txt): the separator is read once
// per process, so this needs a process of its own.
class TextHelperDecimalComma : public QObject
{
    Q_OBJECT
private slots:
    void numbersUseTheSystemSeparator_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fixed") << 3.14159 << 2 << false << "3,14";
        QTest::newRow("trimmed") << 2.5 << 3 << true << "2,5";
        QTest::newRow("trimmed to integer") << 2.0 << 3 << true << "2";
        QTest::newRow("exponent form") << 1234567.0 << -1 << false << "1,23457e+06";
    }
    void numbersUseTheSystemSeparator()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(bool, trim);
        QFETCH(QString, expected);
        QCOMPARE(TextHelper::numDecimalSeparator(), QStringLiteral(","));
        QCOMPARE(TextHelper::numToStr(value, precision, trim), expected);
    }
};

QTEST_APPLESS_MAIN(TextHelperDecimalComma)
#include "TextHelperDecimalComma.moc"
