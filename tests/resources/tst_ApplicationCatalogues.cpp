#include "LanguageContext.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

struct Message
{
    QString context;
    QString source;
};

// The texts of one translation source file, with their contexts.
QList<Message> messagesIn(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.append({context, xml.readElementText()});
    }
    return messages;
}

// The texts of every catalogue source file of the program (the application's
// and its libraries'), read from the translation sources.
QList<Message> catalogueMessages()
{
    QList<Message> messages;
    const QDir root(QStringLiteral(KAV_SOURCE_ROOT));
    QDirIterator files(root.path(), {QStringLiteral("*.ts")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Test fixtures and build trees hold catalogues of their own.
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("tests/")) || relative.startsWith(QLatin1String("build")))
            continue;
        messages += messagesIn(path);
    }
    return messages;
}

bool hasCyrillic(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

QString translated(const QString &context, const QString &source)
{
    return QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData());
}

// The texts the program's sources mark for translation (tr(),
// QT_TRANSLATE_NOOP, QCoreApplication::translate with a literal), as the
// toolkit's extractor finds them.
QList<Message> markedMessages(QString *error)
{
    QTemporaryDir dir;
    const QString found = dir.filePath(QStringLiteral("found.ts"));
    QStringList arguments{QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                          QStringLiteral("none"), QStringLiteral("-recursive")};
    for (const char *folder : {"app", "framework", "settings", "dsp", "recordfiles", "acquisition", "widgets", "model",
                               "records"})
        arguments << QStringLiteral(KAV_SOURCE_ROOT "/") + QLatin1String(folder);
    arguments << QStringLiteral("-ts") << found;
    QProcess extractor;
    extractor.start(QStringLiteral(KAV_LUPDATE), arguments);
    if (!extractor.waitForFinished(120000) || extractor.exitCode() != 0) {
        *error = extractor.errorString() + QLatin1Char(' ') + QString::fromLocal8Bit(extractor.readAllStandardError());
        return {};
    }
    return messagesIn(found);
}

} // namespace

// The application's catalogues as the start-up installs them, from the
// resources the application links.
class tst_ApplicationCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LanguageContext::UseFilesInRootDir = false; }

    // Both languages have the application's catalogue and the family
    // program's, as the start-up expects.
    void cataloguesInResources()
    {
        for (const char *code : {"en_US", "ru_RU"}) {
            const QString language = QString::fromLatin1(code);
            QVERIFY(LanguageContext::hasLanguage(language));
            const QStringList files = LanguageContext::catalogues(language);
            QVERIFY2(files.contains(QStringLiteral(":/translations/Kavrolinth_%1.qm").arg(language)),
                     qPrintable(files.join(", ")));
            QVERIFY2(files.contains(QStringLiteral(":/translations/DravisonePro_%1.qm").arg(language)),
                     qPrintable(files.join(", ")));
        }
    }

    // Texts the main window and the device page show as soon as the program
    // starts, many of them written in Russian in the sources, and the buttons
    // of the program's questions.
    void startupTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        struct Text
        {
            const char *context, *source, *english, *russian;
        };
        const Text texts[] = {
            {"DravisoneMainWindow", "Device", "Device", "Устройство"},
            {"DravisoneMainWindow", "Records", "Records", "Записи"},
            {"DravisoneMainWindow", "Settings", "Settings", "Настройки"},
            {"DravisoneMainWindow", "About", "About", "О программе"},
            {"DravisoneMainWindow", "Program info and feedback", "Program info and feedback", "Информация и поддержка"},
            {"DravisoneMainWindow", "Новая версия", "New version", "Новая версия"},
            {"PageDevice", "DeviceSearch", "Device search", "Поиск устройств"},
            {"DeviceSearchWidget", "Устройства не найдены", "No devices found", "Устройства не найдены"},
            {"DeviceSearchWidget", "Устройства c таким названием не найдены", "No devices with name like this",
             "Устройства c таким названием не найдены"},
            {"DeviceSearchWidget", "Start searching", "Start searching", "Начать поиск"},
            {"DeviceSearchWidget", "Подключение к устройству", "Connect to device", "Подключение к устройству"},
            {"DravisoneDeviceButton", "Отметить устройство как \"любимое\"", "Mark device as favorite",
             "Отметить устройство как \"любимое\""},
            {"DravisoneDeviceButton", "к.", "ch", "к."},
            {"EEGRecordingWidget", "Запись", "Record", "Запись"},
            {"EEGRecordingWidget", "Нажмите, что остановить запись файла:", "Click to stop recording the file:",
             "Нажмите, что остановить запись файла:"},
            {"FolderSelectWidget", "Папка для записи:", "Record folder", "Папка для записи:"},
            {"Generic", "ECGTemplate", "ECG template", "Шаблон ЭКГ"},
            {"Generic", "PatientName", "Subject", "Испытуемый"},
            {"DimensionRR", "BPM", "BPM", "уд/мин"},
            {"Generic", "Yes", "Yes", "Да"},
            {"Generic", "No", "No", "Нет"},
            {"Generic", "Ok", "OK", "ОК"},
            {"Generic", "Cancel", "Cancel", "Отмена"},
            {"DataFiltersWidget", "Поканальный монтаж", "Per channel montage", "Поканальный монтаж"},
            {"RecordsTableWidget", "Отрезок", "Segment", "Отрезок"},
            {"PageKavrolinthViewRecord",
             "Нажмите 'Сохранить', чтобы внести изменения в открытый файл\n(все данные этого файла будут "
             "безвозратно перезаписаны)\n\nНажмите 'Сохранить как' для выбора нового имени файла",
             "Click 'Save' to make changes to the open file\n(all data in this file will be irrevocably "
             "overwritten)\n\nClick 'Save As' to select a new file name",
             "Нажмите 'Сохранить', чтобы внести изменения в открытый файл\n(все данные этого файла будут "
             "безвозратно перезаписаны)\n\nНажмите 'Сохранить как' для выбора нового имени файла"},
            {"PageKavrolinthViewRecord", "Все пики, расставленные вручную, будут потеряны.\r\nПродолжить?",
             "All picks placed manually will be lost.\r\nProceed?",
             "Все пики, расставленные вручную, будут потеряны.\r\nПродолжить?"},
            {"PageKavrolinthViewRecord",
             "%1 holds no signal to analyse: it has no signal channels. Annotations in the file: %2.",
             "%1 holds no signal to analyse: it has no signal channels. Annotations in the file: %2.",
             "%1 не содержит сигнала для анализа: в файле нет каналов сигнала. Аннотаций в файле: %2."},
            {"PageKavrolinthViewRecord", "No R peaks were found in channel %1 of %2.",
             "No R peaks were found in channel %1 of %2.", "В канале %1 файла %2 не найдено ни одного R-пика."},
        };
        for (const Text &text : texts) {
            QTest::addRow("%s %s", text.context, text.english)
                << QString::fromUtf8(text.context) << QString::fromUtf8(text.source)
                << QString::fromUtf8(text.english) << QString::fromUtf8(text.russian);
        }
    }

    // Each language on demand, the way the language dialog asks for both.
    void startupTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        QCOMPARE(LanguageContext::translate(context, source, QStringLiteral("en_US")), english);
        QCOMPARE(LanguageContext::translate(context, source, QStringLiteral("ru_RU")), russian);
    }

    // Each text has one home among the catalogues the start-up installs: a
    // class's context lives in the catalogue of the library that holds the
    // class, and the shared context "Generic" is split so that every library
    // carries the texts its own code shows. A context answered by two
    // catalogues drifts apart, and which copy wins depends on load order.
    void everyContextHasOneCatalogue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en_US");
        QTest::newRow("Russian") << QStringLiteral("ru_RU");
    }

    void everyContextHasOneCatalogue()
    {
        QFETCH(QString, language);
        const QStringList files = LanguageContext::catalogues(language);
        QList<std::shared_ptr<QTranslator>> translators;
        for (const QString &file : files) {
            auto translator = std::make_shared<QTranslator>();
            QVERIFY2(translator->load(file), qPrintable(file));
            translators.append(translator);
        }
        QVERIFY2(translators.size() >= 2, qPrintable(files.join(", ")));

        QMap<QString, QSet<QString>> homes; // a context, or a "Generic" text, and the catalogues answering it
        for (const Message &message : catalogueMessages()) {
            const QByteArray context = message.context.toUtf8();
            const QByteArray source = message.source.toUtf8();
            const QString key = message.context == QLatin1String("Generic")
                                    ? message.context + QLatin1String(": ") + message.source
                                    : message.context;
            for (qsizetype i = 0; i < translators.size(); ++i) {
                if (!translators.at(i)->translate(context.constData(), source.constData()).isEmpty())
                    homes[key].insert(QFileInfo(files.at(i)).fileName());
            }
        }
        QVERIFY(homes.contains(QStringLiteral("DravisoneMainWindow")));
        QStringList shared;
        for (auto it = homes.cbegin(); it != homes.cend(); ++it) {
            if (it.value().size() > 1) {
                QStringList names = it.value().values();
                names.sort();
                shared.append(it.key() + QLatin1String(" in ") + names.join(QLatin1String(", ")));
            }
        }
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(QLatin1Char('\n'))));
    }

    // With the English catalogues installed as at start-up, no text of any of
    // the program's catalogues comes out in Cyrillic: a Russian source text
    // without its English entry would.
    void englishHasNoCyrillic()
    {
        const QList<Message> messages = catalogueMessages();
        QVERIFY(messages.size() > 100);
        QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
        QStringList cyrillic;
        for (const Message &message : messages) {
            // The language choices name each language in that language.
            if (message.context == QLatin1String("DravisoneLanguage"))
                continue;
            const QString text = translated(message.context, message.source);
            if (hasCyrillic(text))
                cyrillic.append(message.context + QLatin1String(": ") + message.source + QLatin1String(" -> ") + text);
        }
        cyrillic.removeDuplicates();
        QVERIFY2(cyrillic.isEmpty(), qPrintable(cyrillic.join(QLatin1Char('\n'))));
    }

    // Every text the sources mark for translation has its Russian entry in
    // the catalogues the start-up installs: without one a Russian user reads
    // it in English (or an English user in Russian, for Russian source texts).
    // Texts the program never shows are left out by their context.
    void everyMarkedTextTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("en_US");
        QTest::newRow("Russian") << QStringLiteral("ru_RU");
    }

    void everyMarkedTextTranslated()
    {
        QFETCH(QString, language);
        QString error;
        const QList<Message> messages = markedMessages(&error);
        QVERIFY2(messages.size() > 100, qPrintable(error));
        QList<std::shared_ptr<QTranslator>> translators;
        for (const QString &file : LanguageContext::catalogues(language)) {
            auto translator = std::make_shared<QTranslator>();
            QVERIFY2(translator->load(file), qPrintable(file));
            translators.append(translator);
        }
        // File sizes as text, used by no view; the family program's language
        // setting, which this program's settings do not use.
        const QStringList neverShown{QStringLiteral("Filesize"), QStringLiteral("SettingsWithLanguage")};
        QStringList missing;
        for (const Message &message : messages) {
            if (neverShown.contains(message.context))
                continue;
            const QByteArray context = message.context.toUtf8();
            const QByteArray source = message.source.toUtf8();
            const bool found = std::any_of(translators.cbegin(), translators.cend(), [&](const auto &translator) {
                return !translator->translate(context.constData(), source.constData()).isEmpty();
            });
            // An English source text reads the same without an English entry.
            if (!found && (language == QLatin1String("ru_RU") || hasCyrillic(message.source)))
                missing.append(message.context + QLatin1String(": ") + message.source);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // Microvolts are written one way in every language: the micro sign, never
    // a Latin "u" or the Greek letter mu, which some fonts draw differently;
    // beats per minute too.
    void unitsWrittenOneWay_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("microvolt");
        QTest::newRow("English") << QStringLiteral("en_US") << QStringLiteral("\u00b5V");
        QTest::newRow("Russian") << QStringLiteral("ru_RU") << QStringLiteral("\u043c\u043a\u0412");
    }

    void unitsWrittenOneWay()
    {
        QFETCH(QString, language);
        QFETCH(QString, microvolt);
        QCOMPARE(LanguageContext::setLanguage(language), language);
        static const QRegularExpression latinMicro(QStringLiteral("\\buV\\b|\u03bc"));
        QStringList odd;
        for (const Message &message : catalogueMessages()) {
            const QString text = translated(message.context, message.source);
            if (text.contains(latinMicro))
                odd.append(message.context + QLatin1String(": ") + message.source + QLatin1String(" -> ") + text);
        }
        odd.removeDuplicates();
        QVERIFY2(odd.isEmpty(), qPrintable(odd.join(QLatin1Char('\n'))));
        // The texts the scale fields, the peak menu and the printout show.
        QCOMPARE(translated(QStringLiteral("Generic"), QStringLiteral("uV")), microvolt);
        QVERIFY(translated(QStringLiteral("Generic"), QStringLiteral("uV/mm")).startsWith(microvolt + QLatin1Char('/')));
        QCOMPARE(translated(QStringLiteral("GraphicMenu"), QStringLiteral("uV")), microvolt);
        QVERIFY(translated(QStringLiteral("SignalPrintout"), QStringLiteral("\u043c\u043a\u0412/\u043c\u043c"))
                    .startsWith(microvolt + QLatin1Char('/')));
        // Beats per minute: the generator's rate as the heart rate shows it.
        QCOMPARE(translated(QStringLiteral("Generic"), QStringLiteral("bpm")),
                 translated(QStringLiteral("DimensionRR"), QStringLiteral("BPM")));
    }
};

QTEST_MAIN(tst_ApplicationCatalogues)
#include "tst_ApplicationCatalogues.moc"
