/*
 * Checks the generator settings from four sides: the defaults and limits of the setters, when a
 * change is announced and saved, the trip through XML, and the metadata and translations an editor
 * would show. Properties are mostly reached by name through Qt's property system, so the name in a
 * data row has to match the declared property exactly. Tests that write files work under one
 * temporary directory, and they finish or settle the background save before they look at the file.
 */
#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "LanguageContext.h"
#include "MetaDescription.h"
#include "SettingsSaves.h"
#include "TextHelper.h"
#include "VirtualDevicesSettings.h"

#include <limits>

using Type = GeneratorVirtualDevice::GeneratorType;

class tst_VirtualDevicesSettings : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // QtTest runs init() before every test function and data row, so a directory that could not be
    // created fails here instead of as a puzzling save error later.
    void init() { QVERIFY(m_dir.isValid()); }

    // The same default is listed twice, as the typed value the property returns and as the text in
    // its metadata, because the two are stored separately and could drift apart: 60.0 as a number
    // has to read "60.0" as text.
    void defaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("defaultText");

        QTest::newRow("IsEnabled") << "IsEnabled" << QVariant(false) << "false";
        QTest::newRow("SignalType") << "SignalType" << QVariant::fromValue(Type::Random) << "Random";
        QTest::newRow("GeneratorECGbpm") << "GeneratorECGbpm" << QVariant(60.0) << "60.0";
        QTest::newRow("GeneratorECGHRV") << "GeneratorECGHRV" << QVariant(1.1) << "1.1";
        QTest::newRow("GeneratorSamplingRate") << "GeneratorSamplingRate" << QVariant(125) << "125";
        QTest::newRow("GeneratorBaseFrequency") << "GeneratorBaseFrequency" << QVariant(10.0) << "10.0";
        QTest::newRow("GeneratorSecondFrequency") << "GeneratorSecondFrequency" << QVariant(2.0) << "2.0";
        QTest::newRow("GeneratorAmplitude") << "GeneratorAmplitude" << QVariant(250.0) << "250.0";
        QTest::newRow("GeneratorFrequencyIncrement") << "GeneratorFrequencyIncrement" << QVariant(0.0) << "0.0";
        QTest::newRow("WhiteNoiseAmplitude") << "WhiteNoiseAmplitude" << QVariant(0.0) << "0.0";
        QTest::newRow("GeneratorChannelNames")
            << "GeneratorChannelNames" << QVariant(QStringLiteral("O1,T3,Fp1,Fp2,T4,O2")) << "O1,T3,Fp1,Fp2,T4,O2";
        QTest::newRow("EDFPath") << "EDFPath" << QVariant(QString()) << "";
    }

    void defaults()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, defaultText);

        VirtualDevicesSettings settings;
        QCOMPARE(settings.property(name.toLatin1()), value);
        // The pointer is checked before use, since the lines below would otherwise dereference
        // null for a name the descriptor does not have.
        AbstractMetaDescription *record = settings.metaDescriptor()->propertyByName(name);
        QVERIFY(record);
        QVERIFY(record->editable);
        QVERIFY(record->hasDefault);
        QCOMPARE(record->defaultText, defaultText);
        // IsEnabled is the one row that is hidden and has no category; the other eleven are
        // visible and share "VirtualDevices".
        QCOMPARE(record->visible, name != QLatin1String("IsEnabled"));
        QCOMPARE(record->category,
                 name == QLatin1String("IsEnabled") ? QString() : QStringLiteral("VirtualDevices"));
    }

    // The rows step just outside a limit, or far outside it, to show that a value is moved to the
    // nearest end of its range and not refused. For the sampling rate the range is 10 to 2000, so
    // 5 becomes 10 and 2001 becomes 2000.
    void setterClamps_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");

        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("rate 5 -> 10") << "GeneratorSamplingRate" << QVariant(5) << QVariant(10);
        QTest::newRow("rate 2001 -> 2000") << "GeneratorSamplingRate" << QVariant(2001) << QVariant(2000);
        QTest::newRow("HRV 2.5 -> 2.0") << "GeneratorECGHRV" << QVariant(2.5) << QVariant(2.0);
        QTest::newRow("HRV 0.3 -> 1.0") << "GeneratorECGHRV" << QVariant(0.3) << QVariant(1.0);
        // Every ordered comparison with NaN is false, so a clamp that only asks "below the
        // minimum?" and "above the maximum?" would store it. Here it has to end up as the minimum.
        QTest::newRow("bpm NaN -> minimum") << "GeneratorECGbpm" << QVariant(nan) << QVariant(1.0);
        QTest::newRow("bpm 900 -> 800") << "GeneratorECGbpm" << QVariant(900.0) << QVariant(800.0);
        QTest::newRow("amplitude NaN -> minimum") << "GeneratorAmplitude" << QVariant(nan) << QVariant(1.0);
        QTest::newRow("amplitude 0 -> 1") << "GeneratorAmplitude" << QVariant(0.0) << QVariant(1.0);
        QTest::newRow("base -3 -> 0") << "GeneratorBaseFrequency" << QVariant(-3.0) << QVariant(0.0);
        QTest::newRow("second 101 -> 100") << "GeneratorSecondFrequency" << QVariant(101.0) << QVariant(100.0);
        QTest::newRow("noise 1000 -> 100") << "WhiteNoiseAmplitude" << QVariant(1000.0) << QVariant(100.0);
        QTest::newRow("in range stays") << "GeneratorAmplitude" << QVariant(12.5) << QVariant(12.5);
    }

    void setterClamps()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);

        VirtualDevicesSettings settings;
        QSignalSpy changed(&settings, &AbstractSettings::propertyChanged);
        // setProperty() returns false for a name that is not a declared property, so a misspelt
        // row fails here.
        QVERIFY(settings.setProperty(name.toLatin1(), value));
        QCOMPARE(settings.property(name.toLatin1()), stored);
        // The stored value in each row differs from that property's default, so exactly one
        // announcement is due. A row whose clamped value equals the default would break this
        // count.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), name);
    }

    // NaN compares unequal to everything, itself included. Comparing the raw argument with the
    // stored value would therefore report a change; the comparison has to come after the clamp,
    // where 0.0 meets 0.0.
    void notANumberAtTheMinimumIsNoChange()
    {
        // The increment's default is its minimum: NaN clamps onto it.
        VirtualDevicesSettings settings;
        QSignalSpy changed(&settings, &AbstractSettings::propertyChanged);
        settings.setGeneratorFrequencyIncrement(std::numeric_limits<double>::quiet_NaN());
        settings.setWhiteNoiseAmplitude(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(settings.getGeneratorFrequencyIncrement(), 0.0);
        QCOMPARE(settings.getWhiteNoiseAmplitude(), 0.0);
        QCOMPARE(changed.count(), 0);
    }

    void rateBelowTheMinimumTwice()
    {
        VirtualDevicesSettings settings;
        QSignalSpy spy(&settings, &VirtualDevicesSettings::changedGeneratorSamplingRate);
        settings.setGeneratorSamplingRate(5);
        QCOMPARE(settings.getGeneratorSamplingRate(), 10);
        QCOMPARE(spy.count(), 1);
        // The signal carries the clamped 10, not the 5 that was asked for.
        QCOMPARE(spy.first().first().toInt(), 10);
        // 3 clamps to 10 as well, which is already stored, so the count stays at 1. The reset
        // afterwards goes from 10 to 125 and is a real change.
        settings.setGeneratorSamplingRate(3);
        QCOMPARE(spy.count(), 1);
        settings.resetGeneratorSamplingRate();
        QCOMPARE(settings.getGeneratorSamplingRate(), 125);
        QCOMPARE(spy.count(), 2);
    }

    void savesOnlyRealChanges()
    {
        const QString file = path("VirtualDevices.xml");
        VirtualDevicesSettings settings(file, true);
        // Nothing has been written at this path yet, and reload() still has to return true.
        QVERIFY(settings.reload());
        QSignalSpy saved(&settings, &VXSettings::saved);

        settings.setGeneratorChannelNames("ECG");
        // The save runs in the background, so it is brought to an end before the signal is counted
        // and the file is looked for.
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), 1);
        QVERIFY(QFile::exists(file));

        // Unchanged values, and values that clamp to the stored one, leave
        // the file alone.
        QVERIFY(QFile::remove(file));
        // This and the next five calls repeat what is already stored: the name set above and the
        // defaults of the other properties.
        settings.setGeneratorChannelNames("ECG");
        settings.setGeneratorSamplingRate(125);
        settings.setGeneratorECGHRV(1.1);
        settings.setSignalType(Type::Random);
        settings.setEDFPath(QString());
        settings.setIsEnabled(false);
        // 1.1 to 2.0 is the only real change of this group. The 7.0 that follows clamps to 2.0, so
        // the count rises from 1 to 2 and no further.
        settings.setGeneratorECGHRV(2.0);
        settings.setGeneratorECGHRV(7.0);
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), 2);
        QVERIFY(QFile::exists(file));
        // Removing the file makes a needless save visible: if one happened, the file would be
        // back.
        QVERIFY(QFile::remove(file));
        settings.setGeneratorECGHRV(2.5);
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), 2);
        QVERIFY(!QFile::exists(file));
    }

    void xmlRoundTrip()
    {
        // The "data" directory does not exist yet in m_dir, so it has to be created on the way to
        // the first save.
        const QString file = path("data/VirtualDevices.xml");
        {
            // The block ends the life of the writing object before the file is read, so the values
            // below can only come from the file.
            VirtualDevicesSettings settings(file, true);
            QVERIFY(settings.reload());
            settings.setIsEnabled(true);
            settings.setSignalType(Type::ECG);
            settings.setGeneratorECGbpm(72.5);
            settings.setGeneratorECGHRV(1.35);
            settings.setGeneratorSamplingRate(500);
            settings.setGeneratorBaseFrequency(12.3);
            settings.setGeneratorSecondFrequency(4.5);
            settings.setGeneratorAmplitude(1234.5);
            settings.setGeneratorFrequencyIncrement(0.7);
            settings.setWhiteNoiseAmplitude(0.05);
            // The ampersand and the angle brackets would make the XML malformed if they were
            // written without escaping. The path below adds quotes and Cyrillic letters to check
            // the encoding.
            settings.setGeneratorChannelNames("I, II, III & <aVR>");
            settings.setEDFPath(QStringLiteral("/home/user/Записи/rec \"1\".edf"));
        }
        const QString text = QString::fromUtf8([&] {
            // The last save may still be under way after the settings object is gone, so it is
            // settled before the file is opened. A file that cannot be opened gives an empty text,
            // and the checks below then fail and print it.
            SettingsSaves::settle(file);
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        QVERIFY2(text.contains(QLatin1String("<VirtualDevicesSettings")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("<SignalType>ECG</SignalType>")), qPrintable(text));

        // The second argument is false for this reader; the tests that expect their changes to
        // reach the file pass true.
        VirtualDevicesSettings loaded(file, false);
        QVERIFY(loaded.reload());
        QCOMPARE(loaded.getIsEnabled(), true);
        QCOMPARE(loaded.getSignalType(), Type::ECG);
        QCOMPARE(loaded.getGeneratorECGbpm(), 72.5);
        QCOMPARE(loaded.getGeneratorECGHRV(), 1.35);
        QCOMPARE(loaded.getGeneratorSamplingRate(), 500);
        QCOMPARE(loaded.getGeneratorBaseFrequency(), 12.3);
        QCOMPARE(loaded.getGeneratorSecondFrequency(), 4.5);
        QCOMPARE(loaded.getGeneratorAmplitude(), 1234.5);
        QCOMPARE(loaded.getGeneratorFrequencyIncrement(), 0.7);
        QCOMPARE(loaded.getWhiteNoiseAmplitude(), 0.05);
        QCOMPARE(loaded.getGeneratorChannelNames(), QStringLiteral("I, II, III & <aVR>"));
        QCOMPARE(loaded.getEDFPath(), QStringLiteral("/home/user/Записи/rec \"1\".edf"));

        // Out-of-range values in the file are clamped on the way in.
        VirtualDevicesSettings edited;
        // Only two properties are given. The limits apply here as in the setters: 1 becomes 10 and
        // 9 becomes 2.0.
        QVERIFY(edited.loadFromXMLString(
            "<VirtualDevicesSettings><GeneratorSamplingRate>1</GeneratorSamplingRate>"
            "<GeneratorECGHRV>9</GeneratorECGHRV></VirtualDevicesSettings>"));
        QCOMPARE(edited.getGeneratorSamplingRate(), 10);
        QCOMPARE(edited.getGeneratorECGHRV(), 2.0);
    }

    void editorMetadata()
    {
        VirtualDevicesSettings settings;
        AbstractMetaDescriptor *descriptor = settings.metaDescriptor();
        // Twelve properties, the same number as the rows in defaults_data(); a new property needs
        // a change in both places.
        QCOMPARE(descriptor->count(), 12);

        AbstractMetaDescription *signal = descriptor->propertyByName("SignalType");
        QVERIFY(signal->isEnumType());
        QCOMPARE(signal->typeName, QStringLiteral("Enum"));
        const QMetaEnum types = signal->enumerator();
        QCOMPARE(types.keyCount(), 7);

        // Every visibility condition names SignalType and real waveforms, so
        // none of them silently never (or always) holds.
        int bound = 0;
        // Walks the conditions of every property. The values are texts, so a misspelt waveform
        // would be no compile error and would only show up here.
        for (int i = 0; i < descriptor->count(); ++i) {
            AbstractMetaDescription *record = descriptor->at(i);
            for (auto it = record->visibleBound.cbegin(); it != record->visibleBound.cend(); ++it) {
                ++bound;
                QCOMPARE(it.key(), QStringLiteral("SignalType"));
                // A condition may join several waveforms with "|" or "&&". Splitting on both
                // leaves single names, possibly with a leading "!".
                const QList<QString> terms =
                    TextHelper::multisplit(it.value(), {"|", "&&"}, Qt::SkipEmptyParts);
                QVERIFY(!terms.isEmpty());
                for (QString term : terms) {
                    if (term.startsWith(QLatin1Char('!')))
                        term.remove(0, 1);
                    // keyToValue() returns -1 for a name the enum does not have.
                    QVERIFY2(types.keyToValue(term.toLatin1()) >= 0, qPrintable(record->name + ": " + term));
                }
            }
        }
        // Without this count the loops would also pass if the conditions were missing altogether.
        QCOMPARE(bound, 6);

        AbstractMetaDescription *amplitude = descriptor->propertyByName("GeneratorAmplitude");
        QCOMPARE(amplitude->prefix, QStringLiteral("!-±"));
        QCOMPARE(amplitude->suffix, QStringLiteral(" uV"));
        // The precision is the number of decimals and has to suit the step: one decimal for 0.1
        // here, two for the 0.01 of GeneratorECGHRV below.
        QCOMPARE(amplitude->extras.value("Precision"), QStringLiteral("1"));
        QVERIFY(amplitude->hasMinimum && amplitude->hasMaximum && amplitude->hasStep);
        QCOMPARE(amplitude->minimum, 1.0);
        QCOMPARE(amplitude->maximum, 10000.0);
        QCOMPARE(amplitude->step, 0.1);

        AbstractMetaDescription *path = descriptor->propertyByName("EDFPath");
        QCOMPARE(path->specialKind, QStringLiteral("PickFile"));
        QCOMPARE(path->specialArg, QStringLiteral("*.edf"));

        AbstractMetaDescription *hrv = descriptor->propertyByName("GeneratorECGHRV");
        QCOMPARE(hrv->step, 0.01);
        QCOMPARE(hrv->extras.value("Precision"), QStringLiteral("2"));
        QCOMPARE(descriptor->propertyByName("GeneratorECGbpm")->suffix, QStringLiteral(" bpm"));
    }

    void translations_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");

        // The category is looked up with the prefix "6.", while the records in defaults() carry
        // plain "VirtualDevices".
        QTest::newRow("category") << "Generic" << "6.VirtualDevices" << "Virtual devices" << "Виртуальные устройства";
        QTest::newRow("signal") << "Generic" << "SignalType" << "Generator signal" << "Тип сигнала генератора";
        QTest::newRow("bpm") << "Generic" << "GeneratorECGbpm" << "Heart rate" << "Частота пульса";
        QTest::newRow("hrv") << "Generic" << "GeneratorECGHRV" << "HRV" << "ВСР";
        QTest::newRow("rate") << "Generic" << "GeneratorSamplingRate" << "Generator sampling rate"
                              << "Частота дискретизации генератора";
        QTest::newRow("base") << "Generic" << "GeneratorBaseFrequency" << "Generator base frequency"
                              << "Несущая частота генератора";
        QTest::newRow("second") << "Generic" << "GeneratorSecondFrequency" << "Generator secondary frequency"
                                << "Вторичная частота генератора";
        QTest::newRow("amplitude") << "Generic" << "GeneratorAmplitude" << "Generator amplitude"
                                   << "Амплитуда сигнала генератора";
        QTest::newRow("increment") << "Generic" << "GeneratorFrequencyIncrement" << "Generator frequency increment"
                                   << "Инкремент частоты генератора";
        QTest::newRow("noise") << "Generic" << "WhiteNoiseAmplitude" << "White noise amplitude"
                               << "Амплитуда белого шума";
        QTest::newRow("channels") << "Generic" << "GeneratorChannelNames" << "Generator channels"
                                  << "Названия каналов генератора";
        QTest::newRow("file") << "Generic" << "EDFPath" << "Virtual EDF device file"
                              << "Файл виртуального EDF-устройства";
        QTest::newRow("unit") << "Generic" << "bpm" << "BPM" << "уд/мин";
        QTest::newRow("sine") << "GeneratorType" << "Sine" << "Sine" << "Синус";
        QTest::newRow("saw") << "GeneratorType" << "Saw" << "Saw" << "Пила";
        QTest::newRow("random") << "GeneratorType" << "Random" << "Random" << "Шум";
        QTest::newRow("meander") << "GeneratorType" << "Meander" << "Meander" << "Меандр";
        // The English text differs from the key here, so this row also shows that the English
        // table is consulted. In a row such as "Sine" the key and the English text are the same.
        QTest::newRow("double sine") << "GeneratorType" << "DoubleSine" << "Two sine waves sum"
                                     << "Сумма двух синусов";
        QTest::newRow("modulated sine") << "GeneratorType" << "ModulatedSine" << "Modulated sine"
                                        << "Модулированный синус";
        QTest::newRow("ECG") << "GeneratorType" << "ECG" << "ECG" << "ЭКГ";
    }

    void translations()
    {
        QFETCH(QString, context);
        QFETCH(QString, text);
        QFETCH(QString, english);
        QFETCH(QString, russian);

        // The language is passed with each call, so the result does not depend on the locale of
        // the machine running the test.
        QCOMPARE(LanguageContext::translate(context, text, "en_US"), english);
        QCOMPARE(LanguageContext::translate(context, text, "ru_RU"), russian);
    }

private:
    // One directory serves all tests of this object and is removed with it. Files outlive the test
    // that wrote them, so tests that save use different paths.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_VirtualDevicesSettings)
#include "tst_VirtualDevicesSettings.moc"
