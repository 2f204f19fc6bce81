/*
 * Checks the semicolon-separated text that ZVDWriter streams to a file and the rows it keeps in
 * memory. start() fixes the columns, setValue() fills a cell by row number and column name, adding
 * rows as needed, and writeLastLine() puts the newest row in the file until stopWriting(). The
 * columns run: timestamp, six bands for each channel, seven general ones, the extra ones, then a
 * quality column per channel if asked for. Header and rows both end in a semicolon.
 */
#include <QtTest>

#include "TestSupport.h"
#include "ZVDWriter.h"

namespace {

// For "T3" this gives "alpha_T3;beta_T3;" and so on to "spectrum_power_T3;", with a semicolon
// after the last name too.
QString channelHeaders(const QString &channel)
{
    QString text;
    for (const char *band : {"alpha", "beta", "gamma", "delta", "theta", "spectrum_power"})
        text += QStringLiteral("%1_%2;").arg(QLatin1String(band), channel);
    return text;
}

const QString globalHeaders = QStringLiteral(
    "meditation;meditation_thr_min;meditation_thr_max;concentration;"
    "concentration_thr_min;concentration_thr_max;spectrum_power;");

} // namespace

class tst_ZVDWriter : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The expected numbers have a decimal point; a failure here ends the run before any text
        // is compared.
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral("."));
    }

    void streamFileText()
    {
        const QString path = dir.filePath("rec/2024.03.05-10.15.00.zvd");
        ZVDWriter writer;
        // The folder "rec" does not exist yet, so start() has to make it.
        writer.start(path, {"T3", "T4"}, {"custom"}, true);
        QCOMPARE(writer.path(), path);
        QCOMPARE(writer.count(), 0);

        // The count is also the number of the next row, and setting a value there adds that row.
        int row = writer.count();
        writer.setValue(row, "timestamp", qint64(1700000000123));
        writer.setValue(row, "alpha_T3", 1.234);
        writer.setValue(row, "spectrum_power", 0.5);
        writer.setValue(row, "custom", 5);
        writer.setValue(row, "Q_T4", 87);
        // A name that is no column is ignored and leaves no trace in the file.
        writer.setValue(row, "no such column", 3);
        QVERIFY(writer.writeLastLine());
        row = writer.count();
        QCOMPARE(row, 1);
        writer.setValue(row, "timestamp", qint64(1700000000373));
        // The double nearest to -2.005 lies slightly closer to zero, so two decimals give "-2.00".
        writer.setValue(row, "theta_T4", -2.005);
        writer.setValue(row, "concentration_thr_max", 99);
        QVERIFY(writer.writeLastLine());
        // A row already written is not written again.
        writer.setValue(0, "beta_T3", 7);
        QVERIFY(writer.stopWriting());
        QVERIFY(!writer.writeLastLine());

        // Cells never set are written as zero: "0.00" for the measures, "0" for quality, which has
        // no decimals.
        const QString zeros6 = QStringLiteral("0.00;").repeated(6);
        const QString expected =
            "timestamp;" + channelHeaders("T3") + channelHeaders("T4") + globalHeaders
            + "custom;Q_T3;Q_T4;\n"
            + "1700000000123;1.23;" + QStringLiteral("0.00;").repeated(5) + zeros6
            + "0.00;0.00;0.00;0.00;0.00;0.00;0.50;5.00;0;87;\n"
            + "1700000000373;" + zeros6 + "0.00;0.00;0.00;0.00;-2.00;0.00;"
            + "0.00;0.00;0.00;0.00;0.00;99.00;0.00;0.00;0;0;\n";
        QCOMPARE(QString::fromUtf8(kavtest::fileContent(path)), expected);
    }

    void columnsOfOneChannel_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("withQuality");
        QTest::addColumn<QString>("tail");
        QTest::newRow("quality") << QStringList{} << true << "Q_Fp1;";
        QTest::newRow("no quality") << QStringList{} << false << "";
        QTest::newRow("extra columns in order") << QStringList{"b", "a"} << true << "b;a;Q_Fp1;";
    }

    void columnsOfOneChannel()
    {
        QFETCH(QStringList, extra);
        QFETCH(bool, withQuality);
        QFETCH(QString, tail);
        const QString path = dir.filePath("one.zvd");
        ZVDWriter writer;
        writer.start(path, {"Fp1"}, extra, withQuality);
        writer.setValue(0, "timestamp", 1);
        writer.setValue(0, "Q_Fp1", 300); // quality is a whole number
        QVERIFY(writer.writeLastLine());
        QVERIFY(writer.stopWriting());
        const QStringList lines = QString::fromUtf8(kavtest::fileContent(path)).split('\n');
        QCOMPARE(lines.value(0), "timestamp;" + channelHeaders("Fp1") + globalHeaders + tail);
        const QStringList cells = lines.value(1).split(';');
        // The last 1 is the empty piece after the closing semicolon. With quality and no extra
        // columns that makes 1 + 6 + 7 + 0 + 1 + 1 = 16 cells, the quality one at index 14.
        QCOMPARE(cells.size(), 1 + 6 + 7 + extra.size() + (withQuality ? 1 : 0) + 1);
        QCOMPARE(cells.first(), QStringLiteral("1"));
        if (withQuality)
            QCOMPARE(cells.at(cells.size() - 2), QStringLiteral("300"));
    }

    void withoutFileTheRowsStayInMemory()
    {
        ZVDWriter writer;
        writer.start(QString(), {"C1"}, {}, false);
        // Setting row 2 of an empty table makes rows 0 and 1 as well.
        writer.setValue(2, "alpha_C1", 1.0);
        QCOMPARE(writer.count(), 3);
        QVERIFY(!writer.writeLastLine());
        QVERIFY(!writer.stopWriting());

        // A plain file standing where a folder is needed makes the open fail whatever the user's
        // rights; the value set is still kept in memory.
        const QString blocker = dir.filePath("plain-file");
        QVERIFY(kavtest::writeFileContent(blocker, "x"));
        ZVDWriter unopenable;
        unopenable.start(blocker + "/inside.zvd", {"C1"}, {}, true);
        unopenable.setValue(0, "timestamp", 1);
        QCOMPARE(unopenable.count(), 1);
        QVERIFY(!unopenable.writeLastLine());
    }

    void nothingHappensBeforeStartOrWithoutChannels()
    {
        const QString path = dir.filePath("never.zvd");
        ZVDWriter writer;
        writer.setValue(0, "timestamp", 1);
        QCOMPARE(writer.count(), 0);
        QVERIFY(!writer.writeLastLine());
        QVERIFY(!writer.stopWriting());
        // Has to come before start(): the message must follow it, or the test fails.
        QTest::ignoreMessage(QtDebugMsg, "No channels provided");
        // Without channels start() sets up nothing, not even the extra column, so the value set
        // below adds no row.
        writer.start(path, {}, {"extra"}, true);
        QVERIFY(writer.path().isEmpty());
        writer.setValue(0, "extra", 1);
        QCOMPARE(writer.count(), 0);
        QVERIFY(!writer.writeLastLine());
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(tst_ZVDWriter)
#include "tst_ZVDWriter.moc"
