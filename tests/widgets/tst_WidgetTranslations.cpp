/*
 * Checks the Russian and English texts of the widgets in two data-driven tests. Each row first
 * makes its language current through LanguageContext, then compares a looked-up text with the
 * expected one. kitTexts asks Qt's translation lookup directly, while fileFilters takes the
 * composed filter string from SpecialPropertyView. The chosen language is process-wide and stays
 * set after a row, so every row has to set its own.
 */
#include "LanguageContext.h"
#include "SpecialPropertyView.h"

#include <QCoreApplication>
#include <QtTest>

// The kit's texts under each interface language, installed as the application
// installs it. Rows alternate languages so that a text missing from one
// catalogue shows up as the other language's text left in place.
class tst_WidgetTranslations : public QObject
{
    Q_OBJECT

private slots:
    // Has to be set before a language is chosen: kitTexts expects the catalogues under the
    // resource prefix ":/translations/".
    void initTestCase() { LanguageContext::UseFilesInRootDir = false; }

    void kitTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");

        struct Text {
            const char *context;
            const char *source;
            const char *english;
            const char *russian;
        };
        // Source texts are themselves in either language, so neither language can do without a
        // catalogue: "Ключ" needs the English one and "Save" the Russian one.
        const Text texts[] = {
            {"SpecialPropertyView", "Любой файл", "Any file", "Любой файл"},
            {"SpecialPropertyView", "Open", "Open", "Открыть"},
            {"BasePropertyView", "Set default to", "Set default to", "Установить по умолчанию"},
            {"Generic", "Save", "Save", "Сохранить"},
            {"Generic", "Cancel", "Cancel", "Отмена"},
            {"Generic", "Image", "Image", "Изображение"},
            {"Generic", "Video", "Video", "Видео"},
            {"ColorThemeEnum", "System", "System", "Системная"},
            {"ColorThemeEnum", "Light", "Light", "Светлая"},
            {"ColorThemeEnum", "Dark", "Dark", "Тёмная"},
            {"KeyValueWidget", "Ключ", "Key", "Ключ"},
            {"MultilineKeyValueTable", "Key already exists!", "Key already exists!", "Ключ уже существует!"},
            {"NoticeBar", "Close", "Close", "Закрыть"},
        };
        for (const Text &text : texts) {
            for (const char *language : {"ru_RU", "en_US"}) {
                const bool russian = QByteArray(language) == "ru_RU";
                // The language codes are plain ASCII, but the texts hold Cyrillic and have to be
                // read as UTF-8.
                QTest::addRow("%s %s %s", language, text.context, text.source)
                    << QString::fromLatin1(language) << QString::fromUtf8(text.context)
                    << QString::fromUtf8(text.source)
                    << QString::fromUtf8(russian ? text.russian : text.english);
            }
        }
    }

    void kitTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // Checked before the language is set, so that an unlisted catalogue fails here and not as
        // a wrong text below.
        QVERIFY(LanguageContext::catalogues(language).contains(
            QStringLiteral(":/translations/Widgets_%1.qm").arg(language)));
        QCOMPARE(LanguageContext::setLanguage(language), language);
        // translate() returns the source text when no installed translator knows it. "Open"
        // missing from the Russian catalogue would come back as "Open" and fail against "Открыть".
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()),
                 expected);
    }

    // The texts as the file pickers receive them.
    void fileFilters_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("filter");
        // An empty argument and "*.*" both stand for any file. That label joins its pattern
        // without a space, whereas the image label has one.
        QTest::newRow("any, English") << "en_US" << "" << "Any file(*.*)";
        QTest::newRow("any, Russian") << "ru_RU" << "*.*" << "Любой файл(*.*)";
        QTest::newRow("image, Russian") << "ru_RU" << "Image" << "Изображение (*.jpg *.png *.jpeg *.bmp)";
        QTest::newRow("image, English") << "en_US" << "Image" << "Image (*.jpg *.png *.jpeg *.bmp)";
    }

    void fileFilters()
    {
        QFETCH(QString, language);
        QFETCH(QString, argument);
        QFETCH(QString, filter);
        QCOMPARE(LanguageContext::setLanguage(language), language);
        QCOMPARE(SpecialPropertyView::fileFilter(argument), filter);
    }
};

QTEST_MAIN(tst_WidgetTranslations)
#include "tst_WidgetTranslations.moc"
