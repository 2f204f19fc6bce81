/*
 * Checks how a settings object that holds a language code treats that code on its first load, on
 * later changes and on later reloads. The tests build the object, reload it and then compare the
 * places that have to agree: the property's value, its record in the descriptor, the bytes in the
 * file and the language held by LanguageContext. Message boxes are scripted, so announcements are
 * counted instead of shown. LanguageContext is static and outlives each settings object, so its
 * language carries over between tests; the notice tests therefore set a known code and clear the
 * recorded boxes before counting.
 */
#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "LanguageContext.h"
#include "ScriptedMessageBoxes.h"
#include "SettingsSaves.h"
#include "SettingsWithLanguage.h"

#include <QTranslator>

namespace {

const QString notice = QStringLiteral("Language will be changed on program restart");

// Settles the path first because the object may still be writing it in the background; without
// that the bytes could date from before the change. A file that cannot be opened gives an empty
// array, which makes a contains() check fail.
QByteArray readAll(const QString &path)
{
    SettingsSaves::settle(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// An empty code is spelled with separate opening and closing tags, because the tests search for
// this exact text in the saved bytes.
QByteArray languageElement(const QString &code)
{
    return code.isEmpty() ? QByteArray("<Language></Language>")
                          : ("<Language>" + code + "</Language>").toUtf8();
}

// Translates one text in one context, as a loaded catalogue would.
class OneTextTranslator : public QTranslator
{
public:
    QString context, source, translation;

    // A null string tells Qt that this translator has no answer, so any other text or context
    // still falls through to its source text.
    QString translate(const char *c, const char *s, const char *, int) const override
    {
        return QString::fromUtf8(c) == context && QString::fromUtf8(s) == source ? translation : QString();
    }
    // No catalogue is loaded, so the base class would call the translator empty and
    // installTranslator() would return false.
    bool isEmpty() const override { return false; }
};

} // namespace

// The catalogues for en_US and ru_RU come from tests/settings/fixtures/languages;
// de_DE has none. The test runs under the environment's locale and under ru_RU.
class tst_SettingsWithLanguage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // declaration() checks that this lookup gives a record; the other tests use the pointer
    // without a check of their own.
    static AbstractMetaDescription *languageRecord(SettingsWithLanguage &settings)
    {
        return settings.metaDescriptor()->propertyByName(QStringLiteral("Language"));
    }

private slots:
    // The data rows rely on this set: two codes with catalogues and one without. If a check fails
    // here, Qt Test skips the test functions.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LanguageContext::UseFilesInRootDir = false;
        QVERIFY(LanguageContext::hasLanguage("en_US"));
        QVERIFY(LanguageContext::hasLanguage("ru_RU"));
        QVERIFY(!LanguageContext::hasLanguage("de_DE"));
    }

    void declaration()
    {
        SettingsWithLanguage settings;
        AbstractMetaDescription *record = languageRecord(settings);
        QVERIFY(record);
        QVERIFY(record->editable);
        QCOMPARE(record->typeName, QString("QString"));
        QCOMPARE(record->specialType, QString("StringList"));
        QVERIFY(record->hasDefault);
        // QString compares null and empty as equal, so this fixes that the default has no text,
        // not which of the two forms it takes.
        QCOMPARE(record->defaultText, QString(""));
        QCOMPARE(settings.getLanguage(), QString());

        // Before the first load: no choices, and changes are not announced.
        ScriptedMessageBoxes boxes;
        settings.setLanguage("en_US");
        QVERIFY(record->choices.isEmpty());
        QCOMPARE(boxes.shown().size(), 0);
        // Goes back to the declared default, which is still empty because no load has filled it
        // in.
        settings.resetLanguage();
        QCOMPARE(settings.getLanguage(), QString());
    }

    void firstLoad_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("stored");   // null: no file
        QTest::addColumn<QString>("expected"); // value after the first load
        QTest::addColumn<QString>("defaultText");
        // The expected values depend on the locale of the run, so they are worked out here. With
        // the list en_US, ru_RU, a ru_RU system gives ru_RU; a de_DE system is not listed, so the
        // first entry, en_US, is expected.
        const QString system = LanguageContext::systemLanguage();
        const QString ruOrFirst = system == "ru_RU" ? "ru_RU" : "en_US";
        QTest::newRow("system language listed") << QStringList{"xx_XX", system} << QString() << system << system;
        QTest::newRow("en_US and ru_RU, no file") << QStringList{"en_US", "ru_RU"} << QString() << ruOrFirst
                                                  << ruOrFirst;
        // Expects en_US either way: as the listed system language, or as the first entry when the
        // system language is not in the list.
        QTest::newRow("system language not listed") << QStringList{"en_US", "xx_XX"} << QString() << "en_US"
                                                     << "en_US";
        // The stored code wins as the value, while the record's default still comes from the list,
        // so the two may differ.
        QTest::newRow("stored language kept") << QStringList{"en_US", "ru_RU"} << "ru_RU" << "ru_RU" << ruOrFirst;
        // Null and empty differ in this column: a null string writes no file, an empty one writes
        // a file whose language element is empty.
        QTest::newRow("stored empty language filled in") << QStringList{"ru_RU"} << "" << "ru_RU" << "ru_RU";
        QTest::newRow("stored language without catalogues")
            << QStringList{"en_US", "ru_RU"} << "de_DE" << "de_DE" << ruOrFirst;
        // Nothing to choose from: the default stays empty and nothing fails.
        QTest::newRow("empty list") << QStringList() << QString() << "" << "";
    }

    void firstLoad()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(QString, defaultText);
        // The row's tag is part of the name, so no row finds a file left by another.
        const QString file = path(QStringLiteral("first-%1.xml").arg(QTest::currentDataTag()));
        QByteArray before;
        if (!stored.isNull()) {
            before = "<?xml version=\"1.0\"?>\n<SettingsWithLanguage>\n    " + languageElement(stored)
                     + "\n</SettingsWithLanguage>\n";
            // The file object closes at the end of this block, which flushes the bytes before
            // reload() reads them.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(before);
        }

        ScriptedMessageBoxes boxes;
        const QString languageBefore = LanguageContext::currentLanguage();
        SettingsWithLanguage settings(file, true, languages);
        QSignalSpy saved(&settings, &VXSettings::saved);
        QVERIFY(settings.reload());

        QCOMPARE(settings.getLanguage(), expected);
        AbstractMetaDescription *record = languageRecord(settings);
        QCOMPARE(record->choices, languages);
        QCOMPARE(record->defaultText, defaultText);
        // Filling in the default saves, but is not announced.
        QCOMPARE(boxes.shown().size(), 0);
        // A save is due only when nothing was stored and a default was found. An empty stored
        // value with ru_RU listed gives one save, a stored de_DE gives none, and neither does the
        // empty list.
        const bool filledIn = stored.isEmpty() && !expected.isEmpty();
        // The signal comes once the write is done, so the count is certain only after this call.
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), filledIn ? 1 : 0);
        if (filledIn)
            QVERIFY(readAll(file).contains(languageElement(expected)));
        else if (!stored.isNull())
            QCOMPARE(readAll(file), before);
        else
            QVERIFY(!QFile::exists(file));
        // The value is handed to the keeper, which keeps a known code and
        // otherwise falls back to one of its own.
        if (LanguageContext::hasLanguage(expected))
            QCOMPARE(LanguageContext::currentLanguage(), expected);
        else
            QVERIFY(LanguageContext::hasLanguage(LanguageContext::currentLanguage())
                    || LanguageContext::currentLanguage() == languageBefore);
    }

    void noticeOncePerRealChange()
    {
        const QString file = path("notice.xml");
        SettingsWithLanguage settings(file, true, {"en_US", "ru_RU"});
        ScriptedMessageBoxes boxes;
        QVERIFY(settings.reload());
        // The first load picks a language by locale, so this step may or may not bring a notice.
        // Clearing the boxes afterwards lets the counts start from zero.
        settings.setLanguage("ru_RU");
        boxes.clear();

        settings.setLanguage("en_US");
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().text, notice);
        QCOMPARE(boxes.last().title, QString());
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QCOMPARE(LanguageContext::currentLanguage(), QString("en_US"));
        QVERIFY(readAll(file).contains(languageElement("en_US")));

        // The same code again is no change.
        settings.setLanguage("en_US");
        QCOMPARE(boxes.shown().size(), 1);

        // A code without catalogues is stored, not applied, not announced.
        settings.setLanguage("de_DE");
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(LanguageContext::currentLanguage(), QString("en_US"));
        QVERIFY(readAll(file).contains(languageElement("de_DE")));

        // Through the property's record (as the property editor writes) and
        // through a later reload alike.
        QVERIFY(languageRecord(settings)->setValue(QString("ru_RU")));
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(LanguageContext::currentLanguage(), QString("ru_RU"));
        // Swaps only the language element behind the object's back, so the next reload() meets a
        // real change and the count goes from 2 to 3. The second reload() reads the same bytes and
        // adds nothing.
        QByteArray onDisk = readAll(file);
        onDisk.replace(languageElement("ru_RU"), languageElement("en_US"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(onDisk);
        }
        QVERIFY(settings.reload());
        QCOMPARE(settings.getLanguage(), QString("en_US"));
        QCOMPARE(boxes.shown().size(), 3);
        QVERIFY(settings.reload());
        QCOMPARE(boxes.shown().size(), 3);
    }

    void noticeIsTranslatedInTheClassContext()
    {
        ScriptedMessageBoxes boxes;
        SettingsWithLanguage settings(path("translated.xml"), false, {"en_US", "ru_RU"});
        QVERIFY(settings.reload());
        settings.setLanguage("ru_RU");
        boxes.clear();
        OneTextTranslator translator;
        // The context has to match the one the notice is looked up in; with any other the box
        // would show the English source text and the last comparison would fail.
        translator.context = "SettingsWithLanguage";
        translator.source = notice;
        translator.translation = QStringLiteral("Язык сменится после перезапуска программы");
        QVERIFY(QCoreApplication::installTranslator(&translator));
        settings.setLanguage("en_US");
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().text, translator.translation);
    }

    void laterReloadsDoNotRepeatTheFirstLoad()
    {
        const QString file = path("later.xml");
        ScriptedMessageBoxes boxes;
        SettingsWithLanguage settings(file, true, {"en_US", "ru_RU"});
        QVERIFY(settings.reload());
        AbstractMetaDescription *record = languageRecord(settings);
        // Kept in a variable because it depends on the locale: ru_RU on such a system, otherwise
        // en_US.
        const QString firstDefault = record->defaultText;

        // An empty stored value stays empty: the default is filled in once only.
        settings.setLanguage(QString());
        // Besides checking the bytes, this settles the save, so the reload() below reads a file
        // that really holds an empty code.
        QVERIFY(readAll(file).contains(languageElement(QString())));
        boxes.clear();
        QVERIFY(settings.reload());
        QCOMPARE(settings.getLanguage(), QString());
        QCOMPARE(record->choices, (QStringList{"en_US", "ru_RU"}));
        QCOMPARE(record->defaultText, firstDefault);
        QCOMPARE(boxes.shown().size(), 0);
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(tst_SettingsWithLanguage)
#include "tst_SettingsWithLanguage.moc"
