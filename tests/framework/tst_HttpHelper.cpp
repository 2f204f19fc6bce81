/*
 * Calls HttpHelper's blocking functions against local servers and checks both the request that
 * arrives and the result handed back. A typical test starts a LoopbackHttpServer, sets its reply,
 * makes the call and then reads the recorded request; parseUrl() needs no server, and the TLS test
 * brings a QSslServer. Failures show up as an empty body or a null JSON document, with SSL errors
 * added to a string the caller may pass in.
 */
#include <QtTest>

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QUrlQuery>

#include "HttpHelper.h"
#include "LoopbackHttpServer.h"

using StringMap = QMap<QString, QString>;
using Fields = QMap<QString, QVariant>;

// Every request goes to a server of the test's own on 127.0.0.1.
class tst_HttpHelper : public QObject
{
    Q_OBJECT
private slots:
    void parseUrl_data();
    void parseUrl();
    void getReturnsTheBody_data();
    void getReturnsTheBody();
    void getReportsProgress();
    void getJson();
    void unreachableServerGivesEmptyBody();
    void silentServerTimesOut();
    void postSendsAnEncodedForm_data();
    void postSendsAnEncodedForm();
    void postJson();
    void sslErrorsFailTheRequest();
    // Runs after each test and data row, even a failed one, so the short time-out of
    // silentServerTimesOut() cannot spill over into other tests.
    void cleanup() { HttpHelper::setTransferTimeout(30000); }
};

void tst_HttpHelper::parseUrl_data()
{
    using Map = StringMap;
    QTest::addColumn<QString>("url");
    QTest::addColumn<Map>("expected");

    QTest::newRow("no question mark") << "https://host/path" << Map();
    QTest::newRow("nothing after question mark") << "https://host/path?" << Map();
    QTest::newRow("plain pairs") << "https://host/p?app=Kavrolinth&version=2.9.0"
                                 << Map{{"app", "Kavrolinth"}, {"version", "2.9.0"}};
    // A pair is split at its first equals sign only.
    QTest::newRow("second equals sign stays in the value") << "x?a=b=c" << Map{{"a", "b=c"}};
    QTest::newRow("empty name skipped") << "x?=value&b=1" << Map{{"b", "1"}};
    QTest::newRow("blank name skipped") << "x? =v&b=1" << Map{{"b", "1"}};
    // Names are trimmed while still encoded: "%20" is not blank at that point and becomes a
    // one-blank name afterwards, whereas the literal blank in the row above is trimmed to nothing
    // and skipped.
    QTest::newRow("trimmed before decoding") << "x?%20=v" << Map{{" ", "v"}};
    QTest::newRow("later pair wins") << "x?a=1&a=2" << Map{{"a", "2"}};
    QTest::newRow("empty parts skipped") << "x?&&a=1&&" << Map{{"a", "1"}};
    QTest::newRow("pair without equals sign") << "x?flag&a=1" << Map{{"flag", ""}, {"a", "1"}};
    QTest::newRow("name trimmed, value not") << "x? a =  b " << Map{{"a", "  b "}};
    QTest::newRow("percent-decoded as UTF-8")
        << "x?%D0%B8%D0%BC%D1%8F=%D0%98%D0%B2%D0%B0%D0%BD%20%26" << Map{{"имя", "Иван &"}};
    // Unlike a form decoder, parseUrl() does not turn a plus into a blank.
    QTest::newRow("plus stays a plus") << "x?q=a+b" << Map{{"q", "a+b"}};
    QTest::newRow("only the first question mark splits") << "x?a=?b" << Map{{"a", "?b"}};
}

void tst_HttpHelper::parseUrl()
{
    QFETCH(QString, url);
    // QFETCH is a macro and would split QMap<QString, QString> at its comma, hence the alias.
    QFETCH(StringMap, expected);
    QCOMPARE(HttpHelper::parseUrl(url), expected);
}

void tst_HttpHelper::getReturnsTheBody_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("ok") << 200 << QByteArray("{\"a\":1}");
    // The body is returned whatever the status is. As the status itself is not handed back, the
    // 500 without a body looks to the caller just like a failed connection.
    QTest::newRow("error status with a body") << 404 << QByteArray("missing");
    QTest::newRow("error status without a body") << 500 << QByteArray();
}

void tst_HttpHelper::getReturnsTheBody()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setReply(status, body);

    QString sslErrors;
    QCOMPARE(HttpHelper::get(server.url("/data?x=%D0%B0&y=1"), &sslErrors), body);
    QCOMPARE(sslErrors, QString());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().method, QByteArray("GET"));
    // The escapes arrive as they were written: neither decoded nor encoded a second time, which
    // would turn %D0 into %25D0.
    QCOMPARE(server.requests().first().target, QByteArray("/data?x=%D0%B0&y=1"));
}

void tst_HttpHelper::getReportsProgress()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    const QByteArray body(5000, 'x');
    server.setReply(200, body, "text/plain");
    // The static calls report through the shared instance, so the spy has to be in place before
    // get() starts.
    QSignalSpy spy(HttpHelper::Instance(), &HttpHelper::progress);

    const QString url = server.url("/big");
    QCOMPARE(HttpHelper::get(url), body);
    QVERIFY(!spy.isEmpty());
    // How many steps are reported depends on how the data arrives, so only the last one is
    // checked: 5000 bytes received of 5000.
    const QList<QVariant> last = spy.last();
    QCOMPARE(last.at(0).toString(), url);
    QCOMPARE(last.at(1).toLongLong(), qlonglong(body.size()));
    QCOMPARE(last.at(2).toLongLong(), qlonglong(body.size()));
}

void tst_HttpHelper::getJson()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setReply(200, "{\"version\":\"2.9.0\"}");
    QCOMPARE(HttpHelper::getJson(server.url()).object().value("version").toString(), QStringLiteral("2.9.0"));

    // A body that is not JSON gives a null document, the same result as an unreachable server.
    server.setReply(200, "<html>not JSON</html>", "text/html");
    QVERIFY(HttpHelper::getJson(server.url()).isNull());
}

void tst_HttpHelper::unreachableServerGivesEmptyBody()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // The address is taken while the server still listens, so it names a real port on which
    // nothing answers after close().
    const QString url = server.url("/gone");
    server.close();

    QString sslErrors;
    QCOMPARE(HttpHelper::get(url, &sslErrors), QByteArray());
    // A refused connection is no SSL error, so the string stays untouched.
    QCOMPARE(sslErrors, QString());
    QCOMPARE(HttpHelper::post(url, {{"a", 1}}), QByteArray());
    QVERIFY(HttpHelper::getJson(url).isNull());
}

void tst_HttpHelper::silentServerTimesOut()
{
    // Without the time-out these requests would never come back. The time-out
    // leaves a loaded machine room to connect and send before it runs out, and
    // the server may read the second request only after the client gave up.
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setSilent(true);
    HttpHelper::setTransferTimeout(1000);

    QCOMPARE(HttpHelper::get(server.url("/slow")), QByteArray());
    QCOMPARE(HttpHelper::post(server.url("/slow"), {{"a", 1}}), QByteArray());
    QTRY_COMPARE(server.requests().size(), 2);
}

void tst_HttpHelper::postSendsAnEncodedForm_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("empty") << Fields() << QByteArray();
    // The fields come out in the key order of the QMap, not in the order written here, and each
    // value as its QVariant::toString() text.
    QTest::newRow("key order, toString") << Fields{{"b", 2}, {"a", true}, {"c", 1.5}} << QByteArray("a=true&b=2&c=1.5");
    // A blank becomes %20 and a plus %2B, because form decoders commonly read a bare plus as a
    // blank: "+7 900" would otherwise lose its plus.
    QTest::newRow("delimiters, blanks and plus encoded")
        << Fields{{"q", "a&b=c"}, {"phone", "+7 900"}} << QByteArray("phone=%2B7%20900&q=a%26b%3Dc");
    QTest::newRow("UTF-8") << Fields{{"имя", "Иван"}} << QByteArray("%D0%B8%D0%BC%D1%8F=%D0%98%D0%B2%D0%B0%D0%BD");
}

void tst_HttpHelper::postSendsAnEncodedForm()
{
    QFETCH(Fields, fields);
    QFETCH(QByteArray, body);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setReply(200, "stored", "text/plain");

    QCOMPARE(HttpHelper::post(server.url("/form"), fields), QByteArray("stored"));
    QCOMPARE(server.requests().size(), 1);
    const LoopbackHttpServer::Request &request = server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/form"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, body);

    // What a form decoder makes of the body is what was sent.
    const QUrlQuery decoded(QString::fromUtf8(body));
    // Decodes the expected body, which was just found equal to the one sent, and looks up each
    // field. FullyDecoded is needed, as the default would leave some escapes such as %26 in place.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QCOMPARE(decoded.queryItemValue(it.key(), QUrl::FullyDecoded), it.value().toString());
}

void tst_HttpHelper::postJson()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.setReply(200, "[1,2,3]");
    QCOMPARE(HttpHelper::postJson(server.url(), {{"a", 1}}).array().size(), 3);
    // An empty reply is no JSON document and must give null, not an empty object or array.
    server.setReply(200, "");
    QVERIFY(HttpHelper::postJson(server.url(), {{"a", 1}}).isNull());
}

void tst_HttpHelper::sslErrorsFailTheRequest()
{
    // Key and certificate come from the resources built into the test; without them the server
    // could not offer TLS at all.
    QFile keyFile(":/tls/loopback.key");
    QFile certificateFile(":/tls/loopback.crt");
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
    configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
    QSslServer server;
    server.setSslConfiguration(configuration);
    // Port 0 lets the system pick a free port, which the address below then asks for.
    QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort());

    // Starts with some text to show that errors are appended: afterwards the string must be longer
    // and still begin with "earlier;".
    QString sslErrors = QStringLiteral("earlier;");
    QCOMPARE(HttpHelper::get(url, &sslErrors), QByteArray());
    QVERIFY2(sslErrors.size() > QStringLiteral("earlier;").size(), qPrintable(sslErrors));
    QVERIFY(sslErrors.startsWith(QStringLiteral("earlier;")));

    // The error string is optional: with a null pointer the request fails in the same way.
    QCOMPARE(HttpHelper::get(url, nullptr), QByteArray());
}

// Network access needs an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(tst_HttpHelper)
#include "tst_HttpHelper.moc"
