/*
 * Feeds prepared server replies to the process-wide VersionChecker and checks what the button, the
 * menu action and the NewVersionChecker behind a text make of them. A reply given by
 * VersionReplies::answer() reaches existing notices through the event loop, so tests call settle()
 * before looking, while a notice created later reads the known answer at once. Clicks are followed
 * by a look at the links collected in m_catcher. Since the last answer outlives each test, the
 * order of the functions matters.
 */
#include <QtTest>

#include "NewVersionButton.h"
#include "NewVersionChecker.h"
#include "NewVersionMenuAction.h"
#include "UrlCatcher.h"
#include "VersionChecker.h"
#include "VersionReplies.h"

#include <QDesktopServices>
#include <QPushButton>

namespace {

// The second pass is there for events that handlers post during the first, so a chain of two
// queued steps is finished on return.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The version and link here are repeated in the expected texts and URLs below, so they must change
// together.
const QByteArray kValid =
    R"j({"valid":true,"version":"2.9.1","critical":false,"link":"https://downloads.example/kavrolinth-2.9.1"})j";

} // namespace

// No server address is set: the update check never leaves the process, and
// the replies come from the test. The checker is one process-wide object, so
// the functions run in order on its shared state.
class tst_NewVersionNotice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hiddenWithoutAnswer();
    void validAnswerShowsTextTooltipAndOpensLink();
    void invalidAnswerHidesButKeepsText();
    void criticalAnswerShowsLikeAny();
    void laterButtonShowsAtOnce();
    void onlyHttpsLinksAreOpened_data();
    void onlyHttpsLinksAreOpened();
    void emptyPrefixUsesApplicationName();
    void menuAction();

private:
    // Lives as long as the test object and keeps its list between functions. It is therefore
    // cleared right before each click, so that only that click's links are compared.
    kavtest::UrlCatcher m_catcher;
};

void tst_NewVersionNotice::initTestCase()
{
    // The name is what emptyPrefixUsesApplicationName() expects in its text. The empty base URL
    // must be set before the first notice starts the periodic check.
    QCoreApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    VersionChecker::setBaseUrl(QString());
}

// Must stay the first test after initTestCase(). Once a valid answer is known, a new button shows
// it at once and could not be found hidden.
void tst_NewVersionNotice::hiddenWithoutAnswer()
{
    NewVersionButton notice(QStringLiteral("New version "));
    notice.show();
    settle();
    QVERIFY(!notice.button()->isVisible());
    QVERIFY(!notice.hasNewVersion());
    // No style sheet was passed, so the default applies. The next test passes its own and expects
    // it unchanged.
    QCOMPARE(notice.button()->styleSheet(), NewVersionButton::defaultStyleSheet());
    QCOMPARE(notice.button()->cursor().shape(), Qt::PointingHandCursor);
    // Starting the notice started the periodic check.
    QVERIFY(VersionChecker::checkTimer() && VersionChecker::checkTimer()->isActive());
    // In milliseconds: 600 seconds, or one check every ten minutes.
    QCOMPARE(VersionChecker::checkTimer()->interval(), 600 * 1000);
}

void tst_NewVersionNotice::validAnswerShowsTextTooltipAndOpensLink()
{
    NewVersionButton notice(QStringLiteral("New version "), QStringLiteral("color: red"));
    notice.show();
    QSignalSpy changed(&notice, &NewVersionButton::onHasNewVersionChanged);
    kavtest::VersionReplies::answer(kValid);
    QVERIFY(!notice.button()->isVisible()); // queued: one turn of the loop later
    settle();
    QVERIFY(notice.button()->isVisible());
    // Prefix and version are joined with nothing between them, so the prefix has to end with its
    // own space, or with a line break as in the next test.
    QCOMPARE(notice.button()->text(), QString("New version 2.9.1"));
    QCOMPARE(notice.button()->toolTip(), QString("Click to download new version 2.9.1"));
    QCOMPARE(notice.button()->styleSheet(), QString("color: red"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), true);

    m_catcher.urls.clear();
    QTest::mouseClick(notice.button(), Qt::LeftButton);
    QCOMPARE(m_catcher.urls, QList<QUrl>({QUrl("https://downloads.example/kavrolinth-2.9.1")}));
}

void tst_NewVersionNotice::invalidAnswerHidesButKeepsText()
{
    // Starts from a shown notice. The spy is made only after settle(), so the change to true is
    // not counted and the single signal must be the change to false.
    kavtest::VersionReplies::answer(kValid);
    NewVersionButton notice(QStringLiteral("New\nversion\n"));
    notice.show();
    settle();
    QCOMPARE(notice.button()->text(), QString("New\nversion\n2.9.1"));
    QSignalSpy changed(&notice, &NewVersionButton::onHasNewVersionChanged);
    kavtest::VersionReplies::answer(R"j({"valid":false,"version":"3.0"})j");
    settle();
    QVERIFY(!notice.button()->isVisible());
    QVERIFY(!notice.hasNewVersion());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toBool(), false);
    // The invalid reply carries version 3.0, yet the text stays at 2.9.1: a reply that is not
    // valid only hides the button.
    QCOMPARE(notice.button()->text(), QString("New\nversion\n2.9.1"));
    m_catcher.urls.clear();
    // The button is hidden here, so its click() slot is called directly instead of sending mouse
    // events. The link of the last valid answer is still there and opens.
    QMetaObject::invokeMethod(notice.button(), "click");
    QCOMPARE(m_catcher.urls.size(), 1);
}

void tst_NewVersionNotice::criticalAnswerShowsLikeAny()
{
    NewVersionButton notice(QStringLiteral("New version "));
    notice.show();
    kavtest::VersionReplies::answer(
        R"j({"valid":true,"critical":true,"version":"4.0","link":"https://downloads.example/4"})j");
    settle();
    QVERIFY(notice.button()->isVisible());
    QCOMPARE(notice.button()->text(), QString("New version 4.0"));
}

void tst_NewVersionNotice::laterButtonShowsAtOnce()
{
    kavtest::VersionReplies::answer(kValid);
    // Lets the queued notification pass before the button exists, so the button can only have
    // learnt of the version while being created or shown.
    settle();
    NewVersionButton later(QStringLiteral("New version "));
    later.show();
    // Without a turn of the event loop: the known answer is used directly.
    QVERIFY(later.button()->isVisible());
    QVERIFY(later.hasNewVersion());
    QCOMPARE(later.button()->text(), QString("New version 2.9.1"));
}

void tst_NewVersionNotice::onlyHttpsLinksAreOpened_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QUrl>>("opened");

    QTest::newRow("https") << kValid << QList<QUrl>({QUrl("https://downloads.example/kavrolinth-2.9.1")});
    // This row and the two after it expect an empty list: with a plain http link, a file link or
    // none, the click opens nothing.
    QTest::newRow("http") << QByteArray(R"j({"valid":true,"version":"5","link":"http://downloads.example/5"})j")
                          << QList<QUrl>();
    QTest::newRow("file") << QByteArray(R"j({"valid":true,"version":"5","link":"file:///etc/passwd"})j")
                          << QList<QUrl>();
    QTest::newRow("no link") << QByteArray(R"j({"valid":true,"version":"5"})j") << QList<QUrl>();
}

void tst_NewVersionNotice::onlyHttpsLinksAreOpened()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<QUrl>, opened);

    NewVersionButton notice(QStringLiteral("New version "));
    notice.show();
    kavtest::VersionReplies::answer(reply);
    settle();
    // Holds for each row, as the link has no say in whether the notice shows. It only decides what
    // a click does.
    QVERIFY(notice.button()->isVisible());
    m_catcher.urls.clear();
    QTest::mouseClick(notice.button(), Qt::LeftButton);
    QCOMPARE(m_catcher.urls, opened);
}

void tst_NewVersionNotice::emptyPrefixUsesApplicationName()
{
    // No settle() follows, yet start() must already report 2.9.1 and not the 5 of the preceding
    // test's last row. The answer is known at once; only its notification is queued.
    kavtest::VersionReplies::answer(kValid);
    NewVersionChecker checker{QString()};
    QSignalSpy text(&checker, &NewVersionChecker::onSetText);
    checker.start();
    QCOMPARE(text.count(), 1);
    // With an empty prefix the application name is used and a space is put between name and
    // version. A given prefix such as "Update " is taken as it stands.
    QCOMPARE(text.first().first().toString(), QString("Kavrolinth 2.9.1"));
    checker.setPreliminaryText(QStringLiteral("Update "));
    kavtest::VersionReplies::answer(kValid);
    settle();
    // Looks at the last text rather than at a count, since the notification of the first answer
    // may arrive in the same settle().
    QCOMPARE(text.last().first().toString(), QString("Update 2.9.1"));
}

void tst_NewVersionNotice::menuAction()
{
    // The preceding test left a valid answer in the shared checker. Without this invalid one the
    // action would start visible.
    kavtest::VersionReplies::answer(R"j({"valid":false})j");
    settle();
    NewVersionMenuAction action(QStringLiteral("New version "));
    QVERIFY(!action.isVisible());
    kavtest::VersionReplies::answer(kValid);
    settle();
    QVERIFY(action.isVisible());
    QVERIFY(action.hasNewVersion());
    QCOMPARE(action.text(), QString("New version 2.9.1"));
    QCOMPARE(action.toolTip(), QString("Click to download new version 2.9.1"));
    m_catcher.urls.clear();
    action.trigger();
    QCOMPARE(m_catcher.urls, QList<QUrl>({QUrl("https://downloads.example/kavrolinth-2.9.1")}));
}

QTEST_MAIN(tst_NewVersionNotice)
#include "tst_NewVersionNotice.moc"
