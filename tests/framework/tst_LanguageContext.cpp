/*
 * Checks how translation catalogues are found by file name, asked for single texts and installed
 * in the application. The chosen language and the installed catalogues are shared by the whole
 * process and are not put back between tests. The order of the slots therefore matters: the tests
 * that expect an empty current language come first, and the last three, which call setLanguage(),
 * follow them. A new test that installs a language belongs at the end.
 */
#include <QtTest>

#include "LanguageContext.h"
#include "TestSupport.h"

// The catalogues come from tests/framework/fixtures/languages: four in the
// resources, "i18n/base_ru.qm" and the unloadable "i18n/broken_de_DE.qm"
// below the application folder. The test runs under the environment's locale
// and under ru_RU.
class tst_LanguageContext : public QObject
{
    Q_OBJECT
private slots:
    void noLanguageBeforeTheFirstChoice();
    void cataloguesAreFiledByTheFiveCharactersBeforeTheSuffix();
    void translateLooksUpUtf8SourceTexts_data();
    void translateLooksUpUtf8SourceTexts();
    void multilingualTranslateListsEveryLanguageThatAnswers();
    void autoDetectLanguage_data();
    void autoDetectLanguage();
    void unknownCodeFallsBack();
    void setLanguageInstallsTheCatalogues();
    void catalogueThatDoesNotLoadIsSkipped();

private:
    // The answer expected when the settings file names no usable language: a locale whose name
    // starts with "ru" gives ru_RU, any other gives en_US, so de_DE also ends at en_US.
    static QString systemGuess()
    {
        return QLocale::system().name().startsWith(QLatin1String("ru")) ? QStringLiteral("ru_RU")
                                                                         : QStringLiteral("en_US");
    }
};

void tst_LanguageContext::noLanguageBeforeTheFirstChoice()
{
    QCOMPARE(LanguageContext::currentLanguage(), QString());
    QCOMPARE(LanguageContext::systemLanguage(), QLocale::system().name());
    // The run under a Russian locale must really see one.
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("ru_RU")))
        QCOMPARE(LanguageContext::systemLanguage(), QStringLiteral("ru_RU"));
}

void tst_LanguageContext::cataloguesAreFiledByTheFiveCharactersBeforeTheSuffix()
{
    // The list is sorted, and it is built from file names alone: de_DE is in it although its
    // catalogue cannot be loaded, and "base_ru.qm" gives the odd code "se_ru" because five
    // characters are cut without regard to the underscore.
    QCOMPARE(LanguageContext::availableLanguages(),
             (QList<QString>{"de_DE", "en_US", "ru_RU", "se_ru"}));

    const QString resources = QStringLiteral(":/translations/");
    // The order in this list matters later: translate() asks the catalogues from the front, while
    // after installation the last one is asked first.
    QCOMPARE(LanguageContext::catalogues("en_US"),
             (QList<QString>{resources + "DravisonePro_en_US.qm", resources + "Kavrolinth_en_US.qm"}));
    QCOMPARE(LanguageContext::catalogues("ru_RU"),
             (QList<QString>{resources + "DravisonePro_ru_RU.qm", resources + "Kavrolinth_ru_RU.qm"}));

    const QString appDir = QCoreApplication::applicationDirPath();
    QCOMPARE(LanguageContext::catalogues("se_ru"), QList<QString>{appDir + "/i18n/base_ru.qm"});
    QVERIFY(LanguageContext::hasLanguage("se_ru"));
    // A code must match in full length and in case, so neither "ru" nor "RU_RU" finds the Russian
    // catalogues.
    QVERIFY(!LanguageContext::hasLanguage("ru"));
    QVERIFY(!LanguageContext::hasLanguage("RU_RU"));
    QVERIFY(!LanguageContext::hasLanguage(QString()));
}

void tst_LanguageContext::translateLooksUpUtf8SourceTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Russian source") << "Generic" << "Привет, мир" << "en_US" << "Hello, world";
    // The first English catalogue has no answer for this text, so the search has to go on to the
    // second.
    QTest::newRow("Russian source, second catalogue") << "Generic" << "Запись" << "en_US" << "Record";
    QTest::newRow("Russian translation") << "Generic" << "Yes" << "ru_RU" << "Да";
    // The hyphen is accepted in place of the underscore, so "en-US" leads to the catalogues of
    // en_US.
    QTest::newRow("hyphenated code") << "Generic" << "Привет, мир" << "en-US" << "Hello, world";
    // Both Russian catalogues know this text, and the one at the front of the list wins.
    QTest::newRow("first catalogue that answers") << "Generic" << "Shared" << "ru_RU"
                                                   << "Общее (DravisonePro)";
    QTest::newRow("application folder") << "Generic" << "Yes" << "se_ru" << "Jo";
    // When nothing answers, for want of the text, the context or the language, the source text
    // itself comes back, so a caller cannot tell a miss from a translation equal to its source.
    QTest::newRow("unknown text") << "Generic" << "Nobody knows" << "en_US" << "Nobody knows";
    QTest::newRow("other context") << "Other" << "Привет, мир" << "en_US" << "Привет, мир";
    QTest::newRow("unknown language") << "Generic" << "Привет, мир" << "fr_FR" << "Привет, мир";
    QTest::newRow("case matters") << "Generic" << "Привет, мир" << "EN_US" << "Привет, мир";
}

void tst_LanguageContext::translateLooksUpUtf8SourceTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, text);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QCOMPARE(LanguageContext::translate(context, text, language), expected);
    // Looking up installs nothing.
    QCOMPARE(LanguageContext::currentLanguage(), QString());
    // Qt returns the source text when no installed translator knows it, so this shows that the
    // lookup left no catalogue behind in the application.
    QCOMPARE(QCoreApplication::translate("Generic", "Привет, мир"), QStringLiteral("Привет, мир"));
}

void tst_LanguageContext::multilingualTranslateListsEveryLanguageThatAnswers()
{
    using Map = QMap<QString, QString>;
    // Takes the text before the context, the reverse of translate(). The source stands under the
    // empty key, and languages without an answer are left out. Where two catalogues of a language
    // answer, the later one stays: ru_RU gives the Kavrolinth text here, while translate() gives
    // the DravisonePro one.
    QCOMPARE(LanguageContext::multilingualTranslate("Shared", "Generic"),
             (Map{{"", "Shared"}, {"en_US", "Shared (Kavrolinth, en)"}, {"ru_RU", "Общее (Kavrolinth)"}}));
    QCOMPARE(LanguageContext::multilingualTranslate("Yes", "Generic"),
             (Map{{"", "Yes"}, {"ru_RU", "Да"}, {"se_ru", "Jo"}}));
    QCOMPARE(LanguageContext::multilingualTranslate("Nobody knows", "Generic"), (Map{{"", "Nobody knows"}}));
}

void tst_LanguageContext::autoDetectLanguage_data()
{
    QTest::addColumn<QByteArray>("content"); // no file at all when null
    QTest::addColumn<QString>("expected");

    QTest::newRow("no file") << QByteArray() << systemGuess();
    QTest::newRow("no language element") << QByteArray("<Settings></Settings>") << systemGuess();
    QTest::newRow("English") << QByteArray("<Settings><Language>en_US</Language></Settings>") << "en_US";
    QTest::newRow("Russian") << QByteArray("<Settings><Language>ru_RU</Language></Settings>") << "ru_RU";
    // English wins although Russian stands first, so the order in the file does not decide. Two
    // elements at the top level are not well-formed XML, and the language is found all the same.
    QTest::newRow("both") << QByteArray("<Language>ru_RU</Language><Language>en_US</Language>") << "en_US";
    // The code has a catalogue but is not one that detection accepts, so the guess from the system
    // locale is used.
    QTest::newRow("other code") << QByteArray("<Language>se_ru</Language>") << systemGuess();
    QTest::newRow("Russian text around") << QByteArray("<Имя>Иван</Имя><Language>ru_RU</Language>") << "ru_RU";
}

void tst_LanguageContext::autoDetectLanguage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Settings.xml");
    // A null array stands for a row without a file; an empty but non-null one would still create
    // the file.
    if (!content.isNull())
        QVERIFY(kavtest::writeFileContent(path, content));
    QCOMPARE(LanguageContext::AutoDetectLanguage(path), expected);
    // Detection only returns a code; putting it into use takes a separate call to setLanguage().
    QCOMPARE(LanguageContext::currentLanguage(), QString());
}

void tst_LanguageContext::unknownCodeFallsBack()
{
    // The system locale when it has catalogues, else the first code in order
    // ("en-EN" is never a code).
    const QString expected = QLocale::system().name() == QLatin1String("ru_RU") ? QStringLiteral("ru_RU")
                                                                                 : QStringLiteral("de_DE");
    // The return value is the code really in use, which may differ from the one asked for. de_DE
    // can be the result because it is first in sorted order, even though its catalogue does not
    // load.
    QCOMPARE(LanguageContext::setLanguage("xx_XX"), expected);
    QCOMPARE(LanguageContext::currentLanguage(), expected);
    // An empty code is treated like an unknown one and takes the same way out.
    QCOMPARE(LanguageContext::setLanguage(QString()), expected);
}

void tst_LanguageContext::setLanguageInstallsTheCatalogues()
{
    QCOMPARE(LanguageContext::setLanguage("en_US"), QStringLiteral("en_US"));
    QCOMPARE(LanguageContext::currentLanguage(), QStringLiteral("en_US"));
    // From here on the ordinary Qt lookup answers too, because the catalogues are now installed in
    // the application.
    QCOMPARE(QCoreApplication::translate("Generic", "Привет, мир"), QStringLiteral("Hello, world"));
    QCOMPARE(QCoreApplication::translate("Generic", "Запись"), QStringLiteral("Record"));
    // The catalogue installed last is asked first.
    QCOMPARE(QCoreApplication::translate("Generic", "Shared"), QStringLiteral("Shared (Kavrolinth, en)"));

    // Earlier catalogues stay installed; the new ones are asked first.
    QCOMPARE(LanguageContext::setLanguage("ru_RU"), QStringLiteral("ru_RU"));
    QCOMPARE(QCoreApplication::translate("Generic", "Shared"), QStringLiteral("Общее (Kavrolinth)"));
    // The Russian catalogues have no entry for this text, so the search reaches the English ones
    // from the call before. After a switch, texts missing in the new language can thus appear in
    // the earlier one.
    QCOMPARE(QCoreApplication::translate("Generic", "Привет, мир"), QStringLiteral("Hello, world"));
}

void tst_LanguageContext::catalogueThatDoesNotLoadIsSkipped()
{
    // The choice succeeds because the code is on file, whether or not its catalogue can be loaded;
    // the texts then simply stay untranslated.
    QCOMPARE(LanguageContext::setLanguage("de_DE"), QStringLiteral("de_DE"));
    QCOMPARE(LanguageContext::translate("Generic", "Yes", "de_DE"), QStringLiteral("Yes"));
    QVERIFY(!LanguageContext::multilingualTranslate("Yes", "Generic").contains("de_DE"));
}

QTEST_GUILESS_MAIN(tst_LanguageContext)
#include "tst_LanguageContext.moc"
