#include <QtTest>

#include <QTranslator>

#include "AppHelper.h"
#include "FakeProcessList.h"
#include "ScriptedMessageBoxes.h"
#include "TasklistParser.h"

namespace {

const QList<QString> kFamily{QStringLiteral("Kavrolinth"), QStringLiteral("Harvenst"),
                             QStringLiteral("Dravisone"), QStringLiteral("DravisonePro")};

// Answers only the given UTF-8 source text in the context "Generic".
class OneTextTranslator : public QTranslator
{
public:
    OneTextTranslator(QByteArray source, QString translation)
        : m_source(std::move(source)), m_translation(std::move(translation)) {}
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "Generic") == 0 && m_source == sourceText)
            return m_translation;
        return QString();
    }
    bool isEmpty() const override { return false; }

private:
    QByteArray m_source;
    QString m_translation;
};

} // namespace

class tst_AppHelperRunningApps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void tasklistOutput_data();
    void tasklistOutput();

    void findRunningApps_data();
    void findRunningApps();

    void startAllowedWhenNothingRuns();
    void warningNamesWhatStillRuns_data();
    void warningNamesWhatStillRuns();
    void siblingEndingDuringRoundsLetsStart();
    void roundsReallyWaitAndProcessEvents();

    void secondInstanceCheck();
    void secondInstanceTextIsLookedUpAsUtf8();
    void singleNameQuestionsAndEnding();

    void platformListHoldsThisProgram();
};

void tst_AppHelperRunningApps::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
}

void tst_AppHelperRunningApps::tasklistOutput_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QList<QString>>("names");
    QTest::newRow("typical") << QByteArray("\r\n\"System Idle Process\",\"0\",\"Services\",\"0\",\"8 K\"\r\n"
                                           "\"System\",\"4\",\"Services\",\"0\",\"1,234 K\"\r\n"
                                           "\"Harvenst.exe\",\"4711\",\"Console\",\"1\",\"52,000 K\"\r\n"
                                           "\"Kavrolinth.exe\",\"815\",\"Console\",\"1\",\"80,000 K\"\r\n")
                             << QList<QString>{"Harvenst.exe", "Kavrolinth.exe"};
    QTest::newRow("empty") << QByteArray() << QList<QString>{};
    QTest::newRow("info line, no csv") << QByteArray("INFO: No tasks are running which match the specified criteria.\r\n")
                                       << QList<QString>{};
    QTest::newRow("no quote-comma") << QByteArray("\"lonely.exe\"\r\n\"a.exe\",\"1\"\r\n")
                                    << QList<QString>{"a.exe"};
    QTest::newRow("not opening with a quote") << QByteArray("x.exe\",\"1\"\r\n") << QList<QString>{};
    QTest::newRow("blanks trimmed") << QByteArray("\" spaced.exe \",\"1\"\r\n") << QList<QString>{"spaced.exe"};
    QTest::newRow("utf-8 name") << QByteArray("\"\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb3.exe\",\"9\"\r\n")
                                << QList<QString>{QStringLiteral("Прог.exe")};
    QTest::newRow("last line without break") << QByteArray("\"b.exe\",\"2\"") << QList<QString>{"b.exe"};
    QTest::newRow("empty fields kept") << QByteArray("\"c.exe\",\"\",\"\"\r\n") << QList<QString>{"c.exe"};
}

void tst_AppHelperRunningApps::tasklistOutput()
{
    QFETCH(QByteArray, output);
    QFETCH(QList<QString>, names);
    QCOMPARE(TasklistParser::imageNames(output), names);
}

void tst_AppHelperRunningApps::findRunningApps_data()
{
    QTest::addColumn<QList<QString>>("running");
    QTest::addColumn<QList<QString>>("names");
    QTest::addColumn<QList<QString>>("found");
    QTest::newRow("nothing of the family")
        << QList<QString>{"explorer.exe", "Kavrolinth.exe"} << kFamily << QList<QString>{};
    QTest::newRow("one sibling, case ignored")
        << QList<QString>{"Kavrolinth.exe", "HARVENST.EXE"} << kFamily << QList<QString>{"HARVENST.EXE"};
    QTest::newRow("name with .exe finds the same")
        << QList<QString>{"Harvenst.exe"} << QList<QString>{"Harvenst.exe"} << QList<QString>{"Harvenst.exe"};
    QTest::newRow("d.exe variant")
        << QList<QString>{"Dravisoned.exe"} << kFamily << QList<QString>{"Dravisoned.exe"};
    QTest::newRow("prefix is not enough")
        << QList<QString>{"Harvenster.exe", "DravisoneProX.exe"} << kFamily << QList<QString>{};
    QTest::newRow("second own instance listed once")
        << QList<QString>{"Kavrolinth.exe", "kavrolinth.exe"} << kFamily << QList<QString>{"kavrolinth.exe"};
    QTest::newRow("two instances of a sibling")
        << QList<QString>{"Harvenst.exe", "Kavrolinth.exe", "Harvenst.exe"} << kFamily
        << QList<QString>{"Harvenst.exe", "Harvenst.exe"};
    QTest::newRow("linux names without .exe")
        << QList<QString>{"bash", "Kavrolinth", "DravisonePro", "Kavrolinth"} << kFamily
        << QList<QString>{"DravisonePro", "Kavrolinth"};
    QTest::newRow("own instance passed over even when not asked for")
        << QList<QString>{"Kavrolinth.exe", "Harvenst.exe"} << QList<QString>{"Harvenst"}
        << QList<QString>{"Harvenst.exe"};
}

void tst_AppHelperRunningApps::findRunningApps()
{
    QFETCH(QList<QString>, running);
    QFETCH(QList<QString>, names);
    QFETCH(QList<QString>, found);
    FakeProcessList processes(running);
    QCOMPARE(AppHelper::findRunningApps(names), found);
}

void tst_AppHelperRunningApps::startAllowedWhenNothingRuns()
{
    FakeProcessList processes({"Kavrolinth.exe", "explorer.exe"});
    ScriptedMessageBoxes boxes;
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily, 20));
    QCOMPARE(processes.listings(), 1);
    QCOMPARE(processes.roundsWaited(), 0);
    QVERIFY(boxes.shown().isEmpty());
}

void tst_AppHelperRunningApps::warningNamesWhatStillRuns_data()
{
    QTest::addColumn<QList<QString>>("running");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("text");
    QTest::newRow("one sibling")
        << QList<QString>{"Kavrolinth.exe", "Harvenst.exe"} << 3
        << "Cannot start because this app is already running:\nHarvenst.exe";
    QTest::newRow("two instances of one sibling")
        << QList<QString>{"Harvenst.exe", "Kavrolinth.exe", "Harvenst.exe"} << 2
        << "Cannot start because these apps are already running:\nHarvenst.exe\nHarvenst.exe";
    QTest::newRow("second instance of itself, no rounds")
        << QList<QString>{"Kavrolinth.exe", "Kavrolinth.exe"} << 0
        << "Cannot start because this app is already running:\nKavrolinth.exe";
}

void tst_AppHelperRunningApps::warningNamesWhatStillRuns()
{
    QFETCH(QList<QString>, running);
    QFETCH(int, rounds);
    QFETCH(QString, text);
    FakeProcessList processes(running);
    ScriptedMessageBoxes boxes;
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning(kFamily, rounds));
    QCOMPARE(processes.roundsWaited(), rounds);
    QCOMPARE(processes.listings(), rounds + 1);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, text);
    QCOMPARE(boxes.last().title, QString());
    QCOMPARE(boxes.last().icon, QMessageBox::Warning);
}

void tst_AppHelperRunningApps::siblingEndingDuringRoundsLetsStart()
{
    FakeProcessList processes({"Kavrolinth.exe", "Harvenst.exe", "Cobrux.exe"});
    processes.setImageNamesAfterRound(1, {"Kavrolinth.exe", "Cobrux.exe"});
    processes.setImageNamesAfterRound(2, {"Kavrolinth.exe"});
    ScriptedMessageBoxes boxes;
    QVERIFY(!AppHelper::checkAndCloseIfAppsRunning(kFamily + QList<QString>{"Cobrux"}, 5));
    // The rounds run in full; only the last look counts.
    QCOMPARE(processes.roundsWaited(), 5);
    QVERIFY(boxes.shown().isEmpty());

    // Gone after one round but back at the last: the program is refused.
    FakeProcessList flicker({"Harvenst.exe"});
    flicker.setImageNamesAfterRound(1, {});
    flicker.setImageNamesAfterRound(3, {"Harvenst.exe"});
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning(kFamily, 3));
    QCOMPARE(boxes.shown().size(), 1);
}

void tst_AppHelperRunningApps::roundsReallyWaitAndProcessEvents()
{
    QCOMPARE(ProcessList::createPlatformList()->roundMilliseconds(), 1000);

    FakeProcessList processes({"Harvenst.exe"});
    processes.setRoundMilliseconds(60);
    ScriptedMessageBoxes boxes;
    bool timerFired = false;
    QTimer::singleShot(5, this, [&timerFired] { timerFired = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(AppHelper::checkAndCloseIfAppsRunning({"Harvenst"}, 2));
    QVERIFY2(clock.elapsed() >= 110, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(timerFired);
}

void tst_AppHelperRunningApps::secondInstanceCheck()
{
    ScriptedMessageBoxes boxes;
    {
        FakeProcessList processes({"Kavrolinth.exe", "other.exe"});
        QVERIFY(!AppHelper::checkNumberOfApps(QStringLiteral("Kavrolinth")));
        QVERIFY(boxes.shown().isEmpty());
    }
    FakeProcessList processes({"Kavrolinth.exe", "KAVROLINTH.EXE", "Kavrolinth.exe"});
    QVERIFY(AppHelper::checkNumberOfApps(QStringLiteral("Kavrolinth.exe")));
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Kavrolinth.exe уже запущено."));
    QCOMPARE(boxes.last().icon, QMessageBox::Warning);
}

void tst_AppHelperRunningApps::secondInstanceTextIsLookedUpAsUtf8()
{
    OneTextTranslator translator(QStringLiteral("Kavrolinth.exe уже запущено.").toUtf8(),
                                 QStringLiteral("Kavrolinth.exe is already running."));
    QCoreApplication::installTranslator(&translator);
    FakeProcessList processes({"Kavrolinth.exe", "Kavrolinth.exe"});
    ScriptedMessageBoxes boxes;
    QVERIFY(AppHelper::checkNumberOfApps(QStringLiteral("Kavrolinth")));
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(boxes.last().text, QStringLiteral("Kavrolinth.exe is already running."));
}

void tst_AppHelperRunningApps::singleNameQuestionsAndEnding()
{
    FakeProcessList processes({"Harvenst.exe", "harvenst.exe", "Cobrux"});
    QCOMPARE(AppHelper::appsRunnning(QStringLiteral("HARVENST.exe")), 2);
    QCOMPARE(AppHelper::appsRunnning(QStringLiteral("Cobrux.exe")), 1);
    QCOMPARE(AppHelper::appsRunnning(QStringLiteral("Zindrapo.exe")), 0);
    QVERIFY(AppHelper::isAppRunnning(QStringLiteral("harvenst.EXE")));
    QVERIFY(!AppHelper::isAppRunnning(QStringLiteral("Harven.exe")));
    QVERIFY(AppHelper::applicationIsRunning(QStringLiteral("Harvenst.exe")));
    QVERIFY(AppHelper::getRunningApps() == (QList<QString>{"Harvenst.exe", "harvenst.exe", "Cobrux"}));

    AppHelper::closeApp(QStringLiteral("Harvenst.exe"));
    QCOMPARE(processes.ended(), QList<QString>{"Harvenst.exe"});
    QVERIFY(!AppHelper::applicationIsRunning(QStringLiteral("Harvenst.exe")));
}

// Reads the kernel's process folders; changes nothing.
void tst_AppHelperRunningApps::platformListHoldsThisProgram()
{
    const std::unique_ptr<ProcessList> platform = ProcessList::createPlatformList();
    const QList<QString> names = platform->imageNames();
#ifdef Q_OS_LINUX
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY2(names.contains(self), qPrintable(names.join(' ')));
    QVERIFY(platform->hasProcess(self));
    QVERIFY(platform->hasProcess(self.toUpper() + QStringLiteral(".exe")));
    QVERIFY(!platform->hasProcess(QStringLiteral("no-such-program-here.exe")));
#else
    QVERIFY(!names.isEmpty());
#endif
}

QTEST_MAIN(tst_AppHelperRunningApps)
#include "tst_AppHelperRunningApps.moc"
