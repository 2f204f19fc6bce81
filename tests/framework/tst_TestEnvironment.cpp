#include <QtTest>

#include "TestSupport.h"

// Every test runs with a throw-away HOME: guards the harness itself, since a
// test that wrote into the real Documents folder would damage a user's records.
class tst_TestEnvironment : public QObject
{
    Q_OBJECT
private slots:
    void homeIsTemporary()
    {
        QVERIFY2(QDir::homePath().contains(QLatin1String("kavtest.")), qPrintable(QDir::homePath()));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                    .startsWith(QDir::homePath()));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    }
    void sharedDataIsReachable()
    {
        QVERIFY(QFile::exists(kavtest::sharedDataPath(QStringLiteral("ecg/mitdb-100.i16"))));
    }
};

QTEST_MAIN(tst_TestEnvironment)
#include "tst_TestEnvironment.moc"
