/*
 * Changes the waveform of the virtual-device settings through the real combo box and checks what
 * follows from it: which parameter rows show, what the settings object holds and what its file
 * contains. Two list controls edit the same settings object, so a choice made in one must also
 * move the rows of the other. A second settings object then reads the file to prove that the
 * choice was saved. The last test checks that the tab itself stays visible.
 */
#include <QtTest>

#include "AbstractMetaDescription.h"
#include "AbstractMetaDescriptor.h"
#include "BasePropertyView.h"
#include "PropertyListControl.h"
#include "PropertyTabWidget.h"
#include "VirtualDevicesSettings.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using Type = GeneratorVirtualDevice::GeneratorType;

namespace {

// The properties whose rows depend on the waveform.
const QStringList kConditional{"GeneratorECGbpm",         "GeneratorECGHRV",
                               "GeneratorBaseFrequency",  "GeneratorSecondFrequency",
                               "GeneratorFrequencyIncrement", "WhiteNoiseAmplitude"};
const QStringList kAlways{"SignalType", "GeneratorSamplingRate", "GeneratorAmplitude", "GeneratorChannelNames",
                          "EDFPath"};

// A row counts as shown if both its editor and its header exist and neither was hidden. The
// controls are never put on screen, so isVisible() would be false for all of them; isHidden()
// still tells them apart.
bool rowShown(const PropertyListControl &control, const QString &name)
{
    const auto info = control.getWidgetInfo(name);
    return info.editor && !info.editor->isHidden() && info.header && !info.header->isHidden();
}

} // namespace

// The virtual-device settings as the settings page edits them: the rows of
// the generator's parameters follow the chosen waveform, and a waveform
// chosen in the grid is written to "VirtualDevices.xml".
class tst_VirtualDevicesSettingsGrid : public QObject
{
    Q_OBJECT
private slots:
    void rowsPerSignalType_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QStringList>("shown");  // of the conditional rows

        const QStringList carrier{"GeneratorBaseFrequency", "GeneratorFrequencyIncrement", "WhiteNoiseAmplitude"};
        const QStringList twoTones{"GeneratorBaseFrequency", "GeneratorSecondFrequency",
                                   "GeneratorFrequencyIncrement", "WhiteNoiseAmplitude"};
        QTest::newRow("Random") << Type::Random << QStringList();
        QTest::newRow("Sine") << Type::Sine << carrier;
        QTest::newRow("Saw") << Type::Saw << carrier;
        QTest::newRow("Meander") << Type::Meander << carrier;
        QTest::newRow("DoubleSine") << Type::DoubleSine << twoTones;
        QTest::newRow("ModulatedSine") << Type::ModulatedSine << twoTones;
        QTest::newRow("ECG") << Type::ECG << QStringList{"GeneratorECGbpm", "GeneratorECGHRV", "WhiteNoiseAmplitude"};
    }

    void rowsPerSignalType()
    {
        QFETCH(Type, type);
        QFETCH(QStringList, shown);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath("VirtualDevices.xml");
        VirtualDevicesSettings settings(path, true);
        QVERIFY(settings.reload());
        // Start from another waveform, so rows have to change.
        settings.setSignalType(type == Type::ECG ? Type::DoubleSine : Type::ECG);

        // Declared after the settings, so both controls are destroyed before the object they edit.
        PropertyListControl grid(&settings);
        PropertyListControl category(&settings, "VirtualDevices", PropertyListControl::SingleCategory);
        category.setManageCategoryVisibility(true);
        QVERIFY(!grid.getWidgetInfo("IsEnabled").editor);

        // Chosen in the grid, as a user does.
        auto *view = qobject_cast<BasePropertyView *>(grid.getWidgetInfo("SignalType").editor);
        QVERIFY(view);
        auto *box = qobject_cast<QComboBox *>(view->getEditor());
        QVERIFY(box);
        // Items are looked up by the enum value they carry, so their texts do not matter; findData
        // gives -1 if there is none.
        const int item = box->findData(int(type));
        QVERIFY(item >= 0);
        // The box signals only a real change of index, which the other starting waveform ensures.
        box->setCurrentIndex(item);
        QCOMPARE(settings.getSignalType(), type);

        for (const PropertyListControl *control : {&grid, &category}) {
            for (const QString &name : kAlways)
                QVERIFY2(rowShown(*control, name), qPrintable(name));
            for (const QString &name : kConditional) {
                QVERIFY2(rowShown(*control, name) == shown.contains(name), qPrintable(name));
                QCOMPARE(settings.metaDescriptor()->propertyByName(name)->currentlyShown, shown.contains(name));
            }
        }
        // Catches rows beyond the named ones: ECG gives 5 + 3 = 8, Random 5 + 0 = 5.
        QCOMPARE(category.visibleProperties(), int(kAlways.size() + shown.size()));

        // Nothing here asks for a save, so the choice in the grid must have written the file
        // itself.
        VirtualDevicesSettings saved(path);
        QVERIFY(saved.reload());
        QCOMPARE(saved.getSignalType(), type);
    }

    // Their tab stays for every waveform: some of the rows have no condition.
    void tabAlwaysShown()
    {
        VirtualDevicesSettings settings;
        PropertyTabWidget tabs(&settings);
        QCOMPARE(tabs.tabCount(), 1);
        // Random is the hardest case, as it shows none of the conditional rows.
        for (Type type : {Type::Random, Type::ECG, Type::Sine}) {
            settings.setSignalType(type);
            QVERIFY(tabs.getTabWidget()->isTabVisible(0));
        }
    }
};

// The tests build widgets, which need a full QApplication.
QTEST_MAIN(tst_VirtualDevicesSettingsGrid)
#include "tst_VirtualDevicesSettingsGrid.moc"
