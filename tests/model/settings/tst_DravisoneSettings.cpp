/*
 * Checks how the settings objects hold, clamp, announce, store and reload their values, and how
 * those values reach the band vocabulary, the update check and the label presets. Before each test
 * function init() points the static SettingsFilePath at a new temporary folder, and the settings
 * objects are built after that. The helpers reach properties by name through the meta descriptor
 * and the Qt meta-object, so one test body can serve many properties and both settings classes,
 * fed by the rows of its _data function. Files are written in the background, so tests that count
 * saved signals call finishBackgroundSave() first.
 */
#include <QtTest>

#include "AbstractMetaDescriptor.h"
#include "DravisoneSettings.h"
#include "KavrolinthCommon.h"
#include "LanguageContext.h"
#include "PostProcessingSettings.h"
#include "RecordLabel.h"
#include "RecordLabelsModel.h"
#include "TestSupport.h"
#include "VersionChecker.h"
#include "VirtualDevicesSettings.h"

#include <QMetaEnum>
#include <QMetaProperty>

#include <cmath>
#include <memory>

namespace {

// The order matters here: propertiesInDeclarationOrder() compares the list element by element, and
// visibility_data() sorts its expectations by it. A new property has to be entered at its declared
// place, not at the end.
const QStringList baseProperties = {
    "Language", "StartDeviceSearchOnStartup", "AdvancedSettings", "HPF", "LPF", "BSF", "BSF2",
    "UseFIRFilter", "HPFOrder", "LPFOrder", "HPFOrderFIR", "LPFOrderFIR", "FullScreen", "VisualYScale",
    "VisualXSeconds", "VisualYOfflineScaleuVPerMM", "VisualXOfflineMMPerSecond", "VisualAntialiasing",
    "VisualRawGraphicMode", "FavoriteDevice", "CheckForNewVersion", "ForcedVersionCheck", "DeviceDebug",
    "RecordRawEDFAlongside", "RecordTDFAlongside", "AllowCustomMontage", "TW2_Frequency",
    "EmgVira_Frequency", "EmsVira_eEMG_AveragingWindow", "EmgVira_AccelerometerRange",
    "EmgVira_GyroRange", "EcgVira_Frequency", "EcgVira_AccelerometerRange", "UpdateServer"};

// These follow baseProperties in the combined list, so the signal of ColorTheme must have a higher
// index than that of UpdateServer.
const QStringList ownProperties = {
    "ColorTheme", "ECGTemplate", "RodentVLF", "RodentLF", "RodentHF", "RodentUHF", "RodentTP",
    "HumanVLF", "HumanLF", "HumanHF", "HumanUHF", "HumanTP", "ErasePatientNameAfterRecord",
    "ExportBehavior", "ExportFormatListName", "CalcBloodPressure", "PulseRangeInterval", "LimitRR300",
    "DimensionRR", "AutoPoincareScale", "PoincareMinBpm", "PoincareMaxBpm", "ExportRRFormat",
    "AllowNonECGDevices", "LastExportFolder", "RecordLabels", "RecordsPageViews", "RecordsPageTree"};

// Some names also occur in the application settings but have limits of their own: HPF is cut at
// 200 here and at 100 there.
const QStringList postProcessingProperties = {"PatientName", "PatientComment", "ECGTemplate",
                                              "ChannelIndex", "HPF", "LPF", "BSF", "Scale"};

// Gives both classes the same way in, so a test can be run on either by a class name in its data
// row. Any name other than PostProcessingSettings yields the application settings.
std::unique_ptr<VXSettings> makeSettings(const QString &className, const QString &file)
{
    // This class gets its file through the constructor and leaves the static path alone.
    if (className == QLatin1String("PostProcessingSettings"))
        return std::make_unique<PostProcessingSettings>(file, true);
    // The application settings take no path argument, so the static one has to be set before the
    // object is built. It stays changed until cleanup() clears it.
    BaseDravisoneSettings::SettingsFilePath = file;
    return std::make_unique<DravisoneSettings>();
}

// Finds the property in the Qt meta-object, which gives access to its notify signal and typed
// setter. An unknown name gives index -1 and so an invalid property, which has no notify signal.
QMetaProperty metaProperty(const QObject &object, const QString &name)
{
    const QMetaObject *meta = object.metaObject();
    // The Latin-1 copy lives until the end of the whole expression, long enough for the lookup by
    // pointer.
    return meta->property(meta->indexOfProperty(name.toLatin1().constData()));
}

// The names the property editor would list with the current values: the
// editable, visible records whose conditions hold.
QStringList shownProperties(VXSettings &settings)
{
    QStringList names;
    AbstractMetaDescriptor *d = settings.metaDescriptor();
    for (AbstractMetaDescription *record : d->getProperties()) {
        // All three conditions are needed: editable and visible are fixed marks of the record,
        // while visibleBoundHolds() depends on the current values of other settings, such as
        // AdvancedSettings.
        if (record->editable && record->visible && d->visibleBoundHolds(record))
            names.append(record->name);
    }
    return names;
}

// A value of the property's type that differs from `value`.
QVariant otherValue(AbstractMetaDescription *record, const QVariant &value)
{
    // Enums are handled before the type switch, because an enum's type id is its own and would end
    // in the default branch.
    if (record->isEnumType()) {
        const QMetaEnum e = record->enumerator();
        const int current = value.toInt();
        // Takes the first key's value, or the last one's if the first is the current value. The
        // two differ only when the enum has at least two keys with different values.
        const int other = e.value(0) == current ? e.value(e.keyCount() - 1) : e.value(0);
        QVariant v(other);
        // The number is turned back into the enum type of the given value, so that the result has
        // the same type as what the property returns.
        v.convert(value.metaType());
        return v;
    }
    // The switch goes by the type of the value passed in, not by the record, so callers must hand
    // over a variant of the property's own type.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::Int:
        // Prefers the upper limit and falls back to the lower one. For an averaging window of 100
        // with the range 10 to 100 the result is 10; for 50 it would be 100. Both lie in range, so
        // the setter stores them unclamped.
        return record->hasMaximum && value.toInt() != int(record->maximum) ? int(record->maximum)
                                                                           : int(record->minimum);
    case QMetaType::Double:
        // Off the maximum the result is the maximum, so an HPF of 0.15 gives 100. At the maximum,
        // or without one, the result is a quarter above the minimum, which also puts a fraction
        // through the file.
        return record->hasMaximum && value.toDouble() != record->maximum ? record->maximum + 0.0
                                                                         : record->minimum + 0.25;
    case QMetaType::Float:
        // The limits are compared and returned as float, since a double limit that float can't
        // hold exactly would never equal the stored value.
        return float(record->hasMaximum && value.toFloat() != float(record->maximum) ? record->maximum
                                                                                     : record->minimum);
    case QMetaType::QString:
        // The text contains markup characters and Cyrillic letters, so the round trip through the
        // XML file also tests escaping and encoding. The property name makes it different for each
        // property.
        return QStringLiteral("%1 <&> Запись").arg(record->name);
    case QMetaType::QPointF:
        // Moves both coordinates by amounts that binary fractions hold exactly. The result may be
        // an odd band, which is allowed because band limits are stored as given.
        return value.toPointF() + QPointF(0.125, 1.5);
    default:
        return QVariant();
    }
}

} // namespace

// Several things outlive a single test: the static settings path, the KavrolinthCommon instance
// and the base URL of VersionChecker. Tests that depend on one of them first bring it to a known
// state, and a new test should do the same instead of relying on the order of the functions.
class tst_DravisoneSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Usable only between init() and cleanup(), since m_dir is null outside them.
    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void initTestCase() { LanguageContext::UseFilesInRootDir = false; }

    // Qt Test calls this before each test function and, for data-driven ones, before each row, so
    // no row sees a file left by another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        BaseDravisoneSettings::SettingsFilePath = path("Settings.xml");
    }

    void cleanup()
    {
        // Destroying the QTemporaryDir deletes the folder with its contents. The path is cleared
        // next, so that it doesn't go on naming a folder that is gone.
        m_dir.reset();
        BaseDravisoneSettings::SettingsFilePath.clear();
    }

    // The order is the order of the change signals and of the file's elements.
    void propertiesInDeclarationOrder()
    {
        DravisoneSettings settings;
        QCOMPARE(settings.getPropertiesNames(), baseProperties + ownProperties);
        // Method indices start at 0, so -1 lets the first signal pass. After that each index must
        // be strictly higher than the last, which also rules out two properties sharing a signal.
        int lastSignal = -1;
        for (const QString &name : baseProperties + ownProperties) {
            const QMetaProperty property = metaProperty(settings, name);
            QVERIFY2(property.hasNotifySignal(), qPrintable(name));
            QVERIFY2(property.notifySignalIndex() > lastSignal, qPrintable(name));
            lastSignal = property.notifySignalIndex();
            QVERIFY2(settings.getPropertyByName(name)->editable, qPrintable(name));
        }
        PostProcessingSettings post;
        QCOMPARE(post.getPropertiesNames(), postProcessingProperties);
    }

    // Every property has a row except Language, whose default depends on the system locale and is
    // checked in tst_DravisoneLanguage.
    void defaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("category");

        // The property name also serves as the row's tag, so a failure names the setting at once.
        auto row = [](const char *name, QVariant value, const char *text, const char *category) {
            QTest::newRow(name) << QString(name) << value << QString(text) << QString(category);
        };
        row("StartDeviceSearchOnStartup", true, "true", "1.Common");
        row("AdvancedSettings", false, "false", "1.Common");
        row("HPF", 0.15, "0.15", "2.DataProcessing");
        row("LPF", 100.0, "100", "2.DataProcessing");
        row("BSF", 50.0, "50", "2.DataProcessing");
        row("BSF2", 0.0, "0", "2.DataProcessing");
        row("UseFIRFilter", true, "true", "2.DataProcessing");
        row("HPFOrder", 4, "4", "2.DataProcessing");
        row("LPFOrder", 4, "4", "2.DataProcessing");
        row("HPFOrderFIR", 2, "2", "2.DataProcessing");
        row("LPFOrderFIR", 1, "1", "2.DataProcessing");
        row("FullScreen", false, "false", "3.UI");
        row("VisualYScale", 10.0, "10", "3.UI");
        row("VisualXSeconds", 50, "50", "3.UI");
        row("VisualYOfflineScaleuVPerMM", 20, "20", "3.UI");
        row("VisualXOfflineMMPerSecond", 50, "50", "3.UI");
        row("VisualAntialiasing", true, "true", "3.UI");
        row("VisualRawGraphicMode", false, "false", "3.UI");
        row("FavoriteDevice", QString(""), "", "");
        row("CheckForNewVersion", true, "true", "1.Common");
        row("ForcedVersionCheck", true, "true", "1.Common");
        row("DeviceDebug", false, "false", "6.VirtualDevices");
        row("RecordRawEDFAlongside", true, "true", "2.DataProcessing");
        row("RecordTDFAlongside", false, "false", "2.DataProcessing");
        row("AllowCustomMontage", false, "false", "1.Common");
        row("TW2_Frequency", QVariant::fromValue(QuillotarDevice::TW2_Frequency_1000Hz),
            "TW2_Frequency_1000Hz", "2.Devices");
        row("EmgVira_Frequency", QVariant::fromValue(QuillotarDevice::EmgVira_Frequency_1000Hz),
            "EmgVira_Frequency_1000Hz", "2.Devices");
        row("EmsVira_eEMG_AveragingWindow", 100, "100", "2.Devices");
        row("EmgVira_AccelerometerRange", QVariant::fromValue(QuillotarDevice::ExG_Accelerometer_pm2),
            "ExG_Accelerometer_pm2", "2.Devices");
        row("EmgVira_GyroRange", QVariant::fromValue(QuillotarDevice::ExG_Gyro_pm1000), "ExG_Gyro_pm1000",
            "2.Devices");
        row("EcgVira_Frequency", QVariant::fromValue(QuillotarDevice::EcgVira_Frequency_1000Hz),
            "EcgVira_Frequency_1000Hz", "2.Devices");
        row("EcgVira_AccelerometerRange", QVariant::fromValue(QuillotarDevice::ExG_Accelerometer_pm2),
            "ExG_Accelerometer_pm2", "2.Devices");
        row("UpdateServer", QString(""), "", "1.Common");

        row("ColorTheme", QVariant::fromValue(StyleHelper::System), "System", "3.UI");
        row("ECGTemplate", QVariant::fromValue(KavrolinthCommon::Human), "Human", "1.Common");
        row("RodentVLF", QPointF(0.15, 0.32), "QPointF(0.15,0.32)", "1.Common");
        row("RodentLF", QPointF(0.32, 0.9), "QPointF(0.32,0.9)", "1.Common");
        row("RodentHF", QPointF(0.9, 3.5), "QPointF(0.9,3.5)", "1.Common");
        // The default text is compared letter for letter, not as a number: 10.00 here and plain 10
        // for HumanUHF both have to match the declared spelling.
        row("RodentUHF", QPointF(3.5, 10), "QPointF(3.5,10.00)", "1.Common");
        row("RodentTP", QPointF(0.15, 3.5), "QPointF(0.15,3.5)", "1.Common");
        row("HumanVLF", QPointF(0.003, 0.04), "QPointF(0.003,0.04)", "1.Common");
        row("HumanLF", QPointF(0.04, 0.15), "QPointF(0.04,0.15)", "1.Common");
        row("HumanHF", QPointF(0.15, 0.4), "QPointF(0.15,0.4)", "1.Common");
        row("HumanUHF", QPointF(0.4, 10), "QPointF(0.4,10)", "1.Common");
        row("HumanTP", QPointF(0.003, 0.4), "QPointF(0.003,0.4)", "1.Common");
        row("ErasePatientNameAfterRecord", false, "false", "1.Common");
        row("ExportBehavior", QVariant::fromValue(DravisoneSettings::OnExport_OpenFile), "OnExport_OpenFile",
            "3.Export");
        row("ExportFormatListName", QVariant::fromValue(KavrolinthCommon::ExportList_Filename),
            "ExportList_Filename", "3.Export");
        row("CalcBloodPressure", false, "false", "");
        row("PulseRangeInterval", 60, "60", "1.Common");
        row("LimitRR300", true, "true", "");
        row("DimensionRR", QVariant::fromValue(KavrolinthCommon::BPM), "BPM", "1.Common");
        row("AutoPoincareScale", true, "true", "");
        row("PoincareMinBpm", 0.0, "0", "");
        row("PoincareMaxBpm", 600.0, "600", "");
        row("ExportRRFormat", QString("XLSX"), "XLSX", "");
        row("AllowNonECGDevices", false, "false", "2.Devices");
        row("LastExportFolder", QString(""), "", "");
        row("RecordLabels", QString(""), "", "");
        row("RecordsPageViews", QString(""), "", "");
        row("RecordsPageTree", 0, "0", "");
    }

    // Checks the default three ways: as the value of a new object, as text in the meta
    // description, and as what setDefault() restores.
    void defaults()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QString, defaultText);
        QFETCH(QString, category);

        DravisoneSettings settings;
        QCOMPARE(settings.getValue(name, QVariant()), value);
        AbstractMetaDescription *record = settings.getPropertyByName(name);
        QVERIFY(record->hasDefault);
        QCOMPARE(record->defaultText, defaultText);
        QCOMPARE(record->category, category);
        // A reset after a change brings the default back.
        QVERIFY(settings.setValue(name, otherValue(record, value)));
        // Makes sure the value really moved away; otherwise the reset below would pass without
        // doing anything.
        QVERIFY(settings.getValue(name, QVariant()) != value);
        record->setDefault();
        QCOMPARE(settings.getValue(name, QVariant()), value);
    }

    // Numbers are clamped into their range on the way in, whatever the way;
    // an unchanged value is no change: no signal and no rewrite of the file.
    void clampsAndUnchangedValues_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");

        const double nan = std::nan("");
        // The input and the expected value are separate columns: "HPF above" hands in 150 and
        // expects 100. Rows that expect their input back show that values in range pass untouched.
        auto row = [](const char *tag, const char *className, const char *name, QVariant input,
                      QVariant stored) {
            QTest::newRow(tag) << QString(className) << QString(name) << input << stored;
        };
        const char *app = "DravisoneSettings";
        const char *post = "PostProcessingSettings";
        row("HPF above", app, "HPF", 150.0, 100.0);
        row("HPF below", app, "HPF", -1.0, 0.0);
        // Every comparison with NaN is false, so a plain range check could let it through. It has
        // to end at the lower limit: 0 for HPF and PoincareMaxBpm, -100 for Scale.
        row("HPF not a number", app, "HPF", nan, 0.0);
        row("HPF suggestion 1000", app, "HPF", 1000.0, 100.0);
        row("HPF inside", app, "HPF", 0.5, 0.5);
        row("LPF above", app, "LPF", 5000.0, 1000.0);
        row("BSF below", app, "BSF", -3.0, 0.0);
        row("BSF2 above", app, "BSF2", 100.5, 100.0);
        row("HPFOrder below", app, "HPFOrder", 0, 1);
        row("LPFOrder above", app, "LPFOrder", 9, 4);
        row("HPFOrderFIR above", app, "HPFOrderFIR", 3, 2);
        row("LPFOrderFIR below", app, "LPFOrderFIR", -5, 1);
        // The lower limit is above zero, so a scale of 0 becomes 0.1 and can't be stored.
        row("VisualYScale zero", app, "VisualYScale", 0.0, 0.1);
        row("VisualYScale above", app, "VisualYScale", 20000.0, 10000.0);
        row("VisualXSeconds below", app, "VisualXSeconds", 5, 10);
        row("VisualYOfflineScaleuVPerMM below", app, "VisualYOfflineScaleuVPerMM", 0, 1);
        row("VisualXOfflineMMPerSecond above", app, "VisualXOfflineMMPerSecond", 2000, 1000);
        row("averaging window below", app, "EmsVira_eEMG_AveragingWindow", 5, 10);
        row("averaging window above", app, "EmsVira_eEMG_AveragingWindow", 101, 100);
        row("PulseRangeInterval below", app, "PulseRangeInterval", 5, 10);
        row("PulseRangeInterval above", app, "PulseRangeInterval", 5000, 1200);
        row("PoincareMinBpm below", app, "PoincareMinBpm", -10.0, 0.0);
        row("PoincareMaxBpm above", app, "PoincareMaxBpm", 2500.0, 2000.0);
        row("PoincareMaxBpm not a number", app, "PoincareMaxBpm", nan, 0.0);
        // Band limits are stored as given, even reversed or outside 0 to 100.
        row("band reversed", app, "HumanLF", QPointF(0.2, 0.1), QPointF(0.2, 0.1));
        // The limits that hold for single numbers don't apply to points: -1 and 500 both stay.
        row("band outside", app, "RodentTP", QPointF(-1, 500), QPointF(-1, 500));
        row("bool", app, "CalcBloodPressure", true, true);
        row("enum", app, "DimensionRR", QVariant::fromValue(KavrolinthCommon::MS),
            QVariant::fromValue(KavrolinthCommon::MS));
        row("text", app, "FavoriteDevice", QString("Dravisone-ECG 2"), QString("Dravisone-ECG 2"));
        row("ChannelIndex below", post, "ChannelIndex", 0, 1);
        row("ChannelIndex above", post, "ChannelIndex", 101, 100);
        // The f suffix matters: otherValue() chooses its branch by the type of the expected value,
        // and these properties are meant to go through the float branch.
        row("post HPF above", post, "HPF", 300.0f, 200.0f);
        row("post LPF above", post, "LPF", 250.0f, 200.0f);
        row("Scale not a number", post, "Scale", float(nan), -100.0f);
        row("Scale below", post, "Scale", -150.0f, -100.0f);
        row("Scale above", post, "Scale", 250.0f, 200.0f);
        row("Scale inside", post, "Scale", -2.5f, -2.5f);
    }

    // One row passes through three stages: move off the expected value, set the input and count
    // one change and one save, then set it twice more and count nothing new.
    void clampsAndUnchangedValues()
    {
        QFETCH(QString, className);
        QFETCH(QString, name);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);

        const QString file = path("settings.xml");
        std::unique_ptr<VXSettings> settings = makeSettings(className, file);
        const QMetaProperty property = metaProperty(*settings, name);
        // Start from another value, so that a clamp onto the default is a change too.
        AbstractMetaDescription *record = settings->getPropertyByName(name);
        // Some expected values are the defaults. In "averaging window above" the default is
        // already 100, so the value first goes to the minimum of 10; then the input 101, clamped
        // to 100, is a real change.
        if (settings->getValue(name, QVariant()) == stored)
            QVERIFY(settings->setValue(name, otherValue(record, stored)));
        QVERIFY(settings->getValue(name, QVariant()) != stored);
        // The write started by that first step has to be over before the spies exist, or its saved
        // signal would be counted with the one under test.
        settings->finishBackgroundSave();
        // The notify signal is looked up at run time as a QMetaMethod, so the same line serves
        // every property.
        QSignalSpy changed(settings.get(), property.notifySignal());
        QSignalSpy saved(settings.get(), &VXSettings::saved);

        QVERIFY(settings->setValue(name, input));
        QCOMPARE(settings->getValue(name, QVariant()), stored);
        QCOMPARE(changed.count(), 1);
        // The signal carries the clamped value, not the input: 100 for an HPF of 150.
        QCOMPARE(changed.first().first(), stored);
        settings->finishBackgroundSave();
        QCOMPARE(saved.count(), 1);
        QVERIFY(kavtest::fileContent(file).contains(("<" + name + ">").toUtf8()));

        // Again, and once more through the typed setter.
        QVERIFY(settings->setValue(name, input));
        // The repeated input shows that clamping comes before the comparison: 150 becomes 100,
        // which equals the stored 100, so nothing happens. A raw comparison would see a
        // difference, and with NaN it would see one every time. This line then hands the stored
        // value to the property's WRITE function, which must be just as quiet.
        QVERIFY(property.write(settings.get(), stored));
        settings->finishBackgroundSave();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(saved.count(), 1);
    }

    // Three resets of values already at their defaults and a repeated set must all stay silent.
    // Only the first setCalcBloodPressure(true) counts, since the default is false.
    void resetToTheCurrentDefaultIsNoChange()
    {
        DravisoneSettings settings;
        QSignalSpy saved(&settings, &VXSettings::saved);
        // This signal is common to all properties, so a stray change of any of them would raise
        // the count.
        QSignalSpy changed(&settings, &AbstractSettings::propertyChanged);
        settings.resetHPF();
        settings.resetHumanLF();
        settings.resetCalcBloodPressure();
        settings.setCalcBloodPressure(true);
        settings.setCalcBloodPressure(true);
        settings.finishBackgroundSave();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(saved.count(), 1);
        // Changing the owner's settings must not make the virtual devices object write its own
        // file beside them.
        QVERIFY(!QFile::exists(path("VirtualDevices.xml")));
    }

    // What the settings page shows, by the state of the switches it depends on.
    void visibility_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("shown");

        const QStringList always = {"Language", "StartDeviceSearchOnStartup", "AdvancedSettings",
                                    "CheckForNewVersion", "ColorTheme", "ECGTemplate"};
        // ECGTemplate decides which of the two band groups is listed; the other group is hidden.
        const QStringList human = {"HumanVLF", "HumanLF", "HumanHF", "HumanUHF", "HumanTP"};
        const QStringList rodent = {"RodentVLF", "RodentLF", "RodentHF", "RodentUHF", "RodentTP"};
        const QStringList alwaysAfter = {"ErasePatientNameAfterRecord", "DimensionRR"};
        // These need AdvancedSettings. The filter orders are left out, because they also depend on
        // UseFIRFilter and are added row by row.
        const QStringList advancedBase = {
            "HPF", "LPF", "BSF", "BSF2", "UseFIRFilter", "FullScreen", "VisualYScale", "VisualXSeconds",
            "VisualYOfflineScaleuVPerMM", "VisualXOfflineMMPerSecond", "VisualAntialiasing",
            "VisualRawGraphicMode", "ForcedVersionCheck", "DeviceDebug", "RecordRawEDFAlongside",
            "RecordTDFAlongside", "TW2_Frequency", "EmgVira_Frequency", "EcgVira_Frequency", "UpdateServer"};
        const QStringList advancedOwn = {"ExportBehavior", "ExportFormatListName", "PulseRangeInterval",
                                         "AllowNonECGDevices"};

        // The lists are compared element by element, so the groups, joined in any order, are
        // sorted into declaration order here. A name found in neither property list is dropped.
        auto inOrder = [](const QStringList &names) {
            QStringList ordered;
            for (const QString &name : baseProperties + ownProperties) {
                if (names.contains(name))
                    ordered.append(name);
            }
            return ordered;
        };

        // With the defaults 13 names are shown: six constant ones, five human bands and two more.
        // FavoriteDevice and LastExportFolder are editable but expected in no row, since the page
        // doesn't list them.
        QTest::newRow("defaults") << QVariantMap() << inOrder(always + human + alwaysAfter);
        QTest::newRow("rodent") << QVariantMap{{"ECGTemplate", QVariant::fromValue(KavrolinthCommon::Rodent)}}
                                << inOrder(always + rodent + alwaysAfter);
        QTest::newRow("advanced, FIR")
            << QVariantMap{{"AdvancedSettings", true}}
            << inOrder(always + human + alwaysAfter + advancedBase + advancedOwn
                       + QStringList{"HPFOrderFIR", "LPFOrderFIR"});
        QTest::newRow("advanced, IIR")
            << QVariantMap{{"AdvancedSettings", true}, {"UseFIRFilter", false}}
            << inOrder(always + human + alwaysAfter + advancedBase + advancedOwn
                       + QStringList{"HPFOrder", "LPFOrder"});
        // Needs both conditions: turning FIR off without AdvancedSettings must not bring up
        // HPFOrder and LPFOrder. UseFIRFilter is itself hidden in this row, so setValue() has to
        // work on hidden properties too.
        QTest::newRow("IIR without advanced") << QVariantMap{{"UseFIRFilter", false}}
                                              << inOrder(always + human + alwaysAfter);
    }

    void visibility()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, shown);
        DravisoneSettings settings;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QVERIFY(settings.setValue(it.key(), it.value()));
        QCOMPARE(shownProperties(settings), shown);
    }

    // Every editable property changed, written, and read by a new object.
    void fileRoundTrip_data()
    {
        QTest::addColumn<QString>("className");
        QTest::newRow("application settings") << "DravisoneSettings";
        QTest::newRow("record analysis settings") << "PostProcessingSettings";
    }

    // Each property is moved off its current value, so one that is missing from the file comes
    // back as its default and fails the comparison.
    void fileRoundTrip()
    {
        QFETCH(QString, className);
        const QString file = path("round-trip.xml");
        QMap<QString, QVariant> written;
        {
            std::unique_ptr<VXSettings> settings = makeSettings(className, file);
            for (AbstractMetaDescription *record : settings->metaDescriptor()->getProperties()) {
                const QVariant value = otherValue(record, record->getValue());
                QVERIFY2(settings->setValue(record->name, value), qPrintable(record->name));
                // Records what the object holds rather than what was passed in; the next line
                // checks that the two agree, so no value was clamped on the way. As the map fills
                // during the loop, a setter that altered an earlier property would show up in the
                // final comparison.
                written.insert(record->name, record->getValue());
                QVERIFY2(written.value(record->name) == value, qPrintable(record->name));
            }
        }
        // Read only after the scope has closed, so it relies on the destroyed object leaving its
        // last change on disk.
        const QByteArray content = kavtest::fileContent(file);
        QVERIFY(content.contains(("<" + className + ">").toUtf8()));
        // One closing tag for each property and one for the root element: the eight properties of
        // PostProcessingSettings make nine. No test text contains "</", so values don't disturb
        // the count.
        QCOMPARE(content.count("</"), qsizetype(written.size() + 1));

        std::unique_ptr<VXSettings> again = makeSettings(className, file);
        // The explicit reload is needed, because a new object starts from the defaults and doesn't
        // read its file by itself.
        QVERIFY(again->reload());
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QCOMPARE(again->getValue(it.key(), QVariant()), it.value());
    }

    // Fixes the written form that existing files depend on. Enums are stored by key name, not by
    // number, so renaming a key would lose the choice stored in a user's file. A point is stored
    // as x;y, so (0.05, 0.2) becomes 0.05;0.2.
    void fileForms()
    {
        DravisoneSettings settings;
        settings.setLanguage(BaseDravisoneSettings::ru_RU);
        settings.setColorTheme(StyleHelper::Dark);
        settings.setHumanLF(QPointF(0.05, 0.2));
        settings.setTW2_Frequency(QuillotarDevice::TW2_Frequency_500Hz);
        const QByteArray content = kavtest::fileContent(path("Settings.xml"));
        QVERIFY(content.contains("<DravisoneSettings>"));
        for (const char *element : {"<Language>ru_RU</Language>", "<ColorTheme>Dark</ColorTheme>",
                                    "<HumanLF>0.05;0.2</HumanLF>",
                                    "<TW2_Frequency>TW2_Frequency_500Hz</TW2_Frequency>"})
            QVERIFY2(content.contains(element), element);
    }

    // A file from before a setting existed, or with values out of range,
    // loads with the missing ones at their defaults and the others clamped.
    void olderAndDamagedFiles()
    {
        QVERIFY(kavtest::writeFileContent(path("Settings.xml"),
                                          "<?xml version=\"1.0\"?>\n<DravisoneSettings>\n"
                                          "<HPF>0.5</HPF><LPF>99999</LPF><Language>xx_XX</Language>\n"
                                          "<PulseRangeInterval>abc</PulseRangeInterval>\n"
                                          "<RodentLF>0.4;1.1</RodentLF>\n"
                                          "</DravisoneSettings>\n"));
        DravisoneSettings settings;
        // Still the default although the file says 0.5: the constructor doesn't load the owner's
        // file.
        QCOMPARE(settings.getHPF(), 0.15);
        // The default language depends on the machine, so it is noted before loading. The unknown
        // xx_XX must leave it as it is.
        const BaseDravisoneSettings::DravisoneLanguage language = settings.getLanguage();
        QVERIFY(settings.reload());
        QCOMPARE(settings.getHPF(), 0.5);
        QCOMPARE(settings.getLPF(), 1000.0);
        QCOMPARE(settings.getLanguage(), language);
        // Text that is no number leaves the default of 60. Had it been read as 0, clamping would
        // have made it 10.
        QCOMPARE(settings.getPulseRangeInterval(), 60);
        QCOMPARE(settings.getRodentLF(), QPointF(0.4, 1.1));
        QCOMPARE(settings.getBSF(), 50.0);
        QCOMPARE(settings.getRecordLabels(), QString());
    }

    void fileLocations()
    {
        const QString folder = path("Stelmarquin/Kavrolinth");
        // A decoy two folders above the settings file. It shows at the end that the devices file
        // is looked up and written beside Settings.xml and nowhere higher.
        QVERIFY(kavtest::writeFileContent(path("VirtualDevices.xml"), "wrong folder"));
        BaseDravisoneSettings::SettingsFilePath = folder + "/Settings.xml";
        {
            // The child's file is read at construction, before the owner's.
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(kavtest::writeFileContent(folder + "/VirtualDevices.xml",
                                              "<VirtualDevicesSettings><IsEnabled>true</IsEnabled>"
                                              "<GeneratorSamplingRate>250</GeneratorSamplingRate>"
                                              "</VirtualDevicesSettings>"));
            DravisoneSettings settings;
            VirtualDevicesSettings *devices = settings.virtualDevicesSettings();
            QVERIFY(devices);
            QCOMPARE(devices->getFilepath(), QFileInfo(folder).absoluteFilePath() + "/VirtualDevices.xml");
            QVERIFY(devices->getIsEnabled());
            QCOMPARE(devices->getGeneratorSamplingRate(), 250);
            // Building the object and reading the child's file must not create the owner's file;
            // only a change does.
            QVERIFY(!QFile::exists(folder + "/Settings.xml"));

            // One change on each object, so that both files get written, each by its own owner.
            devices->setGeneratorSamplingRate(500);
            settings.setDeviceDebug(true);
        }
        QVERIFY(kavtest::fileContent(folder + "/VirtualDevices.xml").contains("500"));
        QVERIFY(kavtest::fileContent(folder + "/Settings.xml").contains("<DeviceDebug>true</DeviceDebug>"));
        QCOMPARE(kavtest::fileContent(path("VirtualDevices.xml")), QByteArray("wrong folder"));

        // A folder that does not exist yet is made.
        BaseDravisoneSettings::SettingsFilePath = path("new/data") + "/Settings.xml";
        // Only the path has been set at this point; new/data is not on disk until the child's
        // first save.
        DravisoneSettings fresh;
        fresh.virtualDevicesSettings()->setIsEnabled(true);
        fresh.virtualDevicesSettings()->finishBackgroundSave();
        QVERIFY(QFile::exists(path("new/data/VirtualDevices.xml")));
    }

    // Without a settings file nothing is written anywhere, the virtual
    // devices included.
    void inMemoryWithoutAPath()
    {
        BaseDravisoneSettings::SettingsFilePath.clear();
        const QString before = QDir::currentPath();
        // Makes the temporary folder the working directory, so a file written under a bare
        // relative name would land where the listing below finds it.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        {
            DravisoneSettings settings;
            // With no path there is nothing to load, and reload() reports that as false. The
            // setters still work on the values in memory.
            QVERIFY(!settings.reload());
            settings.setHPF(1.0);
            settings.virtualDevicesSettings()->setIsEnabled(true);
            QVERIFY(settings.virtualDevicesSettings()->getFilepath().isEmpty());
            QCOMPARE(settings.getHPF(), 1.0);
        }
        // Restored before the folder is listed and later removed, since the working directory
        // belongs to the whole process.
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // The band settings and the vocabulary's bands follow each other.
    void bandsFollowTheVocabulary()
    {
        KavrolinthCommon *common = KavrolinthCommon::instance();
        // The instance is shared by the whole process, so a made-up band is planted first. Its
        // disappearance shows that building a settings object hands over all its bands.
        common->setBandRange(KavrolinthCommon::Human, "LF", QPointF(7, 8));

        DravisoneSettings settings;
        QCOMPARE(common->bands(KavrolinthCommon::Human), KavrolinthCommon::defaultBands(KavrolinthCommon::Human));
        QCOMPARE(common->bands(KavrolinthCommon::Rodent), KavrolinthCommon::defaultBands(KavrolinthCommon::Rodent));

        // Created after the settings object, so the announcements made while it was being built
        // are not counted.
        QSignalSpy announced(common, &KavrolinthCommon::templateChanged);
        settings.setHumanLF(QPointF(0.05, 0.2));
        QCOMPARE(common->bands(KavrolinthCommon::Human).at(KavrolinthCommon::LFBand).range, QPointF(0.05, 0.2));
        QCOMPARE(announced.count(), 1);

        // The write of that change is done before counting the next one's.
        settings.finishBackgroundSave();
        QSignalSpy saved(&settings, &VXSettings::saved);
        QSignalSpy changed(&settings, &DravisoneSettings::changedRodentHF);
        // Now the other way round: a change made in the vocabulary must reach the setting, its
        // signal and the file.
        QVERIFY(common->setBandRange(KavrolinthCommon::Rodent, "HF", QPointF(1, 4)));
        QCOMPARE(settings.getRodentHF(), QPointF(1, 4));
        QCOMPARE(changed.count(), 1);
        // Ends the pending write, so that the count is final and the file put in place by hand
        // further down is not overwritten.
        settings.finishBackgroundSave();
        QCOMPARE(saved.count(), 1);
        QVERIFY(kavtest::fileContent(path("Settings.xml")).contains("<RodentHF>1;4</RodentHF>"));
        // Handing the same limits over again changes nothing here.
        QVERIFY(common->setBandRange(KavrolinthCommon::Rodent, "HF", QPointF(1, 4)));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(changed.count(), 1);
        // One from setHumanLF() and one from each of the two setBandRange() calls. The vocabulary
        // announces even equal limits, so it is the setting that has to recognise them as no
        // change and end the loop.
        QCOMPARE(announced.count(), 3);

        // Loading a file hands its bands over.
        QVERIFY(kavtest::writeFileContent(path("Settings.xml"),
                                          "<DravisoneSettings><HumanTP>0.01;0.5</HumanTP></DravisoneSettings>"));
        QVERIFY(settings.reload());
        QCOMPARE(common->bands(KavrolinthCommon::Human).at(KavrolinthCommon::TPBand).range, QPointF(0.01, 0.5));
    }

    // The vocabulary outlives the settings, so the link between them has to end with the settings
    // object. Otherwise the call after the scope would reach a destroyed object.
    void bandsOfAGoneObjectStayPut()
    {
        KavrolinthCommon *common = KavrolinthCommon::instance();
        {
            DravisoneSettings settings;
            settings.setRodentVLF(QPointF(0.2, 0.3));
        }
        QVERIFY(common->setBandRange(KavrolinthCommon::Rodent, "VLF", QPointF(0.1, 0.3)));
        QCOMPARE(common->bands(KavrolinthCommon::Rodent).at(KavrolinthCommon::VLFBand).range, QPointF(0.1, 0.3));
        // The setting name is the template's name followed by the band's, so Rodent and VLF give
        // RodentVLF. The match is case-sensitive, and an unknown band such as "lf" gives an empty
        // name.
        QCOMPARE(DravisoneSettings::bandSettingName(KavrolinthCommon::Rodent, "VLF"), QString("RodentVLF"));
        QCOMPARE(DravisoneSettings::bandSettingName(KavrolinthCommon::Human, "TP"), QString("HumanTP"));
        QCOMPARE(DravisoneSettings::bandSettingName(KavrolinthCommon::Human, "lf"), QString());
    }

    // An empty endpoint stands for no usable address. Rows with a result show the rules:
    // surrounding blanks are cut, a missing scheme becomes https, and a port is kept.
    void updateServerAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("host") << "updates.example.org" << "https://updates.example.org/repo/version.php";
        QTest::newRow("host and port") << " updates.example.org:8443 "
                                       << "https://updates.example.org:8443/repo/version.php";
        // The path of the address is kept and its closing slash is not doubled before
        // repo/version.php.
        QTest::newRow("https address") << "https://example.org/kavrolinth/"
                                       << "https://example.org/kavrolinth/repo/version.php";
        // Plain http is refused rather than raised to https, though a bare host name is completed
        // with https.
        QTest::newRow("plain http") << "http://example.org" << "";
        QTest::newRow("other scheme") << "file:///etc/passwd" << "";
        QTest::newRow("query") << "example.org/?a=b" << "";
        QTest::newRow("fragment") << "example.org#x" << "";
        QTest::newRow("no host") << "https://" << "";
    }

    void updateServerAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, endpoint);
        QCOMPARE(BaseDravisoneSettings::updateCheckUrl(address), endpoint);
    }

    // No server is built in: the check asks nobody until an address is set.
    void updateServerDrivesTheCheck()
    {
        // The base URL is static, so an address left by an earlier object is imitated here.
        // Building settings with an empty UpdateServer must clear it.
        VersionChecker::setBaseUrl("https://left.over/repo/version.php");
        DravisoneSettings settings;
        QCOMPARE(VersionChecker::baseUrl(), QString());
        settings.setUpdateServer("updates.example.org");
        QCOMPARE(VersionChecker::baseUrl(), QString("https://updates.example.org/repo/version.php"));
        settings.resetUpdateServer();
        QCOMPARE(VersionChecker::baseUrl(), QString());
        // With the base URL empty again, the check has to return an invalid result.
        QCOMPARE(VersionChecker::findNewVersion("en_US").valid, false);
    }

    // Two scopes stand for two runs of the program: the first edits the presets through the model,
    // and the second finds them in the file.
    void presetsOutliveTheProgram()
    {
        {
            DravisoneSettings settings;
            QVERIFY(settings.reload());
            // The model works on the settings object through a pointer and is declared after it,
            // so it is destroyed first.
            RecordLabelsModel labels(&settings, "RecordLabels");
            labels.setText(0, "Eyes closed");
            labels.setKey(0, Qt::Key_F5);
        }
        DravisoneSettings settings;
        QVERIFY(settings.reload());
        RecordLabelsModel labels(&settings, "RecordLabels");
        QCOMPARE(labels.labels().at(0)->text, QString("Eyes closed"));
        QCOMPARE(labels.textForKey(Qt::Key_F5), QString("Eyes closed"));
        // The second label was never edited. It must keep its key, although changing the first one
        // stored the whole list.
        QCOMPARE(labels.labels().at(1)->key, int(Qt::Key_2));
    }

    void translations_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");

        // The source text doubles as the row tag. The expected texts are decoded as UTF-8 because
        // they contain Cyrillic letters and the micro sign.
        auto row = [](const char *context, const char *text, const char *english, const char *russian) {
            QTest::newRow(text) << QString(context) << QString(text) << QString::fromUtf8(english)
                                << QString::fromUtf8(russian);
        };
        // The number in front belongs to the category key, as in the rows of defaults_data(), and
        // has to vanish in the translation: "1.Common" is shown as "Common".
        row("Generic", "1.Common", "Common", "Общее");
        row("Generic", "2.DataProcessing", "Data processing", "Обработка данных");
        row("Generic", "2.Devices", "Devices", "Устройства");
        row("Generic", "3.UI", "UI", "Пользовательский интерфейс");
        row("Generic", "3.Export", "Export", "Экспорт");
        row("Generic", "6.VirtualDevices", "Virtual devices", "Виртуальные устройства");
        row("Generic", "StartDeviceSearchOnStartup", "Device search on startup",
            "Начинать поиск устройства при запуске");
        row("Generic", "HPF", "HPF", "ФВЧ");
        row("Generic", "HPFOrderFIR", "HPF order", "Порядок ФВЧ");
        row("Generic", "VisualXOfflineMMPerSecond", "Horizontal signal scale (for EDF)",
            "Гор. масштаб сигнала (для EDF)");
        row("Generic", "EcgVira_Frequency", "ECG-VIRA: sampling rate", "ECG-VIRA: частота дискретизации");
        row("Generic", "ECGTemplate", "ECG template", "Шаблон ЭКГ");
        row("Generic", "RodentTP", "SF", "SF");
        row("Generic", "HumanUHF", "UHF", "UHF");
        row("Generic", "HumanTPDescription", "Observed spectrum frequency range (for TP)",
            "Рассматриваемый диапазон частот спектра (для TP)");
        row("Generic", "RodentVLFDescription", "Very low frequency range", "Очень низкочастотный диапазон");
        row("Generic", "PulseRangeInterval", "Average heart rate estimation interval",
            "Интервал расчёта среднего ЧСС");
        row("Generic", "UpdateServer", "Update server", "Сервер обновлений");
        row("Generic", "uV/mm", "\u00b5V/mm", "мкВ/мм");
        // Language names read the same in both translations, so someone who can't read the current
        // language can still find their own.
        row("DravisoneLanguage", "en_US", "English", "English");
        row("DravisoneLanguage", "ru_RU", "Русский", "Русский");
        row("OnExportBehavior", "OnExport_OpenFolder", "Open folder", "Открыть папку");
        row("OnExportBehavior", "OnExport_DoNothing", "Do nothing", "Ничего не делать");
    }

    // The language is passed with each call, so both translations are checked in one run whatever
    // language the system uses.
    void translations()
    {
        QFETCH(QString, context);
        QFETCH(QString, text);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        QCOMPARE(LanguageContext::translate(context, text, "en_US"), english);
        QCOMPARE(LanguageContext::translate(context, text, "ru_RU"), russian);
    }
};

// Generates main() with an application object and runs the private slots. The moc file has to be
// included after the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object
// code there.
QTEST_MAIN(tst_DravisoneSettings)
#include "tst_DravisoneSettings.moc"
