/*
 * Checks the plain record types and the helper functions that VorbexCommon.h declares. Qt Test
 * runs the private slots one after another, and each slot builds its own values, so they share no
 * state and need no order. The record slots cover defaults, a round trip through QVariant, JSON
 * export, text form and colour parsing. The others cover the rhythm table, time formatting and
 * folder creation, the last on a real temporary folder.
 */
#include <QtTest>

#include "VorbexCommon.h"

class tst_VorbexCommon : public QObject
{
    Q_OBJECT
private slots:
    void recordDefaults();
    void recordsTravelInVariants();
    void deviceInfoJson();
    void consoleEntryText_data();
    void consoleEntryText();
    void rhythmRefColour();
    void standardRhythms();
    void fileStamps();
    void createDirIfNotExists();
};

void tst_VorbexCommon::recordDefaults()
{
    const DeviceInfo device;
    QCOMPARE(device.preferredChannelCount, 8);
    QCOMPARE(device.battery, -1);
    QCOMPARE(device.maxChannels, 0);
    QCOMPARE(device.channelCount, 0);

    const PatientInfo patient;
    QCOMPARE(patient.gender, -1);
    // A failed QCOMPARE leaves the slot at once and reports the expression "field", so the message
    // does not tell which member was non-zero.
    for (int field : {patient.startYear, patient.startMonth, patient.startDay, patient.startHour,
                      patient.startMinute, patient.startSecond, patient.startMillisecond,
                      patient.birthYear, patient.birthMonth, patient.birthDay})
        QCOMPARE(field, 0);

    const VorbexDataResult result;
    QVERIFY(!result.hasSpectrum && !result.hasRhythms && !result.hasMeditation && !result.hasConcentration);
    for (const RhythmNormSample &s : {result.meditation, result.concentration}) {
        QCOMPARE(s.value, -1.0f);
        QCOMPARE(s.low, -1.0f);
        QCOMPARE(s.top, -1.0f);
        QCOMPARE(s.normalized, -1.0f);
        QCOMPARE(s.flag, false);
        QCOMPARE(s.time, qint64(0));
    }
}

void tst_VorbexCommon::recordsTravelInVariants()
{
    // Queued signals carry these records, so they must survive a variant.
    DeviceInfo device;
    // value<T>() gives a default-constructed record when the variant holds no such type. The
    // fields compared are therefore set to non-default values first, or a lost record would still
    // match.
    device.name = QStringLiteral("Dravisone-8 (S1)");
    device.channelModes.insert(8, 250.0f);
    const DeviceInfo back = QVariant::fromValue(device).value<DeviceInfo>();
    QCOMPARE(back.name, device.name);
    QCOMPARE(back.channelModes, device.channelModes);

    VorbexDataResult result;
    result.data = {{1.0f, 2.0f}};
    result.hasMeditation = true;
    // 42 differs from the default of -1 that recordDefaults expects, so a copy that lost the
    // nested sample is noticed.
    result.meditation.normalized = 42;
    const VorbexDataResult copy = QVariant::fromValue(result).value<VorbexDataResult>();
    QCOMPARE(copy.data, result.data);
    QCOMPARE(copy.meditation.normalized, 42.0f);

    PatientInfo patient;
    patient.patientName = QStringLiteral("X");
    QCOMPARE(QVariant::fromValue(patient).value<PatientInfo>().patientName, QStringLiteral("X"));
}

void tst_VorbexCommon::deviceInfoJson()
{
    QJsonObject empty = DeviceInfo().toJson();
    QCOMPARE(empty.value(QStringLiteral("channelModes")).toArray().size(), 0);
    // toInt() gives 0 for a missing key, so 8 and -1 also show that both keys are written for a
    // default record.
    QCOMPARE(empty.value(QStringLiteral("preferredChannelCount")).toInt(), 8);
    QCOMPARE(empty.value(QStringLiteral("battery")).toInt(), -1);

    DeviceInfo device;
    device.name = QStringLiteral("Dravisone");
    device.serialNumber = QStringLiteral("S42");
    device.model = QStringLiteral("headband");
    device.maxChannels = 8;
    device.battery = 77;
    // reserved1 and channelNames are filled in but absent from the key set expected below, so
    // exporting either one fails the test.
    device.reserved1 = QStringLiteral("r1");
    device.channelNames = {"Fp1"};
    // Inserted as 8 then 1, while the array is expected in ascending channel count: 1 at 1000 Hz
    // first, then 8 at 125 Hz.
    device.channelModes.insert(8, 125.0f);
    device.channelModes.insert(1, 1000.0f);
    const QJsonObject json = device.toJson();

    const QStringList keys = json.keys();
    // Comparing whole sets catches extra keys as well as missing ones, and ignores their order.
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
             (QSet<QString>{"name", "serialNumber", "model", "preferredChannelCount", "maxChannels",
                            "battery", "channelModes"}));
    QCOMPARE(json.value(QStringLiteral("name")).toString(), QStringLiteral("Dravisone"));
    QCOMPARE(json.value(QStringLiteral("serialNumber")).toString(), QStringLiteral("S42"));
    QCOMPARE(json.value(QStringLiteral("model")).toString(), QStringLiteral("headband"));
    QCOMPARE(json.value(QStringLiteral("maxChannels")).toInt(), 8);
    QCOMPARE(json.value(QStringLiteral("battery")).toInt(), 77);

    const QJsonArray modes = json.value(QStringLiteral("channelModes")).toArray();
    QCOMPARE(modes.size(), 2);
    QCOMPARE(modes.at(0).toObject().value(QStringLiteral("channels")).toInt(), 1);
    QCOMPARE(modes.at(0).toObject().value(QStringLiteral("frequency")).toDouble(), 1000.0);
    QCOMPARE(modes.at(1).toObject().value(QStringLiteral("channels")).toInt(), 8);
    QCOMPARE(modes.at(1).toObject().value(QStringLiteral("frequency")).toDouble(), 125.0);
}

void tst_VorbexCommon::consoleEntryText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with type") << "DEVICE DISCOVERY FINISHED" << "09:15:02.120" << "BLE_DEVICE"
                               << "09:15:02.120 BLE_DEVICE DEVICE DISCOVERY FINISHED";
    // An empty type takes its separator with it: one space, not two, stands between time and
    // message.
    QTest::newRow("without type") << "hello" << "10:00:00.000" << "" << "10:00:00.000 hello";
}

void tst_VorbexCommon::consoleEntryText()
{
    // QFETCH looks a column up by the variable's name, so names and types here must match those in
    // the _data slot.
    QFETCH(QString, message);
    QFETCH(QString, time);
    QFETCH(QString, type);
    QFETCH(QString, expected);
    const ConsoleEntry entry(message, time, type);
    QCOMPARE(entry.message, message);
    QCOMPARE(entry.time, time);
    QCOMPARE(entry.type, type);
    QCOMPARE(entry.toString(), expected);
}

void tst_VorbexCommon::rhythmRefColour()
{
    // In the three-digit form each digit is doubled: 7, C, 2 become 77, CC, 22.
    const RhythmRef good(QStringLiteral("alpha"), QStringLiteral("α"), 8, 14, QStringLiteral("#7C2"));
    QCOMPARE(good.color, QColor(0x77, 0xCC, 0x22));

    // Acts only on messages that come after it, so it must precede the bad colour name. From here
    // on a warning fails the slot: an unknown name has to give an invalid colour quietly.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    const RhythmRef bad(QStringLiteral("x"), QString(), 1, 2, QStringLiteral("no such colour"));
    QCOMPARE(bad.colorName, QStringLiteral("no such colour"));
    QVERIFY(!bad.color.isValid());
    QVERIFY(!RhythmRef().color.isValid());
}

void tst_VorbexCommon::standardRhythms()
{
    const QList<RhythmRef> rhythms = VorbexCommon::StandardRhythms();
    QCOMPARE(rhythms, VorbexCommon::StandardRhythms());
    // Stops the slot before the loop could index past the end of a shorter list.
    QCOMPARE(rhythms.size(), 5);

    struct Expected { const char *name; const char16_t *symbol; float from, to; QColor color; };
    // The order is checked too, and it is not by frequency: delta, the lowest band, comes fourth.
    // Neighbouring bands share a limit, as with theta 4 to 8 and alpha 8 to 14.
    const Expected expected[] = {
        {"alpha", u"α", 8, 14, QColor(0x77, 0xCC, 0x22)},
        {"beta", u"β", 14, 35, QColor(0xCC, 0x22, 0x11)},
        {"gamma", u"γ", 35, 50, QColor(0xEE, 0xBB, 0x00)},
        {"delta", u"δ", 0.5f, 4, QColor(0x66, 0x55, 0x77)},
        {"theta", u"θ", 4, 8, QColor(0x22, 0x88, 0xDD)},
    };
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(rhythms.at(i).name, QLatin1String(expected[i].name));
        QCOMPARE(rhythms.at(i).symbol, QString::fromUtf16(expected[i].symbol));
        QCOMPARE(rhythms.at(i).from, expected[i].from);
        QCOMPARE(rhythms.at(i).to, expected[i].to);
        QCOMPARE(rhythms.at(i).color, expected[i].color);
    }
}

void tst_VorbexCommon::fileStamps()
{
    const QDateTime stamp(QDate(2024, 3, 5), QTime(7, 8, 9, 123));
    QCOMPARE(VorbexCommon::dateTimeFileString(stamp, true), QStringLiteral("2024.03.05-07.08.09.123"));
    // The current time cannot be predicted, so only the length is compared: 10 characters of date,
    // a dash and 8 of time make 19.
    QCOMPARE(VorbexCommon::dateTimeFileString(QDateTime(), false).size(), 19); // now, no fraction
    // 75.5 seconds are 1 minute and 15.5 seconds, with the fraction written as three digits.
    QCOMPARE(VorbexCommon::timeToText(75.5, true), QStringLiteral("01:15.500"));
}

void tst_VorbexCommon::createDirIfNotExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QString existing = dir.filePath(QStringLiteral("existing"));
    QVERIFY(QDir().mkdir(existing));
    // The marker shows that an existing folder keeps its contents. Further down it also serves as
    // the plain file that blocks a subfolder.
    QFile marker(existing + QStringLiteral("/keep.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QVERIFY(VorbexCommon::CreateDirIfNotExists(existing));
    QVERIFY(QFile::exists(existing + QStringLiteral("/keep.txt")));

    const QString nested = dir.filePath(QStringLiteral("a/b/c"));
    QVERIFY(VorbexCommon::CreateDirIfNotExists(nested));
    QVERIFY(QFileInfo(nested).isDir());

    // Below a plain file no folder can be made.
    QVERIFY(!VorbexCommon::CreateDirIfNotExists(existing + QStringLiteral("/keep.txt/sub")));

    // A relative path is taken from the working directory.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The result is kept and checked only after the working directory is restored. A failing
    // QVERIFY returns at once and would leave the process inside a folder that QTemporaryDir is
    // about to delete.
    const bool madeRelative = VorbexCommon::CreateDirIfNotExists(QStringLiteral("rel/x"));
    QDir::setCurrent(previous);
    QVERIFY(madeRelative);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("rel/x"))).isDir());
    // Catches a relative path applied twice, once from the working directory and again inside the
    // folder just made.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("rel/x/rel/x"))));
}

// Runs on QCoreApplication, so no display is needed; QColor is a plain value type and works
// without a GUI application.
QTEST_GUILESS_MAIN(tst_VorbexCommon)
#include "tst_VorbexCommon.moc"
