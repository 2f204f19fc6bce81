/*
 * Checks the text that CryptographicHelper builds from the values streamed into it, and the
 * digests it makes of that text. Values go in through operator<<, each followed by a semicolon,
 * and getInternalString() shows the result, so a changed digest can be traced to a changed text or
 * to the hashing. The settings test goes one step further and ties the text of a settings object
 * to its compact JSON.
 */
#include <QtTest>

#include "CryptographicHelper.h"
#include "SettingsFixture.h"

// Reference digests from an independent implementation (Python's hashlib).
class tst_CryptographicHelper : public QObject
{
    Q_OBJECT

private slots:
    // An empty `text` asks for the digest of what was accumulated, which is nothing in the fresh
    // rows and "1;2.5;abc;" in the accumulated ones. A text that is given is hashed exactly as it
    // stands, with no semicolon added.
    void digests_data()
    {
        QTest::addColumn<bool>("accumulate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QCryptographicHash::Algorithm>("algorithm");
        QTest::addColumn<QString>("digest");
        QTest::newRow("fresh, MD5 of nothing") << false << QString() << QCryptographicHash::Md5
                                               << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("fresh, SHA-256 of nothing")
            << false << QString() << QCryptographicHash::Sha256
            << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("given text ignores the accumulated one")
            << true << "abc" << QCryptographicHash::Sha1 << "a9993e364706816aba3e25717850c26c9cd0d89d";
        QTest::newRow("given text, SHA-512")
            << false << "abc" << QCryptographicHash::Sha512
            << "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
               "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
        QTest::newRow("accumulated, MD5") << true << QString() << QCryptographicHash::Md5
                                          << "0d4fc5c943b3ba6a989e51d28c67019b";
        QTest::newRow("accumulated, SHA-256")
            << true << QString() << QCryptographicHash::Sha256
            << "2d5bc7b51390661b0fd506f023c5ee0e778016eebd5ab32097af09a7ceec4be3";
        QTest::newRow("accumulated, SHA3-256")
            << true << QString() << QCryptographicHash::Sha3_256
            << "00ea51f14c3c92b77552a5a411f22e448086948f730f995725803d7d1884c13d";
        // With its semicolon this is the text that streaming "café" alone builds, so latinAndUtf8
        // expects the same digest for that word.
        QTest::newRow("given text as UTF-8")
            << false << "café;" << QCryptographicHash::Sha256
            << "abd6afd6042b47a9edde4addc82f90600d469310834ab55436c9b165af5a8d81";
    }

    void digests()
    {
        QFETCH(bool, accumulate);
        QFETCH(QString, text);
        QFETCH(QCryptographicHash::Algorithm, algorithm);
        QFETCH(QString, digest);
        CryptographicHelper helper;
        if (accumulate)
            helper << 1 << 2.5 << QStringLiteral("abc");
        // Taken before the digest is made, to show that encrypt() leaves the accumulated text as
        // it was, whether or not a text is given.
        const QString before = helper.getInternalString();
        QCOMPARE(helper.encrypt(algorithm, text), digest);
        QCOMPARE(helper.getInternalString(), before);
    }

    void accumulatedText()
    {
        CryptographicHelper helper;
        QCOMPARE(helper.getInternalString(), QString());
        helper << 1 << 2.5 << QStringLiteral("abc");
        QCOMPARE(helper.getInternalString(), QString("1;2.5;abc;"));
        helper.reset();
        QCOMPARE(helper.getInternalString(), QString());

        // Both 0.1 values print alike, and 1234567.0 keeps six significant digits and becomes
        // 1.23457e+06. The empty list adds nothing, not even a semicolon, while {3, -4} adds
        // "3;-4;". The null settings pointer and the null string together add only the last
        // semicolon.
        helper << 0.1f << 0.1 << 1234567.0 << -7 << QByteArray("Ж") << QList<int>() << QList<int>{3, -4}
               << static_cast<VXSettings *>(nullptr) << QString();
        QCOMPARE(helper.getInternalString(), QString("0.1;0.1;1.23457e+06;-7;Ж;3;-4;;"));
    }

    void latinAndUtf8_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("utf8");
        QTest::addColumn<QString>("latin");
        // The string brings its own semicolons, so with the closing one it makes the same text as
        // streaming 1, 2.5 and "abc", and has the digest of the accumulated SHA-256 row.
        QTest::newRow("ASCII agrees") << "1;2.5;abc"
                                      << "2d5bc7b51390661b0fd506f023c5ee0e778016eebd5ab32097af09a7ceec4be3"
                                      << "2d5bc7b51390661b0fd506f023c5ee0e778016eebd5ab32097af09a7ceec4be3";
        // The é is two bytes in UTF-8 and one in Latin-1, so the two digests part here.
        QTest::newRow("Latin-1 letter") << "café"
                                        << "abd6afd6042b47a9edde4addc82f90600d469310834ab55436c9b165af5a8d81"
                                        << "a3f8ec3f8d7cd094f0438ce36a934095a416be921f8c7de3d16070ae61f6c70d";
        // Outside Latin-1 the letter becomes "?", so the digest is that of "?;".
        QTest::newRow("outside Latin-1") << "Ж"
                                         << "5fb6dcd2f1cba75b036a7d598c69f71a184cae332f328237bfc7285f6b596e2a"
                                         << "d86e7022e31ca45f46b39455da269ac6a272b722a3fcc9796c08ee86d680b327";
    }

    void latinAndUtf8()
    {
        QFETCH(QString, value);
        QFETCH(QString, utf8);
        QFETCH(QString, latin);
        CryptographicHelper helper;
        helper << value;
        QCOMPARE(helper.encrypt(QCryptographicHash::Sha256), utf8);
        QCOMPARE(helper.encryptLatin(QCryptographicHash::Sha256), latin);
    }

    void settingsFingerprint()
    {
        SettingsFixture first;
        SettingsFixture second;
        first.setRate(72);
        first.setChannels("O1");
        // Set in the other order: the text depends on the values only.
        second.setChannels("O1");
        second.setRate(72);

        CryptographicHelper a;
        CryptographicHelper b;
        a << &first;
        b << &second;
        // The digest covers exactly this text, so a change in how the JSON is written changes the
        // fingerprints too.
        QCOMPARE(a.getInternalString(), first.saveToJsonString(QJsonDocument::Compact) + ";");
        QCOMPARE(a.encrypt(QCryptographicHash::Sha256), b.encrypt(QCryptographicHash::Sha256));

        second.setRate(73);
        // Without the reset the new JSON would be appended to the old one, and the digests would
        // differ even if the rate had no effect.
        b.reset();
        b << &second;
        QVERIFY(a.encrypt(QCryptographicHash::Sha256) != b.encrypt(QCryptographicHash::Sha256));
    }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(tst_CryptographicHelper)
#include "tst_CryptographicHelper.moc"
