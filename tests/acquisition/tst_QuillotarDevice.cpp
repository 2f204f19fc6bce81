#include <QtTest>

#include "LanguageContext.h"
#include "QuillotarDevice.h"

#include <QMetaEnum>

// The belt's enumerations are stored in settings files by key and sent to
// the devices by value, so both must stay as they are.
class tst_QuillotarDevice : public QObject
{
    Q_OBJECT

private slots:
    void enumerations_data()
    {
        QTest::addColumn<QMetaEnum>("enumeration");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("values");

        QTest::newRow("belt rate") << QMetaEnum::fromType<QuillotarDevice::TW2_Frequency>()
                                   << QStringList{"TW2_Frequency_125Hz", "TW2_Frequency_250Hz",
                                                  "TW2_Frequency_500Hz", "TW2_Frequency_1000Hz"}
                                   << QList<int>{125, 250, 500, 1000};
        QTest::newRow("EMG rate") << QMetaEnum::fromType<QuillotarDevice::EmgVira_Frequency>()
                                  << QStringList{"EmgVira_Frequency_1000Hz", "EmgVira_Frequency_2000Hz"}
                                  << QList<int>{1000, 2000};
        QTest::newRow("ECG rate") << QMetaEnum::fromType<QuillotarDevice::EcgVira_Frequency>()
                                  << QStringList{"EcgVira_Frequency_500Hz", "EcgVira_Frequency_1000Hz",
                                                 "EcgVira_Frequency_2000Hz"}
                                  << QList<int>{500, 1000, 2000};
        QTest::newRow("accelerometer") << QMetaEnum::fromType<QuillotarDevice::ExG_Accelerometer>()
                                       << QStringList{"ExG_Accelerometer_pm2", "ExG_Accelerometer_pm4",
                                                      "ExG_Accelerometer_pm8", "ExG_Accelerometer_pm16"}
                                       << QList<int>{0, 1, 2, 3};
        QTest::newRow("gyroscope") << QMetaEnum::fromType<QuillotarDevice::ExG_Gyro>()
                                   << QStringList{"ExG_Gyro_pm125", "ExG_Gyro_pm250", "ExG_Gyro_pm500",
                                                  "ExG_Gyro_pm1000", "ExG_Gyro_pm2000"}
                                   << QList<int>{0, 1, 2, 3, 4};
    }

    void enumerations()
    {
        QFETCH(QMetaEnum, enumeration);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, values);
        QCOMPARE(enumeration.keyCount(), keys.size());
        for (int i = 0; i < enumeration.keyCount(); ++i) {
            QCOMPARE(QString::fromLatin1(enumeration.key(i)), keys.at(i));
            QCOMPARE(enumeration.value(i), values.at(i));
        }
    }

    void classWideSettingsStartAtTheDeviceDefaults()
    {
        QCOMPARE(QuillotarDevice::DefaultTW2Frequency, QuillotarDevice::TW2_Frequency_250Hz);
        QCOMPARE(QuillotarDevice::DefaultEmgViraFrequency, QuillotarDevice::EmgVira_Frequency_1000Hz);
        QCOMPARE(QuillotarDevice::DefaultEcgViraFrequency, QuillotarDevice::EcgVira_Frequency_1000Hz);
        QCOMPARE(QuillotarDevice::EmgVira_AccelerometerRange, QuillotarDevice::ExG_Accelerometer_pm2);
        QCOMPARE(QuillotarDevice::EcgVira_AccelerometerRange, QuillotarDevice::ExG_Accelerometer_pm2);
        QCOMPARE(QuillotarDevice::EmgVira_GyroRange, QuillotarDevice::ExG_Gyro_pm1000);
        QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG), 100);
        QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG_min), 10);
        QCOMPARE(int(QuillotarDevice::EmgVira_AveragingWindowEMG_max), 100);
    }

    void rateTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        QTest::newRow("belt") << "TW2_Frequency" << "TW2_Frequency_125Hz" << "125 Hz" << "125 Гц";
        QTest::newRow("EMG") << "EmgVira_Frequency" << "EmgVira_Frequency_2000Hz" << "2000 Hz" << "2000 Гц";
        QTest::newRow("ECG") << "EcgVira_Frequency" << "EcgVira_Frequency_500Hz" << "500 Hz" << "500 Гц";
    }

    void rateTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, key);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        QCOMPARE(LanguageContext::translate(context, key, "en_US"), english);
        QCOMPARE(LanguageContext::translate(context, key, "ru_RU"), russian);
    }
};

QTEST_GUILESS_MAIN(tst_QuillotarDevice)
#include "tst_QuillotarDevice.moc"
