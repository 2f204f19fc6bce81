/*
 * Drives the static console through writeItem(), writeLine() and the vxDebug() stream and checks
 * what comes out: newEntry signals, the collected text, Qt's debug output and the log file,
 * besides the statuses and averages it keeps by name. The tests share one console, so init() drops
 * it and turns FullOptimization off before each of them. Spies and connections are therefore made
 * inside a test, on the object Instance() returns after that reset. Entries whose full text is
 * compared get a fixed time from at(); the others carry the current time and are checked by their
 * ending, count or tail.
 */
#include <QtTest>

#include "GlobalConsole.h"
#include "GlobalConsoleWriter.h"

namespace {

// Gives entries a reproducible time stamp. Only the time of day shows up in the expected texts, so
// at(9, 5, 1, 7) is expected as "09:05:01.007" and the date is arbitrary.
QDateTime at(int h, int m, int s, int ms)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms));
}

// A file that cannot be opened reads as empty, which fails the caller's line count instead of
// stopping here. Without QIODevice::Text the carriage returns stay in the data, and the log test
// relies on seeing them.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_GlobalConsole : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so every row of averages()
    // starts "rate" afresh. The flag is reset here as well because a failed QCOMPARE leaves its
    // test at once, possibly with FullOptimization still set.
    void init()
    {
        GlobalConsole::freeData();
        GlobalConsole::FullOptimization = false;
    }
    // Runs once after the last test, when no further init() follows to free the console.
    void cleanupTestCase() { GlobalConsole::freeData(); }

    void entryTextSignalAndDebugEcho()
    {
        QSignalSpy spy(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        // Must be announced before the write. Qt Test fails the test if the message does not
        // arrive exactly like this; the inner quotes belong to it, as QDebug puts a streamed
        // QString in quotes.
        QTest::ignoreMessage(QtDebugMsg, "\"09:05:01.007 BLE_DEVICE started\"");
        GlobalConsole::writeItem(QStringLiteral("started"), QStringLiteral("BLE_DEVICE"), at(9, 5, 1, 7));
        QTest::ignoreMessage(QtDebugMsg, "\"10:00:00.000 hello\"");
        GlobalConsole::writeLine(QStringLiteral("hello"), at(10, 0, 0, 0));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("09:05:01.007 BLE_DEVICE started"));
        // The newest entry stands first and each entry ends with a line feed, the last one too.
        QCOMPARE(GlobalConsole::currentText(),
                 QStringLiteral("10:00:00.000 hello\n09:05:01.007 BLE_DEVICE started\n"));
    }

    void markupStaysOutOfTheDebugOutputOnly()
    {
        const QString message = QStringLiteral("<span style=\"color: #3C0\">CONNECTED</span>");
        QSignalSpy spy(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        // Only the debug output loses the span tags; the signal and the collected text below must
        // still hold the message unchanged, for a view that renders it.
        QTest::ignoreMessage(QtDebugMsg, "\"12:00:00.500 ZV CONNECTED\"");
        GlobalConsole::writeItem(message, QStringLiteral("ZV"), at(12, 0, 0, 500));
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("12:00:00.500 ZV ") + message);
        QCOMPARE(GlobalConsole::currentText(), QStringLiteral("12:00:00.500 ZV ") + message + QLatin1Char('\n'));

        // A lone '<' is not markup.
        QTest::ignoreMessage(QtDebugMsg, "\"12:00:01.000 rate < 5\"");
        GlobalConsole::writeLine(QStringLiteral("rate < 5"), at(12, 0, 1, 0));
    }

    void disabledTypesAreDroppedWithoutRegardToCase()
    {
        QSignalSpy spy(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        // Disabled in lower case, written in upper case: the check that drops an entry ignores
        // case.
        GlobalConsole::disableType(QStringLiteral("ble_device"));
        GlobalConsole::writeItem(QStringLiteral("dropped"), QStringLiteral("BLE_DEVICE"));
        QCOMPARE(spy.count(), 0);

        // Enabling matches the spelling exactly.
        GlobalConsole::disableType(QStringLiteral("BLE_DEVICE"), false);
        // The call above found no entry spelled "BLE_DEVICE", so "ble_device" is still disabled
        // and still matches this third spelling.
        GlobalConsole::writeItem(QStringLiteral("still dropped"), QStringLiteral("Ble_Device"));
        QCOMPARE(spy.count(), 0);

        // Only the spelling used for disabling lifts the block again.
        GlobalConsole::disableType(QStringLiteral("ble_device"), false);
        GlobalConsole::writeItem(QStringLiteral("kept"), QStringLiteral("BLE_DEVICE"));
        QCOMPARE(spy.count(), 1);
        // Written without a time, the entry starts with the current one, so just its end can be
        // compared.
        QVERIFY(GlobalConsole::currentText().endsWith(QStringLiteral("BLE_DEVICE kept\n")));
    }

    void averages_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("averages");
        // With window 3 the first three results are plain means: 10, (10+20)/2 = 15, (10+20+30)/3
        // = 20. From then on a third of the difference is added: 20 + (50-20)/3 = 30. A sliding
        // mean of the last three values would give 33.3 instead.
        QTest::newRow("mean, then exponential") << 3 << QList<double>{10, 20, 30, 50}
                                                << QList<double>{10, 15, 20, 30};
        QTest::newRow("window 1 follows the value") << 1 << QList<double>{4, 8, -2} << QList<double>{4, 8, -2};
        // A window of 0 must not end in a division by zero; it gives the same results as the row
        // above.
        QTest::newRow("window 0 counts as 1") << 0 << QList<double>{4, 8, -2} << QList<double>{4, 8, -2};
    }
    void averages()
    {
        QFETCH(int, window);
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, averages);
        // The calls build on each other: each one feeds a value into the running average "rate"
        // and returns the new state, so their order is part of the test.
        for (qsizetype i = 0; i < values.size(); ++i)
            QCOMPARE(GlobalConsole::countAverage(QStringLiteral("rate"), values.at(i), window), averages.at(i));
        // Reading the average returns the last result without adding a value; a name never counted
        // reads as 0.
        QCOMPARE(GlobalConsole::getAverage(QStringLiteral("rate")), averages.last());
        QCOMPARE(GlobalConsole::getAverage(QStringLiteral("unknown")), 0.0);
    }

    void averageAndStatusSignalsComeInOrder()
    {
        GlobalConsole *console = GlobalConsole::Instance();
        QObject context; // ends the connections with the test
        QStringList log;
        // All five signals write into one list, since separate spies could not show the order
        // between different signals.
        connect(console, &GlobalConsole::updatedStatus, &context,
                [&log](const QString &name, const QString &value) { log << "status " + name + "=" + value; });
        connect(console, &GlobalConsole::newStatusName, &context, [&log](const QString &name) { log << "new status " + name; });
        connect(console, &GlobalConsole::statusCleared, &context, [&log](const QString &name) { log << "cleared " + name; });
        connect(console, &GlobalConsole::updatedAverage, &context,
                [&log](const QString &name, double value) { log << "average " + name + "=" + QString::number(value); });
        connect(console, &GlobalConsole::newAverageName, &context, [&log](const QString &name) { log << "new average " + name; });

        GlobalConsole::setStatus(QStringLiteral("b"), QStringLiteral("1"));
        GlobalConsole::setStatus(QStringLiteral("b"), QStringLiteral("2"));
        GlobalConsole::setStatus(QStringLiteral("a"), QStringLiteral("3"));
        GlobalConsole::countAverage(QStringLiteral("z"), 6, 2);
        GlobalConsole::countAverage(QStringLiteral("z"), 8, 2);
        GlobalConsole::clearStatus(QStringLiteral("a"));
        // The value is reported before the new name, and the name only at its first use: the
        // second value of b brings no "new status". The second average of z is (6+8)/2 = 7.
        QCOMPARE(log, (QStringList{"status b=1", "new status b", "status b=2", "status a=3", "new status a",
                                   "average z=6", "new average z", "average z=7", "cleared a"}));
        QCOMPARE(GlobalConsole::getStatusNames(), QList<QString>{QStringLiteral("b")});
        QCOMPARE(GlobalConsole::getAverageNames(), QList<QString>{QStringLiteral("z")});

        log.clear();
        GlobalConsole::setStatus(QStringLiteral("c"), QStringLiteral("4"));
        // Clearing with an empty name drops all statuses, here b and c, and is announced with that
        // empty name.
        GlobalConsole::clearStatus(QString());
        QCOMPARE(log.last(), QStringLiteral("cleared "));
        QVERIFY(GlobalConsole::getStatusNames().isEmpty());
        QCOMPARE(GlobalConsole::getStatus(QStringLiteral("b")), QString());
    }

    void namesAreListedInAscendingOrder()
    {
        // Added out of order, so a list in order of insertion would fail the comparison.
        for (const char *name : {"gamma", "alpha", "beta"}) {
            GlobalConsole::setStatus(QString::fromLatin1(name), QStringLiteral("x"));
            GlobalConsole::countAverage(QString::fromLatin1(name), 1, 5);
        }
        const QList<QString> sorted{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
        QCOMPARE(GlobalConsole::getStatusNames(), sorted);
        QCOMPARE(GlobalConsole::getAverageNames(), sorted);
    }

    void fullOptimizationIgnoresEverything()
    {
        GlobalConsole::setStatus(QStringLiteral("kept"), QStringLiteral("1"));
        // The spies start after "kept" was set, so they count only what happens under the flag.
        QSignalSpy entries(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        QSignalSpy statuses(GlobalConsole::Instance(), &GlobalConsole::updatedStatus);
        GlobalConsole::FullOptimization = true;
        GlobalConsole::writeLine(QStringLiteral("ignored"));
        GlobalConsole::setStatus(QStringLiteral("s"), QStringLiteral("1"));
        // Ignored like the writes, which is why "kept" is still listed below.
        GlobalConsole::clearStatus(QString());
        QCOMPARE(GlobalConsole::countAverage(QStringLiteral("a"), 5, 3), 0.0);
        // Switched off before the checks, so the getters are read in normal operation.
        GlobalConsole::FullOptimization = false;
        QCOMPARE(entries.count(), 0);
        QCOMPARE(statuses.count(), 0);
        QCOMPARE(GlobalConsole::currentText(), QString());
        QCOMPARE(GlobalConsole::getStatusNames(), QList<QString>{QStringLiteral("kept")});
        QVERIFY(GlobalConsole::getAverageNames().isEmpty());
    }

    void clearingTextKeepsStatusesAndFreeingDropsAll()
    {
        GlobalConsole::writeLine(QStringLiteral("one"));
        GlobalConsole::setStatus(QStringLiteral("s"), QStringLiteral("1"));
        // Empties the collected text alone; the status set above must survive it, while freeData()
        // further down takes both.
        GlobalConsole::ClearText();
        QCOMPARE(GlobalConsole::currentText(), QString());
        QCOMPARE(GlobalConsole::getStatus(QStringLiteral("s")), QStringLiteral("1"));

        GlobalConsole::writeLine(QStringLiteral("two"));
        GlobalConsole::freeData();
        GlobalConsole::ClearText(); // no console: nothing to do
        QCOMPARE(GlobalConsole::currentText(), QString());
        QCOMPARE(GlobalConsole::getStatus(QStringLiteral("s")), QString());
    }

    void loggingAppendsEachEntryToTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("console.log"));
        GlobalConsole::enableLogging(true, path);
        GlobalConsole::writeItem(QStringLiteral("<b>up</b>"), QStringLiteral("RATE"));
        GlobalConsole::writeLine(QStringLiteral("plain"));
        // Ends the logging, so the next entry must not reach the file; the line count below would
        // show it.
        GlobalConsole::enableLogging(false, path);
        GlobalConsole::writeLine(QStringLiteral("not logged"));

        const QList<QByteArray> lines = readAll(path).split('\n');
        QCOMPARE(lines.size(), 3); // two lines and the empty rest after the last LF
        // Lines end in CR LF, and splitting at LF leaves the CR. Type and message are separate
        // columns divided by tabs, and the message keeps its markup in the file.
        QVERIFY2(lines.at(0).endsWith("\tRATE\t<b>up</b>\r"), lines.at(0).constData());
        QVERIFY2(lines.at(1).endsWith("\tplain\r"), lines.at(1).constData());
        // An entry without a type leaves its column out instead of writing an empty one.
        QVERIFY(!lines.at(1).contains("\t\t"));
    }

    void loggingWithoutPathUsesTheStandardLogFile()
    {
        // The log path is settled even though logging stays off, so it can be read without an
        // entry being written.
        GlobalConsole::enableLogging(false, QString());
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = GlobalConsole::Instance()->logPath();
        QVERIFY2(path.startsWith(documents + QLatin1Char('/') + QCoreApplication::applicationName() + QLatin1Char('_')),
                 qPrintable(path));
        QVERIFY(path.endsWith(QLatin1String(".log")));
        QVERIFY(!GlobalConsole::Instance()->isLogging());
    }

    void streamWriterMakesOneEntryPerValue()
    {
        QSignalSpy spy(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        // Each << makes an entry of its own. A char goes out as its number, 'A' as 65, and
        // floating-point values with six significant digits, so 123456789.0 becomes 1.23457e+08.
        vxDebug() << "rate" << 'A' << short(-3) << 250 << 2.5f << 1e-7 << 123456789.0 << QStringLiteral("Ω");
        const QStringList expected{"rate", "65", "-3", "250", "2.5", "1e-07", "1.23457e+08", "Ω"};
        QCOMPARE(spy.count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // The time takes 12 characters, indexes 0 to 11, followed by a blank at 12; the value
            // starts at 13.
            const QString entry = spy.at(i).at(0).toString();
            // "hh:mm:ss.zzz " and the value, no type.
            QCOMPARE(entry.mid(13), expected.at(i));
            QCOMPARE(entry.at(12), QLatin1Char(' '));
        }
    }
};

// No window is needed, but an application object is: the standard log path is compared with its
// applicationName().
QTEST_GUILESS_MAIN(tst_GlobalConsole)
#include "tst_GlobalConsole.moc"
