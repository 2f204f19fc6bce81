/*
 * Pins down what a VXSettings object reports about its properties in three output forms: JSON
 * capability objects, bracketed text, and a components XML document. The JSON tests query
 * SettingsFixture through capabilitiesOf(), while the text and XML tests mostly use two small
 * classes declared here, so the whole expected output can be spelled out. Test functions build
 * their own settings objects and share just the temporary folder. The translation test also
 * changes application-wide state by installing a translator, which it has to remove before it
 * ends.
 */
#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "SettingsFixture.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTranslator>

namespace {

// Translates a fixed set of (context, text) pairs, as a loaded catalogue would.
class TableTranslator : public QTranslator
{
public:
    // Public so that a test can fill it, and extend it while the translator is installed.
    QHash<QPair<QString, QString>, QString> table;

    // A pair that is not in the table yields a null QString, which Qt takes as "no translation"
    // and so falls back to the source text. The disambiguation and plural arguments are ignored.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return table.value({QString::fromUtf8(context), QString::fromUtf8(sourceText)});
    }
    // The base class reports empty when no catalogue is loaded, and installTranslator() returns
    // false for an empty translator, so the check on its result would fail without this override.
    bool isEmpty() const override { return false; }
};

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with non-empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

// The smallest class with both a ranged number and a plain bool. Class info is tied to a property
// by name prefix: "HPFStep" supplies the step "0.1" that propertyText() expects for HPF.
class FilterSettings : public VXSettings
{
    Q_OBJECT
    KAV_SETTING_RANGE(double, HPF, 0, 0, 200)
    Q_CLASSINFO("HPFStep", "0.1")
    Q_CLASSINFO("HPFSuffix", " Hz")
    KAV_SETTING(bool, AdvancedSettings, false)
public:
    using VXSettings::VXSettings;
    // The components writers are for subclasses; the tests call them directly.
    using VXSettings::writeComponentsToFile;
    using VXSettings::writeComponentsToString;
};

// Pairs a KAV_SETTING property with a plain Q_PROPERTY. componentsDocument() expects Note in the
// XML and no element for Unsaved.
class NotesSettings : public VXSettings
{
    Q_OBJECT
    KAV_SETTING(QString, Note, "")
    Q_PROPERTY(int Unsaved READ getUnsaved WRITE setUnsaved)
public:
    using VXSettings::VXSettings;
    // A fixed non-zero value, so Unsaved would show up as an extra element if it were ever
    // written. The empty setter keeps the property writable.
    int getUnsaved() const { return 3; }
    void setUnsaved(int) {}
};

class tst_VXSettingsCapabilities : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Passes true so that hidden and non-editable properties can be found as well. The name
    // comparison is case-sensitive.
    static QJsonObject capabilitiesOf(VXSettings &settings, const QString &name)
    {
        const QJsonArray all = settings.getAllCapabilitiesJson(true);
        for (const QJsonValue &value : all) {
            if (value.toObject().value("name").toString() == name)
                return value.toObject();
        }
        // For an unknown name the caller gets an object without keys: keys() is empty and value()
        // is undefined.
        return QJsonObject();
    }

private slots:
    // Runs before the other slots; if it fails, Qt Test skips them. The components tests write
    // their files into this folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row lists the exact member set for one fixture property. No translator is installed
    // here, so no row has a "nameTranslated" or "suffixTranslated" member, yet "enumTranslations"
    // is expected even then.
    void memberPresence_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QStringList>("members");
        const QStringList base = {"name", "type", "value", "default"};
        QTest::newRow("hidden read-only") << "Enabled" << base + QStringList{"readOnly", "hidden"};
        QTest::newRow("enumeration") << "Signal"
                                     << base + QStringList{"category", "enum", "enumTranslations"};
        QTest::newRow("bounded number with units")
            << "Rate"
            << base + QStringList{"min", "max", "step", "Precision", "Description", "description",
                                  "suffix", "prefix", "visibleBound"};
        QTest::newRow("visibility from the older key")
            << "Count" << base + QStringList{"min", "max", "step", "suffix", "visibleBound"};
        QTest::newRow("empty description left out") << "Gain" << base + QStringList{"min", "max", "step"};
        // The minimum is left out of the JSON, whereas the text form prints it as 0; see
        // propertyTextOfUndeclaredBounds().
        QTest::newRow("unparsable minimum") << "Tolerance" << base;
        QTest::newRow("no default shown")
            << "Channels" << base + QStringList{"Placeholder", "Suggestions", "hideDefault"};
        QTest::newRow("file picker")
            << "Path" << base + QStringList{"specialType", "pickOption", "pickExtensions"};
        QTest::newRow("range") << "Band" << base + QStringList{"min", "specialType", "pickOption"};
        QTest::newRow("string list") << "Stamp" << base + QStringList{"specialType", "pickOption"};
        QTest::newRow("byte array") << "Blob" << base;
        // Spells out its members instead of extending base, because "default" must be absent.
        QTest::newRow("not editable, no default") << "Scratch" << QStringList{"name", "type", "value", "hidden"};
    }

    void memberPresence()
    {
        QFETCH(QString, property);
        QFETCH(QStringList, members);
        SettingsFixture settings;
        QStringList keys = capabilitiesOf(settings, property).keys();
        keys.sort();
        // Both lists are sorted since QCOMPARE on lists depends on order. Comparing whole lists
        // catches an unexpected member as well as a missing one.
        members.sort();
        QCOMPARE(keys, members);
    }

    void memberValues()
    {
        SettingsFixture settings;
        // Differs from the declared default of 60.0, so mixing up "value" and "default" would be
        // noticed.
        settings.setRate(72.5);
        const QJsonObject rate = capabilitiesOf(settings, "Rate");
        QCOMPARE(rate.value("type").toString(), QString("double"));
        QCOMPARE(rate.value("value").toDouble(), 72.5);
        // The default is the declared text, "60.0" with its decimal, while "value" is a JSON
        // number. toString() on a number gives an empty string, so this also checks the type.
        QCOMPARE(rate.value("default").toString(), QString("60.0"));
        QCOMPARE(rate.value("min").toDouble(), 1.0);
        QCOMPARE(rate.value("max").toDouble(), 800.0);
        QCOMPARE(rate.value("step").toDouble(), 0.1);
        QCOMPARE(rate.value("suffix").toString(), QString("bpm"));
        QCOMPARE(rate.value("prefix").toString(), QString("±"));
        QCOMPARE(rate.value("Description").toString(), QString("Beats per minute"));
        QCOMPARE(rate.value("description").toString(), QString("Beats per minute"));
        QCOMPARE(rate.value("Precision").toString(), QString("1"));
        // VisibleBound wins over VisibleBinded.
        QCOMPARE(rate.value("visibleBound").toString(), QString("Signal:ECG"));

        // The last entry contains a second colon, which must come through unchanged.
        QCOMPARE(capabilitiesOf(settings, "Count").value("visibleBound").toString(),
                 QString("A:true;B:false;C:x:y"));
        QCOMPARE(capabilitiesOf(settings, "Count").value("suffix").toString(), QString(" Hz"));

        const QJsonObject signal = capabilitiesOf(settings, "Signal");
        QCOMPARE(signal.value("type").toString(), QString("Enum"));
        QCOMPARE(signal.value("value").toString(), QString("Random"));
        QCOMPARE(signal.value("default").toString(), QString("Random"));
        QCOMPARE(signal.value("enum").toArray(), QJsonArray({"Sine", "Random", "ECG"}));
        QCOMPARE(signal.value("enumTranslations").toArray(), QJsonArray({"Sine", "Random", "ECG"}));

        const QJsonObject path = capabilitiesOf(settings, "Path");
        // Joins the other two members with a colon: "PickFile" and "*.edf" give "PickFile:*.edf".
        QCOMPARE(path.value("specialType").toString(), QString("PickFile:*.edf"));
        QCOMPARE(path.value("pickOption").toString(), QString("PickFile"));
        QCOMPARE(path.value("pickExtensions").toString(), QString("*.edf"));

        const QJsonObject enabled = capabilitiesOf(settings, "Enabled");
        // Compared as QJsonValue because toBool() would also return false for a missing member.
        QCOMPARE(enabled.value("value"), QJsonValue(false));
        QCOMPARE(enabled.value("hidden"), QJsonValue(true));
        QCOMPARE(enabled.value("readOnly"), QJsonValue(true));
        QCOMPARE(capabilitiesOf(settings, "Channels").value("hideDefault"), QJsonValue(true));
    }

    void choicesAndTranslations()
    {
        SettingsFixture settings;
        // Choices set at run time are reported under "enums" and "enumsTranslations", apart from
        // the "enum" and "enumTranslations" members of a real enumeration.
        settings.getPropertyByName("Stamp")->choices = {"en_US", "ru_RU"};

        TableTranslator translator;
        translator.table = {
            {{"Generic", "Rate"}, "Частота"},
            {{"Generic", "VirtualDevices"}, "Виртуальные устройства"},
            {{"Generic", "bpm"}, "уд/мин"},
            {{"Generic", "Beats per minute"}, "Удары в минуту"},
            {{"Generic", "ru_RU"}, "Русский"},
            {{"Mode", "ECG"}, "ЭКГ"},
            // Translations in another context do not count.
            {{"Mode", "Rate"}, "wrong context"},
        };
        QVERIFY(QCoreApplication::installTranslator(&translator));

        const QJsonObject rate = capabilitiesOf(settings, "Rate");
        QCOMPARE(rate.value("nameTranslated").toString(), QString("Частота"));
        QCOMPARE(rate.value("suffixTranslated").toString(), QString("уд/мин"));
        // The capitalised member keeps the source text; the lower-case one carries the
        // translation.
        QCOMPARE(rate.value("Description").toString(), QString("Beats per minute"));
        QCOMPARE(rate.value("description").toString(), QString("Удары в минуту"));
        // "!-" marks a unit shown as written; nothing translates the bare text here.
        QVERIFY(!rate.contains("prefixTranslated"));

        const QJsonObject signal = capabilitiesOf(settings, "Signal");
        QVERIFY(!signal.contains("nameTranslated"));
        QCOMPARE(signal.value("categoryTranslated").toString(), QString("Виртуальные устройства"));
        // Enumerators are looked up in the "Mode" context, and those without an entry keep their
        // own name, so the array stays parallel to "enum".
        QCOMPARE(signal.value("enumTranslations").toArray(), QJsonArray({"Sine", "Random", "ЭКГ"}));

        const QJsonObject stamp = capabilitiesOf(settings, "Stamp");
        QCOMPARE(stamp.value("enums").toArray(), QJsonArray({"en_US", "ru_RU"}));
        QCOMPARE(stamp.value("enumsTranslations").toArray(), QJsonArray({"en_US", "Русский"}));

        // The translator is still installed, so the next query must pick up the new entry:
        // translations are looked up per call.
        translator.table.insert({"Generic", "±"}, "plus-minus");
        QCOMPARE(capabilitiesOf(settings, "Rate").value("prefixTranslated").toString(), QString("plus-minus"));

        // Later tests expect untranslated output, so the translator must not stay installed. The
        // query that follows shows the translated members disappear with it.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(!capabilitiesOf(settings, "Rate").contains("nameTranslated"));
    }

    void visibleEditableSelection()
    {
        SettingsFixture settings;
        QStringList all;
        for (const QJsonValue &value : settings.getAllCapabilitiesJson(true))
            all << value.toObject().value("name").toString();
        // Compares order as well as content: the JSON array follows getPropertiesNames().
        QCOMPARE(all, settings.getPropertiesNames());

        QStringList shown;
        for (const QJsonValue &value : settings.getAllCapabilitiesJson(false))
            shown << value.toObject().value("name").toString();
        // Starting from the full list and removing two names also checks that the remaining order
        // is unchanged.
        QStringList expected = all;
        expected.removeOne("Enabled"); // NotVisible
        expected.removeOne("Scratch"); // not editable
        QCOMPARE(shown, expected);
    }

    void propertyText()
    {
        FilterSettings settings;
        settings.setHPF(0.5);
        // Two adjacent raw literals form one string. Field order is part of the format, and whole
        // numbers print without decimals. The " Hz" suffix does not appear in this form.
        const QString hpf = R"(["name"="HPF", "type"="double", "default"="0", "value"="0.5", )"
                            R"("minimum"="0", "maximum"="200", "step"="0.1"])";
        QCOMPARE(settings.getPropertyCapabilities(QStringLiteral("HPF")),
                 (QMap<QString, QString>{{"HPF", hpf}}));
        // Unlike the other by-name operations, the name must match exactly.
        QVERIFY(settings.getPropertyCapabilities(QStringLiteral("hpf")).isEmpty());

        // One single-entry map per property, in declaration order. The bool entry has no minimum,
        // maximum or step.
        const QList<QMap<QString, QString>> all = settings.getAllCapabilities();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0), (QMap<QString, QString>{{"HPF", hpf}}));
        QCOMPARE(all.at(1),
                 (QMap<QString, QString>{
                     {"AdvancedSettings",
                      R"(["name"="AdvancedSettings", "type"="bool", "default"="false", "value"="false"])"}}));
    }

    void propertyTextOfUndeclaredBounds()
    {
        SettingsFixture settings;
        // The current value is formatted from the number, giving "2.5e-07", while the default
        // stays as declared, "1e-6".
        settings.setTolerance(2.5e-7);
        // Minimum "abc" does not parse; numbers always print their bounds.
        QCOMPARE(settings.getPropertyCapabilities(QStringLiteral("Tolerance")).value("Tolerance"),
                 QString(R"(["name"="Tolerance", "type"="double", "default"="1e-6", "value"="2.5e-07", )"
                         R"("minimum"="0", "maximum"="0", "step"="0"])"));
        QCOMPARE(settings.getPropertyCapabilities(QStringLiteral("Gain")).value("Gain"),
                 QString(R"(["name"="Gain", "type"="float", "default"="0.5", "value"="0.5", )"
                         R"("minimum"="-100", "maximum"="200", "step"="0.1"])"));
    }

    void componentsDocument()
    {
        FilterSettings filter;
        filter.setHPF(0.5);
        NotesSettings notes;
        notes.setNote("a < b & c");
        // Holds plain pointers to objects on this stack, which keep ownership and must outlive the
        // calls below.
        QList<VXSettings *> list = {&filter, &notes};
        const QString file = m_dir.filePath("components.xml");
        QVERIFY(VXSettings::saveListFromString(list, file));
        // Compared byte for byte, so the four-space indent, the escaping of "<" and "&" and the
        // final newline all count.
        const QByteArray expected = "<?xml version=\"1.0\"?>\n"
                                    "<Component>\n"
                                    "    <FilterSettings>\n"
                                    "        <HPF>0.5</HPF>\n"
                                    "        <AdvancedSettings>false</AdvancedSettings>\n"
                                    "    </FilterSettings>\n"
                                    "    <NotesSettings>\n"
                                    "        <Note>a &lt; b &amp; c</Note>\n"
                                    "    </NotesSettings>\n"
                                    "</Component>\n";
        QCOMPARE(readAll(file), expected);

        // Handed over unopened: the writer is expected to open the device and close it again.
        // data() stays readable after closing.
        QBuffer buffer;
        FilterSettings::writeComponentsToFile(buffer, list);
        QCOMPARE(buffer.data(), expected);
        QVERIFY(!buffer.isOpen());

        // The class element reads back into a fresh object.
        FilterSettings copy;
        QXmlStreamReader reader(expected);
        copy.metaDescriptor()->loadXmlContent(QStringLiteral("NotesSettings"), reader);
        // A new FilterSettings starts with HPF at 0, so 0.5 must have come from the document.
        QCOMPARE(copy.getHPF(), 0.5);
    }

    void componentsDocumentEdges()
    {
        QList<VXSettings *> empty;
        const QString file = m_dir.filePath("empty.xml");
        QVERIFY(VXSettings::saveListFromString(empty, file));
        // With nothing to write, the root element still appears, in its self-closing form.
        QCOMPARE(readAll(file), QByteArray("<?xml version=\"1.0\"?>\n<Component/>\n"));

        FilterSettings filter;
        // The null comes first, so the check shows it is skipped without ending the loop before
        // the filter.
        QList<VXSettings *> withNull = {nullptr, &filter};
        QVERIFY(FilterSettings::writeComponentsToString(withNull).contains("<FilterSettings>"));

        // A path whose folder is missing cannot be written.
        QVERIFY(!VXSettings::saveListFromString(withNull, m_dir.filePath("missing/components.xml")));
        QVERIFY(!QFile::exists(m_dir.filePath("missing/components.xml")));
    }
};

// Creates a QCoreApplication without a GUI, which installTranslator() needs. The .moc include that
// follows is required because the Q_OBJECT classes are declared in this source file rather than in
// a header.
QTEST_GUILESS_MAIN(tst_VXSettingsCapabilities)
#include "tst_VXSettingsCapabilities.moc"
