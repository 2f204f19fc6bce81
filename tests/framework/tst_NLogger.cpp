/*
 * Checks a logger that appends one line per call to a text file: the time, an optional type and
 * the message, parted by tabs and ended by a carriage return and line feed. The file is named in
 * the call, derived from a base path and the date, or held by a logger object. The tests read the
 * file right after the call, so a line has to be on disk when the call returns. Write failures are
 * reported on the application console, which can itself log through the logger, so the two are
 * also tested together.
 */
#include <QtTest>

#include "GlobalConsole.h"
#include "NLogger.h"

#include <thread>
#include <vector>

namespace {

// Opened without text mode so that the carriage returns stay visible on every platform. A file
// that cannot be opened reads as empty text, which then fails the caller's comparison.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Matches hours, minutes, seconds and three digits of milliseconds, as in 09:05:07.042. The real
// time is not checked.
const QString kTime = QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d");

} // namespace

class tst_NLogger : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void lineFormat_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("pattern");
        // The explicit QString keeps the column type right even where the plus operator is set up
        // to build a QStringBuilder expression instead of a string.
        QTest::newRow("with type") << "RATE" << "x" << QString(kTime + "\tRATE\tx\r\n");
        // An empty type drops its tab as well, so the line has two parts and not an empty one in
        // the middle.
        QTest::newRow("without type") << "" << "x" << QString(kTime + "\tx\r\n");
        QTest::newRow("UTF-8 and tabs kept") << "ЭКГ" << "a\tμV" << QString(kTime + "\tЭКГ\ta\tμV\r\n");
    }
    void lineFormat()
    {
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(QString, pattern);
        // A file for each row, named after the row: the logger appends and the pattern covers the
        // whole text, so a line from another row would break the match.
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".log");
        NLogger::LogToFile(type, message, path);
        const QString text = readText(path);
        QVERIFY2(QRegularExpression("^" + pattern + "$").match(text).hasMatch(), qPrintable(text));
    }

    void typeLessOverloadsWriteNoTypePart()
    {
        const QString path = m_dir.filePath(QStringLiteral("plain.log"));
        NLogger::LogToFile(QStringLiteral("one"), path);
        // With a bool in third place this is still the form without a type; three strings would be
        // read as type, message and path.
        NLogger::LogToFile(QStringLiteral("two"), path, true);
        const QString text = readText(path);
        QVERIFY2(QRegularExpression("^" + kTime + "\tone\r\n" + kTime + "\ttwo\r\n$").match(text).hasMatch(),
                 qPrintable(text));
    }

    // Each line lands in the file its call names, also after a first line to
    // another file.
    void everyLineGoesToTheFileItNames()
    {
        const QString a = m_dir.filePath(QStringLiteral("a.log"));
        const QString b = m_dir.filePath(QStringLiteral("b.log"));
        NLogger::LogToFile(QStringLiteral("T"), QStringLiteral("to a"), a);
        NLogger::LogToFile(QStringLiteral("T"), QStringLiteral("to b"), b);
        NLogger logger(a);
        // The object takes the message first and the type second, the reverse of the static calls
        // above.
        logger.log(QStringLiteral("object"), QStringLiteral("OBJ"));
        // One line from the static call and one from the object: both append to the same file, and
        // the line for the other file is not among them.
        QCOMPARE(readText(a).count(QLatin1Char('\n')), 2);
        QVERIFY(readText(a).contains(QStringLiteral("\tOBJ\tobject\r\n")));
        QVERIFY(!readText(a).contains(QStringLiteral("to b")));
        QVERIFY(readText(b).endsWith(QStringLiteral("\tT\tto b\r\n")));
    }

    void dailyFilesAreNamedByTheDate()
    {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd"));
        // The base is a plain prefix and not a folder: the date and ".log" are joined to it, which
        // gives names like app_2024.03.05.log.
        const QString base = m_dir.filePath(QStringLiteral("app_"));
        NLogger::LogTo(QStringLiteral("TYPE"), QStringLiteral("daily"), base);
        NLogger::LogTo(QStringLiteral("second"), base);
        const QString text = readText(base + today + ".log");
        QVERIFY2(text.contains(QStringLiteral("\tTYPE\tdaily\r\n")) && text.endsWith(QStringLiteral("\tsecond\r\n")),
                 qPrintable(text));

        const QString loggerBase = m_dir.filePath(QStringLiteral("logger_"));
        // Sets the base for the calls to Log(), which name no file themselves.
        NLogger::setLoggerPath(loggerBase);
        NLogger::Log(QStringLiteral("first"));
        NLogger::Log(QStringLiteral("K"), QStringLiteral("next"), false);
        NLogger::setLoggerPath(QString());
        const QString loggerText = readText(loggerBase + today + ".log");
        QVERIFY2(loggerText.contains(QStringLiteral("\tfirst\r\n")) && loggerText.endsWith(QStringLiteral("\tK\tnext\r\n")),
                 qPrintable(loggerText));
    }

    void objectWithoutPathUsesTheStandardLogFile()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The folder may not exist on a test machine, and a log file in a missing folder cannot be
        // written.
        QVERIFY(QDir().mkpath(documents));
        NLogger logger;
        const QString name = QFileInfo(logger.path()).fileName();
        QCOMPARE(QFileInfo(logger.path()).absolutePath(), QFileInfo(documents).absoluteFilePath());
        // The name has date and time down to the millisecond, as in
        // name_2024.03.05-14.07.09.123.log. The application name is escaped because it may have
        // characters with a meaning in a pattern.
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(QCoreApplication::applicationName())
                                    + "_\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{3}\\.log$")
                     .match(name).hasMatch(),
                 qPrintable(name));
        logger.log(QStringLiteral("hello"));
        QVERIFY(readText(logger.path()).endsWith(QStringLiteral("\thello\r\n")));
    }

    // A line that cannot be written is lost, but the first failure per file
    // shows on the application console; other files keep working.
    void unwritableFileIsReportedOnce()
    {
        GlobalConsole::freeData();
        QSignalSpy entries(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/x.log"));
        // Has to be announced before the message comes. It also works as a check, because Qt Test
        // fails the test when the announced warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write the log file .*no/such/folder/x\\.log"));
        NLogger::LogToFile(QStringLiteral("lost"), missing);
        NLogger::LogToFile(QStringLiteral("lost too"), missing);
        // The macro runs the event loop while it waits, so the report may also arrive a little
        // after the call that caused it.
        QTRY_COMPARE(entries.count(), 1);
        QVERIFY(entries.at(0).at(0).toString().contains(missing));
        // The missing folders are not created on the way, so a wrong path leaves nothing behind.
        QVERIFY(!QFile::exists(missing));

        const QString fine = m_dir.filePath(QStringLiteral("fine.log"));
        NLogger::LogToFile(QStringLiteral("kept"), fine);
        QVERIFY(readText(fine).endsWith(QStringLiteral("\tkept\r\n")));
        // Gives a late second report the chance to arrive before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(entries.count(), 1);
    }

    // The console logs its entries through the logger; a failing log file must
    // not make the report feed itself.
    void consoleLoggingToAnUnwritableFileReportsOnce()
    {
        GlobalConsole::freeData();
        const QString missing = m_dir.filePath(QStringLiteral("gone/console.log"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write the log file .*gone/console\\.log"));
        GlobalConsole::enableLogging(true, missing);
        QSignalSpy entries(GlobalConsole::Instance(), &GlobalConsole::newEntry);
        GlobalConsole::writeLine(QStringLiteral("first"));
        GlobalConsole::writeLine(QStringLiteral("second"));
        // Three entries are the two lines and one report. The report is an entry too and goes to
        // the same failing file, so without the limit of one report per file it would bring forth
        // the next.
        QTRY_COMPARE(entries.count(), 3);
        // An endless chain would go on growing during this wait, and the second count would show
        // it.
        QTest::qWait(20);
        QCOMPARE(entries.count(), 3);
        GlobalConsole::freeData();
    }

    void concurrentWritersNeverInterleave()
    {
        const QString path = m_dir.filePath(QStringLiteral("threads.log"));
        constexpr int kThreads = 4;
        constexpr int kLines = 200;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The number is captured by value because the loop variable changes while the thread
            // runs; the path outlives the threads, which are joined below.
            threads.emplace_back([t, &path] {
                for (int i = 0; i < kLines; ++i)
                    NLogger::LogToFile(QStringLiteral("T%1").arg(t), QStringLiteral("line %1 of writer %2").arg(i).arg(t), path);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        const QStringList lines = readText(path).split(QStringLiteral("\r\n"));
        // The text ends with a line break, so the split leaves an empty last piece: 4 times 200
        // lines give 801 pieces, and the loop below leaves out that last one.
        QCOMPARE(lines.size(), kThreads * kLines + 1);
        // The back reference demands the same writer number in the type and in the message, so a
        // line put together from two writers fails. The order of lines between writers is left
        // open.
        const QRegularExpression line("^" + kTime + "\tT(\\d)\tline \\d+ of writer \\1$");
        for (int i = 0; i < kThreads * kLines; ++i)
            QVERIFY2(line.match(lines.at(i)).hasMatch(), qPrintable(lines.at(i)));
    }
};

QTEST_GUILESS_MAIN(tst_NLogger)
#include "tst_NLogger.moc"
