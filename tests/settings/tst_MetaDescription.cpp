#include <QtTest>

#include "MetaDescription.h"
#include "MetaDescriptor.h"
#include "SettingsFixture.h"

// The metadata read from the fixture's class info, one field per row.
class tst_MetaDescription : public QObject
{
    Q_OBJECT

    static QVariant field(MetaDescription *record, const QString &field)
    {
        static const QMap<QString, std::function<QVariant(MetaDescription *)>> fields = {
            {"defaultText", [](MetaDescription *r) { return QVariant(r->defaultText); }},
            {"minimum", [](MetaDescription *r) { return QVariant(r->minimum); }},
            {"maximum", [](MetaDescription *r) { return QVariant(r->maximum); }},
            {"step", [](MetaDescription *r) { return QVariant(r->step); }},
            {"typeName", [](MetaDescription *r) { return QVariant(r->typeName); }},
            {"typeId", [](MetaDescription *r) { return QVariant(r->typeId); }},
            {"displayName", [](MetaDescription *r) { return QVariant(r->displayName); }},
            {"visibleBound", [](MetaDescription *r) { return QVariant::fromValue(r->visibleBound); }},
            {"category", [](MetaDescription *r) { return QVariant(r->category); }},
            {"specialKind", [](MetaDescription *r) { return QVariant(r->specialKind); }},
            {"specialArg", [](MetaDescription *r) { return QVariant(r->specialArg); }},
            {"specialArgIsNull", [](MetaDescription *r) { return QVariant(r->specialArg.isNull()); }},
            {"specialType", [](MetaDescription *r) { return QVariant(r->specialType); }},
            {"suffix", [](MetaDescription *r) { return QVariant(r->suffix); }},
            {"prefix", [](MetaDescription *r) { return QVariant(r->prefix); }},
            {"icon", [](MetaDescription *r) { return QVariant(r->icon); }},
            {"extras", [](MetaDescription *r) { return QVariant::fromValue(r->extras); }},
            {"priority", [](MetaDescription *r) { return QVariant(r->priority); }},
            {"showDefault", [](MetaDescription *r) { return QVariant(r->showDefault); }},
            {"readOnly", [](MetaDescription *r) { return QVariant(r->readOnly); }},
            {"editable", [](MetaDescription *r) { return QVariant(r->editable); }},
            {"visible", [](MetaDescription *r) { return QVariant(r->visible); }},
            {"hasMinimum", [](MetaDescription *r) { return QVariant(r->hasMinimum); }},
            {"hasMaximum", [](MetaDescription *r) { return QVariant(r->hasMaximum); }},
            {"hasDefault", [](MetaDescription *r) { return QVariant(r->hasDefault); }},
            {"hasStep", [](MetaDescription *r) { return QVariant(r->hasStep); }},
            {"hasSpecialType", [](MetaDescription *r) { return QVariant(r->hasSpecialType); }},
        };
        return fields.value(field)(record);
    }

    static QMap<QString, QString> map(std::initializer_list<std::pair<QString, QString>> entries)
    {
        return QMap<QString, QString>(entries);
    }

private slots:
    void classInfoFields_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        using M = QMap<QString, QString>;

        // Flags from presence and exact texts.
        QTest::newRow("Editable true") << "Rate" << "editable" << QVariant(true);
        QTest::newRow("Editable True is not editable") << "Scratch" << "editable" << QVariant(false);
        QTest::newRow("NotVisible false still hides") << "Enabled" << "visible" << QVariant(false);
        QTest::newRow("no NotVisible shows") << "Rate" << "visible" << QVariant(true);
        QTest::newRow("ReadOnly empty value is present") << "Enabled" << "readOnly" << QVariant(true);
        QTest::newRow("NoDefault") << "Channels" << "showDefault" << QVariant(false);
        QTest::newRow("without NoDefault") << "Rate" << "showDefault" << QVariant(true);

        // Names.
        QTest::newRow("DisplayName") << "Rate" << "displayName" << QVariant("Heart rate");
        QTest::newRow("DisplayName falls back to name") << "Count" << "displayName" << QVariant("Count");
        QTest::newRow("Category") << "Signal" << "category" << QVariant("VirtualDevices");
        QTest::newRow("Icon") << "Path" << "icon" << QVariant(":/icons/folder.svg");
        QTest::newRow("no Icon is empty") << "Rate" << "icon" << QVariant("");

        // Numbers.
        QTest::newRow("Minimum") << "Rate" << "minimum" << QVariant(1.0);
        QTest::newRow("Maximum") << "Rate" << "maximum" << QVariant(800.0);
        QTest::newRow("Step") << "Rate" << "step" << QVariant(0.1);
        QTest::newRow("Step with f suffix") << "Gain" << "step" << QVariant(0.1);
        QTest::newRow("Minimum negative") << "Gain" << "minimum" << QVariant(-100.0);
        QTest::newRow("Minimum of a point") << "Band" << "minimum" << QVariant(0.0);
        QTest::newRow("Minimum of a point is present") << "Band" << "hasMinimum" << QVariant(true);
        QTest::newRow("Minimum abc") << "Tolerance" << "hasMinimum" << QVariant(false);
        QTest::newRow("no Maximum") << "Tolerance" << "hasMaximum" << QVariant(false);
        QTest::newRow("no Step") << "Tolerance" << "hasStep" << QVariant(false);
        QTest::newRow("Priority") << "Rate" << "priority" << QVariant(3);
        QTest::newRow("Priority abc") << "Count" << "priority" << QVariant(0);
        QTest::newRow("no Priority") << "Path" << "priority" << QVariant(std::numeric_limits<int>::max());

        // Unit texts, kept as written.
        QTest::newRow("Suffix") << "Rate" << "suffix" << QVariant("bpm");
        QTest::newRow("Suffix with blank") << "Count" << "suffix" << QVariant(" Hz");
        QTest::newRow("Prefix keeps marker") << "Rate" << "prefix" << QVariant("!-±");
        QTest::newRow("no Prefix is empty") << "Count" << "prefix" << QVariant("");

        // Extras: only non-empty texts.
        QTest::newRow("Description and Precision")
            << "Rate" << "extras"
            << QVariant::fromValue(M{{"Description", "Beats per minute"}, {"Precision", "1"}});
        QTest::newRow("Placeholder and Suggestions")
            << "Channels" << "extras"
            << QVariant::fromValue(M{{"Placeholder", "comma-separated"}, {"Suggestions", "O1, O2"}});
        QTest::newRow("empty Description left out") << "Gain" << "extras" << QVariant::fromValue(M());

        // Special type.
        QTest::newRow("SpecialType kind") << "Path" << "specialKind" << QVariant("PickFile");
        QTest::newRow("SpecialType arg") << "Path" << "specialArg" << QVariant("*.edf");
        QTest::newRow("SpecialType as written") << "Path" << "specialType" << QVariant("PickFile:*.edf");
        QTest::newRow("SpecialType without colon") << "Band" << "specialKind" << QVariant("Range");
        QTest::newRow("no arg stays null") << "Band" << "specialArgIsNull" << QVariant(true);
        QTest::newRow("no SpecialType") << "Rate" << "hasSpecialType" << QVariant(false);

        // Visibility conditions.
        QTest::newRow("VisibleBound wins over VisibleBinded")
            << "Rate" << "visibleBound" << QVariant::fromValue(M{{"Signal", "ECG"}});
        QTest::newRow("VisibleBinded pieces")
            << "Count" << "visibleBound"
            << QVariant::fromValue(M{{"A", "true"}, {"B", "false"}, {"C", "x:y"}});

        // Default clean-up by type.
        QTest::newRow("number default as written") << "Rate" << "defaultText" << QVariant("60.0");
        QTest::newRow("float suffix removed") << "Gain" << "defaultText" << QVariant("0.5");
        QTest::newRow("exponent kept") << "Tolerance" << "defaultText" << QVariant("1e-6");
        QTest::newRow("enum after last scope") << "Signal" << "defaultText" << QVariant("Random");
        QTest::newRow("enum type name") << "Signal" << "typeName" << QVariant("Enum");
        QTest::newRow("enum type id") << "Signal" << "typeId" << QVariant(2);
        QTest::newRow("string quotes removed") << "Channels" << "defaultText" << QVariant("O1,T3,Fp1");
        QTest::newRow("empty quoted string") << "Path" << "defaultText" << QVariant("");
        QTest::newRow("point default as written")
            << "Band" << "defaultText" << QVariant("QPointF(0.003,0.04)");
        QTest::newRow("Qt colour by its enumeration") << "Tint" << "defaultText" << QVariant("#808080");
        QTest::newRow("default from a call") << "Stamp" << "defaultText" << QVariant("made by a call");
        QTest::newRow("bool default") << "Enabled" << "defaultText" << QVariant("false");
        QTest::newRow("Default present") << "Rate" << "hasDefault" << QVariant(true);
        QTest::newRow("no Default") << "Scratch" << "hasDefault" << QVariant(false);
        QTest::newRow("no Default keeps type") << "Scratch" << "typeName" << QVariant("int");

        QTest::newRow("type name of a map") << "Labels" << "typeName" << QVariant("StringMap");
        QTest::newRow("type name of uchar") << "Level" << "typeName" << QVariant("uchar");
    }

    void classInfoFields()
    {
        QFETCH(QString, property);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        SettingsFixture settings;
        auto *record = settings.getPropertyByName(property);
        QVERIFY2(record, qPrintable(property));
        const QVariant actual = this->field(record, field);
        if (expected.metaType().id() == QMetaType::Double)
            QVERIFY2(qFuzzyCompare(actual.toDouble(), expected.toDouble()),
                     qPrintable(actual.toString()));
        else
            QCOMPARE(actual, expected);
    }

    void subclassEntryHidesBaseEntry()
    {
        DerivedFixture derived;
        QCOMPARE(derived.getPropertyByName("Rate")->suffix, QString(" per minute"));
        QCOMPARE(derived.getPropertyByName("Rate")->getClassInfo("MinWidth"), QString("80"));
        QCOMPARE(derived.metaDescriptor()->getClassName(), QString("DerivedFixture"));
    }

    void classInfoLookup()
    {
        SettingsFixture settings;
        auto *record = settings.getPropertyByName("Signal");
        QCOMPARE(record->clinfo("IconECG"), QString("SignalIconECG"));
        QVERIFY(record->clindex("IconECG") >= 0);
        QCOMPARE(record->getClassInfo("IconECG"), QString(":/icons/ecg.svg"));
        QCOMPARE(record->clindex("IconSine"), -1);
        QVERIFY(record->getClassInfo("IconSine").isNull());
        QVERIFY(record->isEnumType());
        QCOMPARE(QString(record->enumerator().name()), QString("Mode"));
        QVERIFY(!settings.getPropertyByName("Rate")->isEnumType());
    }

    void parsePointOrSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::newRow("point text") << "QPointF(0.003,0.04)" << true << 0.003 << 0.04;
        QTest::newRow("blanks") << "(10, 20)" << true << 10.0 << 20.0;
        QTest::newRow("size text") << "QSize(640,480)" << true << 640.0 << 480.0;
        QTest::newRow("one number") << "5" << false << -1.0 << -1.0;
        QTest::newRow("three numbers") << "1,2,3" << false << -1.0 << -1.0;
        QTest::newRow("semicolon") << "1;2" << false << -1.0 << -1.0;
        QTest::newRow("not numbers") << "x,y" << true << 0.0 << 0.0;
    }

    void parsePointOrSize()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, a);
        QFETCH(double, b);
        double x = -1.0;
        double y = -1.0;
        QCOMPARE(MetaDescription::parsePointOrSize(text, x, y), ok);
        QCOMPARE(x, a);
        QCOMPARE(y, b);
    }

    void setTextValue_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("point with comma") << "Band" << "1,2" << true << QVariant(QPointF(1, 2));
        QTest::newRow("point with semicolon") << "Band" << "1;2" << false << QVariant(QPointF(0.003, 0.04));
        QTest::newRow("integer point truncates") << "Origin" << "1.9,-2.7" << true << QVariant(QPoint(1, -2));
        QTest::newRow("size") << "Area" << "QSize(3,4)" << true << QVariant(QSize(3, 4));
        QTest::newRow("huge size saturates")
            << "Area" << "1e30,1e30" << true
            << QVariant(QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
        QTest::newRow("negative size refused") << "Area" << "1e30,-1e30" << false << QVariant(QSize(640, 480));
        QTest::newRow("number") << "Rate" << "72.5" << true << QVariant(72.5);
        QTest::newRow("number with comma fails") << "Rate" << "72,5" << false << QVariant(60.0);
        QTest::newRow("bool") << "Enabled" << "true" << true << QVariant(true);
        QTest::newRow("enum key") << "Signal" << "ECG" << true
                                  << QVariant::fromValue(SettingsFixture::Mode::ECG);
        QTest::newRow("unknown enum key") << "Signal" << "Square" << false
                                          << QVariant::fromValue(SettingsFixture::Mode::Random);
        QTest::newRow("text") << "Path" << "C:/a.edf" << true << QVariant("C:/a.edf");
    }

    void setTextValue()
    {
        QFETCH(QString, property);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QVariant, value);
        SettingsFixture settings;
        auto *record = settings.getPropertyByName(property);
        QCOMPARE(record->setTextValue(text), ok);
        QCOMPARE(record->getValue(), value);
    }

    void setValueOnReadOnlyRecordFails()
    {
        SettingsFixture settings;
        MetaDescription record;
        record.set(settings.metaObject()->indexOfProperty("Version"), &settings);
        QVERIFY(!record.setValue(8));
        QCOMPARE(record.getValue(), QVariant(7));
    }

    void valueChangedFollowsEveryChange()
    {
        SettingsFixture settings;
        auto *record = settings.getPropertyByName("Rate");
        QSignalSpy spy(record, &AbstractMetaDescription::valueChanged);
        settings.setRate(90.0);
        settings.setRate(90.0);
        settings.setValue("rate", 95.0);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0), QVariant(90.0));
        QCOMPARE(spy.at(1).at(0), QVariant(95.0));
    }

    void setDefaultResetsAndTakesTheValueText()
    {
        SettingsFixture settings;
        auto *rate = settings.getPropertyByName("Rate");
        settings.setRate(100.0);
        QSignalSpy spy(rate, &AbstractMetaDescription::valueChanged);
        rate->setDefault();
        QCOMPARE(settings.getRate(), 60.0);
        QCOMPARE(rate->defaultText, QString("60"));
        QVERIFY(spy.count() >= 1);
        QCOMPARE(spy.last().at(0), QVariant(60.0));

        // A point has no text form: the reset still happens, the text empties.
        auto *band = settings.getPropertyByName("Band");
        settings.setBand(QPointF(1, 1));
        band->setDefault();
        QCOMPARE(settings.getBand(), QPointF(0.003, 0.04));
        QCOMPARE(band->defaultText, QString(""));

        // Without a Default key nothing happens.
        auto *scratch = settings.metaDescriptor()->propertyByName("Scratch");
        settings.setScratch(5);
        scratch->setDefault();
        QCOMPARE(settings.getScratch(), 5);
    }
};

QTEST_GUILESS_MAIN(tst_MetaDescription)
#include "tst_MetaDescription.moc"
