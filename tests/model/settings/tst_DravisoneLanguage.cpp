#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "DravisoneSettings.h"
#include "LanguageContext.h"
#include "SettingsSaves.h"
#include "TestSupport.h"

// The interface language on a first start, run under several system
// locales (see CMakeLists.txt): the default follows the system when it is
// one of the program's languages, else English, and what the first start
// stores is what the second start reads.
class tst_DravisoneLanguage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LanguageContext::UseFilesInRootDir = false;
        QVERIFY(LanguageContext::hasLanguage("en_US"));
        QVERIFY(LanguageContext::hasLanguage("ru_RU"));
        BaseDravisoneSettings::SettingsFilePath = m_dir.filePath("Settings.xml");
    }

    void firstAndSecondStart()
    {
        const QString system = LanguageContext::systemLanguage();
        const BaseDravisoneSettings::DravisoneLanguage expected =
            system == QLatin1String("ru_RU") ? BaseDravisoneSettings::ru_RU : BaseDravisoneSettings::en_US;
        const QString key = expected == BaseDravisoneSettings::ru_RU ? "ru_RU" : "en_US";
        qInfo("system language %s", qPrintable(system));

        const QString file = BaseDravisoneSettings::SettingsFilePath;
        {
            DravisoneSettings settings;
            QVERIFY(settings.reload());
            QCOMPARE(settings.getLanguage(), expected);
            QCOMPARE(BaseDravisoneSettings::defaultLanguage(), expected);
            AbstractMetaDescription *record = settings.metaDescriptor()->propertyByName("Language");
            QCOMPARE(record->defaultText, key);
            QVERIFY(!record->showDefault);
            QCOMPARE(record->icon, QString(":/icons/translate.svg"));

            // Any change writes the whole file, the language with it.
            settings.setFullScreen(true);
        }
        QVERIFY(kavtest::fileContent(file).contains(("<Language>" + key + "</Language>").toUtf8()));
        QCOMPARE(LanguageContext::AutoDetectLanguage(file), key);

        DravisoneSettings second;
        QVERIFY(second.reload());
        QCOMPARE(second.getLanguage(), expected);
    }

    // A language the user chose is kept whatever the system says.
    void chosenLanguageIsKept()
    {
        const QString file = BaseDravisoneSettings::SettingsFilePath;
        {
            DravisoneSettings settings;
            QVERIFY(settings.reload());
            settings.setLanguage(BaseDravisoneSettings::ru_RU);
            settings.setLanguage(BaseDravisoneSettings::en_US);
        }
        SettingsSaves::settle(file);
        QCOMPARE(LanguageContext::AutoDetectLanguage(file), QString("en_US"));
        DravisoneSettings settings;
        QVERIFY(settings.reload());
        QCOMPARE(settings.getLanguage(), BaseDravisoneSettings::en_US);
    }
};

QTEST_GUILESS_MAIN(tst_DravisoneLanguage)
#include "tst_DravisoneLanguage.moc"
