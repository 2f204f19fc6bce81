/*
 * Follows an update check from building the request address, through the HTTP exchange, to parsing
 * the JSON reply and announcing the result by signal. The parser and address builder are tested
 * first, without any traffic. After that a local server supplies the replies and records the
 * requests, while a fake clock decides when the next check is due. The base address, canned reply,
 * request list and time of the last request carry over from one function to the next, so moving or
 * adding a function changes what the later ones start from.
 */
#include <QtTest>

#include "AppHelper.h"
#include "FakeClock.h"
#include "LoopbackHttpServer.h"
#include "VersionChecker.h"

namespace {

// Opens the two protected helpers to the test.
struct CheckerProbe : VersionChecker
{
    using VersionChecker::fetchUrl;
    using VersionChecker::parseVersionInfo;
};

const QByteArray kValidReply =
    R"j({"valid":true,"version":"3.0.1","date":"2026-12-01","critical":true,)j"
    R"j("link":"https://example.invalid/get","changelog":"<b>new</b>","info":"text"})j";

} // namespace

// Checks go to a server of the test's own on 127.0.0.1; the spacing rule reads
// the monotonic clock, which the test moves by hand. The checker is one process-wide object, so
// the functions below run in order and share its state.
class tst_VersionChecker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parseVersionInfo_data();
    void parseVersionInfo();
    void requestAddressEncodesEveryValue();
    void noAddressMeansNoCheck();
    void backgroundCheckSendsTheQuery();
    void checksAreFiveWholeSecondsApart();
    void systemTimeStepHoldsNoCheckBack();
    void pendingRequestBlocksChecksUntilItTimesOut();
    void blockingCheck();
    void startChecking();

private:
    // Lives as long as the test object, so time moved forward in one function still counts in the
    // next.
    FakeClock m_clock;
    // Its request list grows over the whole run, which is why later functions compare with a count
    // taken at their start.
    LoopbackHttpServer m_server;
};

void tst_VersionChecker::initTestCase()
{
    QCoreApplication::setApplicationName("Kavrolinth");
    // The requests are expected to carry 2.9.0, so the fourth part must be gone by the time the
    // query is built.
    QCoreApplication::setApplicationVersion("2.9.0.0");
    QVERIFY(m_server.start());
    m_server.setReply(200, kValidReply);
}

void tst_VersionChecker::parseVersionInfo_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("info");

    QTest::newRow("full") << kValidReply << true << "3.0.1" << true << "https://example.invalid/get" << "text";
    QTest::newRow("valid and version only") << QByteArray(R"j({"valid":true,"version":"3.0"})j") << true << "3.0"
                                           << false << "" << "";
    // The text "true" is not a JSON boolean, so it does not count as valid; the version beside it
    // is still read.
    QTest::newRow("valid as text") << QByteArray(R"j({"valid":"true","version":"3.0"})j") << false << "3.0"
                                   << false << "" << "";
    // A value of the wrong type reads as the default: 3 gives an empty version, 1 gives false,
    // null gives empty text.
    QTest::newRow("wrong types") << QByteArray(R"j({"version":3,"critical":1,"info":null})j") << false << ""
                                 << false << "" << "";
    // A refused link is emptied on its own; the record around it stays valid. The next three rows
    // keep to the same rule.
    QTest::newRow("plain http link dropped") << QByteArray(R"j({"valid":true,"link":"http://example.invalid/"})j")
                                             << true << "" << false << "" << "";
    QTest::newRow("script link dropped") << QByteArray(R"j({"valid":true,"link":"javascript:alert(1)"})j") << true
                                         << "" << false << "" << "";
    QTest::newRow("file link dropped") << QByteArray(R"j({"valid":true,"link":"file:///etc/passwd"})j") << true << ""
                                       << false << "" << "";
    // The scheme is right here, but three slashes leave the host empty.
    QTest::newRow("link without host dropped") << QByteArray(R"j({"valid":true,"link":"https:///x"})j") << true << ""
                                               << false << "" << "";
    // Well-formed JSON whose top level is not an object gives the same default record as a body
    // that cannot be parsed.
    QTest::newRow("array") << QByteArray("[1,2]") << false << "" << false << "" << "";
    QTest::newRow("not JSON") << QByteArray("<html>502</html>") << false << "" << false << "" << "";
    QTest::newRow("empty") << QByteArray() << false << "" << false << "" << "";
}

void tst_VersionChecker::parseVersionInfo()
{
    QFETCH(QByteArray, body);
    const VersionInfo info = CheckerProbe::parseVersionInfo(body);
    // QTEST compares with the column of that name in the current row, so only the body has to be
    // fetched.
    QTEST(info.valid, "valid");
    QTEST(info.version, "version");
    QTEST(info.critical, "critical");
    QTEST(info.link, "link");
    QTEST(info.info, "info");
}

void tst_VersionChecker::requestAddressEncodesEveryValue()
{
    VersionChecker::setBaseUrl("https://updates.invalid/repo/version.php");
    const QUrl url = CheckerProbe::fetchUrl("Kavrolinth", "2.9.0", "ru_RU");
    // The start is compared as encoded text, which fixes the order of the fields. The values after
    // it depend on the machine and are compared decoded.
    const QString expectedStart = "https://updates.invalid/repo/version.php?app=Kavrolinth&version=2.9.0"
                                  "&locale=ru_RU&platform=" + AppHelper::OS() + "&os=";
    QVERIFY2(url.toString(QUrl::FullyEncoded).startsWith(expectedStart), qPrintable(url.toString()));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue("platform", QUrl::FullyDecoded), AppHelper::OS());
    QCOMPARE(query.queryItemValue("os", QUrl::FullyDecoded), AppHelper::OSName());
    QCOMPARE(query.queryItemValue("osversion", QUrl::FullyDecoded), AppHelper::OSVersion());

    // A value cannot add or change a field of the query.
    const QUrl odd = CheckerProbe::fetchUrl("A&platform=x", "1 + 1", "ру#RU");
    const QUrlQuery oddQuery(odd);
    // Had the '&' in the app name gone in bare, this list would hold a second value, x.
    QCOMPARE(oddQuery.allQueryItemValues("platform", QUrl::FullyDecoded), QStringList{AppHelper::OS()});
    QCOMPARE(oddQuery.queryItemValue("app", QUrl::FullyDecoded), QStringLiteral("A&platform=x"));
    QCOMPARE(oddQuery.queryItemValue("version", QUrl::FullyDecoded), QStringLiteral("1 + 1"));
    QCOMPARE(oddQuery.queryItemValue("locale", QUrl::FullyDecoded), QStringLiteral("ру#RU"));
    // A bare '#' in the locale would start the fragment and cut off the fields after it.
    QCOMPARE(odd.fragment(), QString());
}

void tst_VersionChecker::noAddressMeansNoCheck()
{
    VersionChecker::setBaseUrl(QString());
    QSignalSpy spy(VersionChecker::Instance(), &VersionChecker::versionFound);
    VersionChecker::FindNewVersionAsync();
    QVERIFY(VersionChecker::isReady());
    QVERIFY(!VersionChecker::findNewVersion("ru_RU").valid);
    QVERIFY(!VersionChecker::LastVersion().valid);
    // Gives a queued signal the chance to arrive before the count is taken.
    QCoreApplication::processEvents();
    QCOMPARE(spy.size(), 0);
    // The server keeps its requests, so this holds only while no earlier function has sent one.
    QVERIFY(m_server.requests().isEmpty());
}

void tst_VersionChecker::backgroundCheckSendsTheQuery()
{
    VersionChecker::setBaseUrl(m_server.url("/repo/version.php"));
    QSignalSpy spy(VersionChecker::Instance(), &VersionChecker::versionFound);
    VersionChecker::FindNewVersionAsync();
    // The reply needs the event loop, which first runs in spy.wait(), so the request is still
    // pending here.
    QVERIFY(!VersionChecker::isReady());
    QVERIFY(spy.wait());
    QVERIFY(VersionChecker::isReady());

    QCOMPARE(m_server.requests().size(), 1);
    const QByteArray target = m_server.requests().first().target;
    QVERIFY2(target.startsWith("/repo/version.php?app=Kavrolinth&version=2.9.0&locale="), target.constData());
    const QUrlQuery query(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
    // The background check takes the locale from the system, whereas the blocking one is given it
    // by the caller.
    QCOMPARE(query.queryItemValue("locale", QUrl::FullyDecoded), QLocale::system().name());
    QCOMPARE(query.queryItemValue("platform", QUrl::FullyDecoded), QStringLiteral("linux"));

    const VersionInfo found = spy.first().first().value<VersionInfo>();
    QVERIFY(found.valid);
    QCOMPARE(found.version, QStringLiteral("3.0.1"));
    QCOMPARE(found.link, QStringLiteral("https://example.invalid/get"));
    QCOMPARE(VersionChecker::LastVersion().version, QStringLiteral("3.0.1"));
}

void tst_VersionChecker::checksAreFiveWholeSecondsApart()
{
    // The last request went out now.
    QSignalSpy spy(VersionChecker::Instance(), &VersionChecker::versionFound);
    // Calls fall 3, 4 and 5 seconds after the last request. The first two are dropped and the
    // third goes out, so exactly five seconds is enough and a dropped call does not restart the
    // wait.
    m_clock.advance(3000);
    for (int second = 3; second <= 4; ++second) {
        VersionChecker::FindNewVersionAsync();
        QVERIFY2(VersionChecker::isReady(), "a request went out too early");
        m_clock.advance(1000);
    }
    VersionChecker::FindNewVersionAsync();
    QVERIFY(!VersionChecker::isReady());
    QVERIFY(spy.wait());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(m_server.requests().size(), 2);
}

// The spacing is real time: the system's date and time set forward lets no
// request go earlier, and set back an hour holds the next one back no longer
// than five seconds.
void tst_VersionChecker::systemTimeStepHoldsNoCheckBack()
{
    QSignalSpy spy(VersionChecker::Instance(), &VersionChecker::versionFound);
    const qsizetype before = m_server.requests().size();
    m_clock.stepWall(3600 * 1000);
    m_clock.advance(1000);
    VersionChecker::FindNewVersionAsync();
    QVERIFY2(VersionChecker::isReady(), "a request went out too early");
    // Both steps together leave the wall clock an hour behind, yet 1000 + 4000 ms of monotonic
    // time complete the five seconds.
    m_clock.stepWall(-2 * 3600 * 1000);
    m_clock.advance(4000);
    VersionChecker::FindNewVersionAsync();
    QVERIFY(!VersionChecker::isReady());
    QVERIFY(spy.wait());
    QCOMPARE(m_server.requests().size(), before + 1);
}

void tst_VersionChecker::pendingRequestBlocksChecksUntilItTimesOut()
{
    m_server.setSilent(true);
    // With the server silent, the timeout is what ends the request; 300 ms fits well within the
    // five seconds spy.wait() allows by default.
    VersionChecker::setTransferTimeout(300);
    const qsizetype before = m_server.requests().size();
    QSignalSpy spy(VersionChecker::Instance(), &VersionChecker::versionFound);

    m_clock.advance(10000);
    VersionChecker::FindNewVersionAsync();
    QVERIFY(!VersionChecker::isReady());
    // Moves past the spacing again, so only the pending request can hold the next call back.
    m_clock.advance(10000);
    VersionChecker::FindNewVersionAsync(); // pending: nothing is sent

    QVERIFY(spy.wait());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(m_server.requests().size(), before + 1);
    // A failed check is an answer too: the default record.
    QVERIFY(!spy.first().first().value<VersionInfo>().valid);
    // The failure has replaced the 3.0.1 record kept from the earlier checks.
    QVERIFY(!VersionChecker::LastVersion().valid);
    QVERIFY(VersionChecker::isReady());

    // Server and checker are shared with the functions below, so both settings are put back.
    m_server.setSilent(false);
    VersionChecker::setTransferTimeout(30000);
}

void tst_VersionChecker::blockingCheck()
{
    QSignalSpy spy(VersionChecker::Instance(), &VersionChecker::versionFound);
    // Given just a locale, the call takes the version from the application, as the query below
    // shows.
    const VersionInfo info = VersionChecker::findNewVersion("de_DE");
    QVERIFY(info.valid);
    QCOMPARE(info.version, QStringLiteral("3.0.1"));
    QCOMPARE(VersionChecker::LastVersion().version, QStringLiteral("3.0.1"));
    const QUrlQuery query(QString::fromUtf8(m_server.requests().last().target.split('?').value(1)));
    QCOMPARE(query.queryItemValue("locale"), QStringLiteral("de_DE"));
    QCOMPARE(query.queryItemValue("version"), QStringLiteral("2.9.0"));

    m_server.setReply(500, QByteArray());
    // An HTTP error gives an invalid record and overwrites the last good one.
    QVERIFY(!VersionChecker::findNewVersion("Kavrolinth", "2.9.0", "de_DE").valid);
    QVERIFY(!VersionChecker::LastVersion().valid);
    m_server.setReply(200, kValidReply);

    QCoreApplication::processEvents();
    // A blocking check hands its result to the caller and does not emit versionFound, even once
    // queued events have run.
    QCOMPARE(spy.size(), 0);
    QVERIFY(VersionChecker::isReady());
}

void tst_VersionChecker::startChecking()
{
    QSignalSpy spy(VersionChecker::Instance(), &VersionChecker::versionFound);
    const qsizetype before = m_server.requests().size();
    // Takes the spacing rule out of play: if the disabled start sends nothing, that is because it
    // is disabled.
    m_clock.advance(10000);

    // Disabled before any enabled call: a timer, but no ticks and no request.
    QVERIFY(!VersionChecker::checkTimer());
    VersionChecker::StartChecking(false, 600);
    QVERIFY(VersionChecker::checkTimer());
    QVERIFY(!VersionChecker::checkTimer()->isActive());
    QVERIFY(VersionChecker::isReady());

    struct Step
    {
        bool enabled;
        int period;
        int expectedInterval;
    };
    // Periods are in seconds and raised to at least five: 1 gives 5000 ms, 6 gives 6000. The last
    // row is disabled after enabled ones; it leaves the timer running at 600000 ms and does not
    // apply its 7.
    const Step steps[] = {{true, 1, 5000}, {true, 5, 5000}, {true, 6, 6000}, {true, 600, 600000}, {false, 7, 600000}};
    for (const Step &step : steps) {
        // Ten seconds exceed the spacing, so the immediate check of each enabled step is due.
        m_clock.advance(10000);
        VersionChecker::StartChecking(step.enabled, step.period);
        QVERIFY(VersionChecker::checkTimer()->isActive());
        QCOMPARE(VersionChecker::checkTimer()->interval(), step.expectedInterval);
        // An enabled start checks at once.
        QCOMPARE(VersionChecker::isReady(), !step.enabled);
        // The answer has to arrive before the next step, since a pending request would swallow
        // that step's check.
        if (step.enabled)
            QVERIFY(spy.wait());
    }
    // One request for each of the four enabled steps, none for the two disabled calls.
    QCOMPARE(m_server.requests().size(), before + 4);
}

QTEST_GUILESS_MAIN(tst_VersionChecker)
#include "tst_VersionChecker.moc"
