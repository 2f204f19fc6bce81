/*
 * Tests the editors that show and change single properties of a settings object backed by an XML
 * file. Tables of cases describe, per property, how to build its view, how a user would edit it,
 * and how to read back what it shows; data functions hand the tests an index into these tables. A
 * change travels from the editor through the property's description into the settings and on to
 * the file, and an outside change comes back the other way. Part of this happens in later event
 * loop turns, so tests settle before they compare. The settings object is built anew around each
 * test row.
 */
#include <QtTest>

#include "AbstractMetaDescription.h"
#include "BoolPropertyView.h"
#include "DatePropertyView.h"
#include "DoublePropertyView.h"
#include "DoubleSpinBoxWithSuggestions.h"
#include "DualDoubleSpinBox.h"
#include "EditableLabel.h"
#include "EnumPropertyView.h"
#include "EnumStringListPropertyView.h"
#include "FakeTranslator.h"
#include "IntPropertyView.h"
#include "Latch.h"
#include "MenuButton.h"
#include "MultilinePropertyView.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"
#include "SettingsSaves.h"
#include "SliderPropertyView.h"
#include "SpecialPropertyView.h"
#include "StringPropertyView.h"
#include "WidgetTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <limits>

namespace {

using ViewMaker = std::function<BasePropertyView *(AbstractMetaDescription *, QWidget *)>;

// Wraps a view's constructor so that a table row can name a view type without building it. The
// view is made when a test calls the maker, with the test's local parent widget as its parent,
// which is why the tests do not delete views themselves.
template <typename View>
ViewMaker make()
{
    return [](AbstractMetaDescription *description, QWidget *parent) { return new View(description, parent); };
}

// The pair editor needs a mode between description and parent, so make() does not fit it. The mode
// is captured by value because the maker outlives this call.
ViewMaker dual(DualDoubleSpinBox::DualMode mode)
{
    return [mode](AbstractMetaDescription *description, QWidget *parent) {
        return new DualDoubleSpinBox(description, mode, parent);
    };
}

// Yields null when the view's editor is of another class. The table rows dereference the result
// unchecked, so a row must name the editor's class or a base of it, as QDoubleSpinBox is for
// DoubleSpinBoxWithSuggestions.
template <typename Editor>
Editor *editorOf(BasePropertyView *view)
{
    return qobject_cast<Editor *>(view->getEditor());
}

// What a pair view shows, as the property's type.
QVariant dualShown(BasePropertyView *view)
{
    auto *pair = static_cast<DualDoubleSpinBox *>(view);
    const double a = pair->getFirstBox()->value();
    const double b = pair->getSecondBox()->value();
    // Both boxes hold doubles, while the settings hold a QSize, QPoint or QPointF. The mode picks
    // the matching type so that the variants can be compared; the range and PointF modes share the
    // default branch.
    switch (pair->getMode()) {
    case DualDoubleSpinBox::DualMode_Size: return QSize(int(a), int(b));
    case DualDoubleSpinBox::DualMode_Point: return QPoint(int(a), int(b));
    default: return QPointF(a, b);
    }
}

// One view over one property: how the user edits it, and what it shows.
struct ViewCase
{
    QString property;
    ViewMaker make;
    // Acts on the editor as a user would, by keys, a click or a new value in the widget, and does
    // not touch the settings directly.
    std::function<void(BasePropertyView *)> edit;
    // What the settings, the file and the view must hold after the edit, in the property's own
    // type.
    QVariant edited;
    // Written past the view afterwards. It must differ from the edited value, or a view that
    // ignores outside changes would pass.
    QVariant outside;
    // Reads the widget, not the settings, and converts to the property's type so that the result
    // compares with a stored variant.
    std::function<QVariant(BasePropertyView *)> shown;
};

// Builds the list afresh on each call. Its order is fixed, so an index given out by a data
// function still means the same case when the test builds the list again. The closures themselves
// do not have to pass through QtTest's data table.
QList<ViewCase> viewCases()
{
    const auto spinShown = [](BasePropertyView *view) { return QVariant(editorOf<QSpinBox>(view)->value()); };
    const auto doubleShown = [](BasePropertyView *view) {
        return QVariant(editorOf<QDoubleSpinBox>(view)->value());
    };
    const auto lineShown = [](BasePropertyView *view) { return QVariant(editorOf<QLineEdit>(view)->text()); };
    // Selects the old text first, so that the keys replace it instead of being added to it.
    const auto retype = [](const QString &text) {
        return [text](BasePropertyView *view) {
            auto *edit = editorOf<QLineEdit>(view);
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
    };
    const auto firstBox = [](double value) {
        return [value](BasePropertyView *view) { static_cast<DualDoubleSpinBox *>(view)->getFirstBox()->setValue(value); };
    };
    // Some expected values follow from the type. Origin's first box is set to 7.9 and 7 is stored,
    // the fraction dropped rather than rounded. Band's first value 2 stays below the second, so 5
    // is left alone. Stamp is a date and time edited by date alone, hence midnight in both of its
    // values.
    return {
        {"Count", make<IntPropertyView>(),
         [](BasePropertyView *view) { QTest::keyClick(editorOf<QSpinBox>(view), Qt::Key_Up); }, 130, 700,
         spinShown},
        {"Unbounded", make<IntPropertyView>(),
         [](BasePropertyView *view) { editorOf<QSpinBox>(view)->setValue(std::numeric_limits<int>::min()); },
         std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), spinShown},
        {"Gain", make<DoublePropertyView>(),
         [](BasePropertyView *view) { editorOf<QDoubleSpinBox>(view)->setValue(12.5); }, 12.5, 0.25,
         doubleShown},
        {"Band", dual(DualDoubleSpinBox::DualMode_Range), firstBox(2), QPointF(2, 5), QPointF(10, 20), dualShown},
        {"Origin", dual(DualDoubleSpinBox::DualMode_Point), firstBox(7.9), QPoint(7, 4), QPoint(-1, 2), dualShown},
        {"Offset", dual(DualDoubleSpinBox::DualMode_PointF),
         [](BasePropertyView *view) { static_cast<DualDoubleSpinBox *>(view)->getSecondBox()->setValue(2.25); },
         QPointF(0.5, 2.25), QPointF(-3.5, 4.125), dualShown},
        {"Area", dual(DualDoubleSpinBox::DualMode_Size), firstBox(800), QSize(800, 480), QSize(1, 2), dualShown},
        {"Enabled", make<BoolPropertyView>(),
         [](BasePropertyView *view) { editorOf<QCheckBox>(view)->click(); }, true, false,
         [](BasePropertyView *view) { return QVariant(editorOf<QCheckBox>(view)->isChecked()); }},
        {"Animal", make<EnumPropertyView>(),
         [](BasePropertyView *view) { editorOf<QComboBox>(view)->setCurrentIndex(1); },
         QVariant::fromValue(PropertySettingsFixture::Rodent), QVariant::fromValue(PropertySettingsFixture::Human),
         [](BasePropertyView *view) {
             // The number comes from the item's data, not its row, and is cast to the enum so that
             // the variant has the same type as the stored one.
             return QVariant::fromValue(PropertySettingsFixture::Template(editorOf<QComboBox>(view)->currentData().toInt()));
         }},
        {"Name", make<StringPropertyView>(), retype("Rat 7"), QString("Rat 7"), QString("Mouse"), lineShown},
        {"Comment", make<StringPropertyView>(), retype("long note"), QString("long note"), QString(), lineShown},
        {"Notes", make<MultilinePropertyView>(),
         [](BasePropertyView *view) {
             // The line break is sent as a Return key between the two words, the way a user makes
             // one.
             auto *edit = editorOf<QPlainTextEdit>(view);
             QTest::keyClicks(edit, "ab");
             QTest::keyClick(edit, Qt::Key_Return);
             QTest::keyClicks(edit, "cd");
         },
         QString("ab\ncd"), QString("x\ny"),
         [](BasePropertyView *view) { return QVariant(editorOf<QPlainTextEdit>(view)->toPlainText()); }},
        {"Birth", make<DatePropertyView>(),
         [](BasePropertyView *view) { editorOf<QDateEdit>(view)->setDate(QDate(1990, 5, 6)); }, QDate(1990, 5, 6),
         QDate(2011, 12, 13), [](BasePropertyView *view) { return QVariant(editorOf<QDateEdit>(view)->date()); }},
        {"Stamp", make<DatePropertyView>(),
         [](BasePropertyView *view) { editorOf<QDateEdit>(view)->setDate(QDate(2021, 3, 4)); },
         QDateTime(QDate(2021, 3, 4), QTime(0, 0)), QDateTime(QDate(2022, 1, 2), QTime(0, 0)),
         [](BasePropertyView *view) {
             // The date part of the stored value is what the view shows.
             return QVariant(QDateTime(editorOf<QDateEdit>(view)->date(), QTime(0, 0)));
         }},
        {"Volume", make<SliderPropertyView>(),
         [](BasePropertyView *view) { static_cast<SliderPropertyView *>(view)->getSlider()->setValue(70); }, 70, 15,
         [](BasePropertyView *view) {
             // An invalid variant stands for disagreement between the two widgets; it equals no
             // expected number, so the comparison in the test fails.
             auto *slider = static_cast<SliderPropertyView *>(view);
             // Slider and spin box follow each other through the property.
             return slider->getSlider()->value() == slider->getSpinBox()->value()
                 ? QVariant(slider->getSpinBox()->value())
                 : QVariant();
         }},
    };
}

// One editor typed into quickly: where the keys go, and what it shows.
struct TypingCase
{
    QString property;
    ViewMaker make;
    // Where the keys are sent. For a single editor that is the editor itself; for a pair it is one
    // of the boxes, since the pair's editor is the container around them.
    std::function<QWidget *(BasePropertyView *)> target;
    QString keys;
    // The end result expected in the view, the settings and the file once the whole key sequence
    // is through.
    QVariant typed;
    std::function<QVariant(BasePropertyView *)> shown;
};

QList<TypingCase> typingCases()
{
    const auto editor = [](BasePropertyView *view) { return view->getEditor(); };
    const auto lineShown = [](BasePropertyView *view) { return QVariant(editorOf<QLineEdit>(view)->text()); };
    const QString text = QStringLiteral("Subject 7, rat; note typed at speed");
    // With three choices each group of down, down, up ends on index 1. From 0 it goes 1, 2, 1;
    // from then on it goes 2, stays at 2 because that is the last choice, and returns to 1. A
    // stale value put back midway would disturb this walk.
    QString arrows;
    for (int i = 0; i < 12; ++i)
        arrows += QStringLiteral("↓↓↑");
    return {
        {"Name", make<StringPropertyView>(), editor, text, text, lineShown},
        {"Comment", make<StringPropertyView>(), editor, text, text, lineShown},
        {"Notes", make<MultilinePropertyView>(), editor, text, text,
         [](BasePropertyView *view) { return QVariant(editorOf<QPlainTextEdit>(view)->toPlainText()); }},
        {"Recording", make<SpecialPropertyView>(), editor, text, text, lineShown},
        {"Unbounded", make<IntPropertyView>(), editor, "123456789", 123456789,
         [](BasePropertyView *view) { return QVariant(editorOf<QSpinBox>(view)->value()); }},
        {"Gain", make<DoublePropertyView>(), editor, "987.654321", 987.654321,
         [](BasePropertyView *view) { return QVariant(editorOf<QDoubleSpinBox>(view)->value()); }},
        {"Offset", dual(DualDoubleSpinBox::DualMode_PointF),
         [](BasePropertyView *view) { return static_cast<DualDoubleSpinBox *>(view)->getFirstBox(); }, "12.345",
         QPointF(12.345, 1.5), dualShown},
        // From the first choice down, down, up, twelve times: the second.
        {"Channel", make<EnumStringListPropertyView>(), editor, arrows, 1,
         [](BasePropertyView *view) { return QVariant(editorOf<QComboBox>(view)->currentIndex()); }},
    };
}

// Exposes the base's protected helpers.
class ProbeView : public BasePropertyView
{
public:
    using BasePropertyView::BasePropertyView;
    using BasePropertyView::translatedSuffixOrPrefix;

protected:
    // Left empty because this view has no editor to update. What the tests read from it is the
    // work of the base class alone.
    void metaValueChanged(QVariant) override {}
};

} // namespace

// The property views over a settings object that saves itself: each shows
// the value, writes what the user changes to the file, follows outside
// changes, stays in the declared range and offers the declared default.
class tst_PropertyViews : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole run and is removed with the test object. The file in it is what
    // init() clears between rows.
    QTemporaryDir folder;
    QString path;
    // Views work on descriptions taken from this object. They hang on a parent local to the test
    // function, so they are gone before cleanup() resets the settings.
    std::unique_ptr<PropertySettingsFixture> settings;

    AbstractMetaDescription *describe(const QString &property)
    {
        // The namespace has to be spelled out: a plain describe would find this member first and
        // not the helper.
        return kavtest::describe(*settings, property);
    }

private slots:
    // QtTest runs this before each data row, not just once per test function, so edits made in one
    // row cannot show up in the next.
    void init()
    {
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("Settings.xml"));
        // Without this the new settings object would load what the previous row saved, and the
        // tests count on starting from the fixture's own values. reload() must succeed with the
        // file absent.
        QFile::remove(path);
        settings = std::make_unique<PropertySettingsFixture>(path, true);
        QVERIFY(settings->reload());
    }

    void cleanup()
    {
        // The settings go first and pending events are worked off after that, so that nothing left
        // over runs into the next row, which uses the same path.
        settings.reset();
        kavtest::settle();
    }

    void viewRoundTrip_data()
    {
        QTest::addColumn<int>("index");
        const QList<ViewCase> cases = viewCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases.at(i).property)) << i;
    }

    // Shows the value, writes the user's change back to the file, follows
    // an outside change.
    void viewRoundTrip()
    {
        QFETCH(int, index);
        const ViewCase c = viewCases().at(index);
        AbstractMetaDescription *description = describe(c.property);
        QVERIFY(description);
        QWidget parent;
        BasePropertyView *view = c.make(description, &parent);
        // No event has been processed yet, so the constructor itself has to fill the editor.
        QCOMPARE(c.shown(view), settings->getValue(c.property, QVariant()));

        c.edit(view);
        // Some editors write a turn after the keystroke, so neither the settings nor the file can
        // be checked before this.
        kavtest::settle();
        QCOMPARE(settings->getValue(c.property, QVariant()), c.edited);
        QCOMPARE(PropertySettingsFixture::savedValue(path, c.property), c.edited);
        QCOMPARE(c.shown(view), c.edited);

        // This write bypasses the view, which has to learn of it from the description.
        QVERIFY(description->setValue(c.outside));
        kavtest::settle();
        QCOMPARE(c.shown(view), c.outside);
        QCOMPARE(PropertySettingsFixture::savedValue(path, c.property), c.outside);
    }

    void rangeFromMetadata_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // A value beyond each end of the range. A row that gives the same number for both has no
        // such values, and the test stops after checking the limits.
        QTest::addColumn<double>("tooHigh");
        QTest::addColumn<double>("tooLow");

        QTest::newRow("int") << "Count" << 10.0 << 2000.0 << 5000.0 << 1.0;
        // The limits are those of int itself, so no int lies outside them to try.
        QTest::newRow("int without range") << "Unbounded" << double(std::numeric_limits<int>::min())
                                           << double(std::numeric_limits<int>::max()) << 0.0 << 0.0;
        QTest::newRow("double") << "Gain" << 0.0 << 1000.0 << 1e6 << -3.0;
        QTest::newRow("slider") << "Volume" << 0.0 << 100.0 << 500.0 << -1.0;
    }

    // The editor spans exactly the declared range: what the user can enter
    // and what an outside write can store stay within it.
    void rangeFromMetadata()
    {
        QFETCH(QString, property);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, tooHigh);
        QFETCH(double, tooLow);

        QWidget parent;
        AbstractMetaDescription *description = describe(property);
        // Integer and double spin boxes share just this base, and it has no value or limits of its
        // own, hence the casts further down.
        QAbstractSpinBox *box = nullptr;
        BasePropertyView *view = nullptr;
        if (property == QLatin1String("Gain")) {
            view = new DoublePropertyView(description, &parent);
            box = editorOf<QAbstractSpinBox>(view);
            QCOMPARE(static_cast<QDoubleSpinBox *>(box)->minimum(), minimum);
            QCOMPARE(static_cast<QDoubleSpinBox *>(box)->maximum(), maximum);
        } else {
            if (property == QLatin1String("Volume")) {
                // The slider view has two widgets to limit. The slider is checked here, its spin
                // box together with the plain integer editor below.
                auto *slider = new SliderPropertyView(description, &parent);
                QCOMPARE(slider->getSlider()->minimum(), int(minimum));
                QCOMPARE(slider->getSlider()->maximum(), int(maximum));
                view = slider;
                box = slider->getSpinBox();
            } else {
                view = new IntPropertyView(description, &parent);
                box = editorOf<QAbstractSpinBox>(view);
            }
            QCOMPARE(static_cast<QSpinBox *>(box)->minimum(), int(minimum));
            QCOMPARE(static_cast<QSpinBox *>(box)->maximum(), int(maximum));
        }
        if (tooHigh == tooLow)
            return;

        // Tells the two kinds of box apart at run time, so the rest of the test can work in
        // doubles for all four properties.
        const auto setBox = [box](double value) {
            if (auto *doubles = qobject_cast<QDoubleSpinBox *>(box))
                doubles->setValue(value);
            else
                static_cast<QSpinBox *>(box)->setValue(int(value));
        };
        // The box does the clamping here: 5000 in Count's box becomes 2000, and 2000 is what
        // reaches the settings.
        setBox(tooHigh);
        kavtest::settle();
        QCOMPARE(settings->getValue(property, QVariant()).toDouble(), maximum);

        // The setter clamps an outside write; the view shows the stored value.
        description->setValue(tooLow);
        kavtest::settle();
        QCOMPARE(settings->getValue(property, QVariant()).toDouble(), minimum);
        const double shown = qobject_cast<QDoubleSpinBox *>(box) ? static_cast<QDoubleSpinBox *>(box)->value()
                                                                  : double(static_cast<QSpinBox *>(box)->value());
        QCOMPARE(shown, minimum);
    }

    void rangeOfPairs()
    {
        QWidget parent;
        auto *view = new DualDoubleSpinBox(describe("Band"), DualDoubleSpinBox::DualMode_Range, &parent);
        QCOMPARE(view->getFirstBox()->maximum(), 100.0);
        QCOMPARE(view->getSecondBox()->maximum(), 100.0);
        // The second box starts at the first value.
        QCOMPARE(view->getSecondBox()->minimum(), 1.0);
        // 250 is cut to the box's maximum of 100, while the first value stays at 1.
        view->getSecondBox()->setValue(250);
        kavtest::settle();
        QCOMPARE(settings->getBand(), QPointF(1, 100));
    }

    // Raising the first value above the second writes once: the second box,
    // raised by its floor, writes the pair.
    void rangeSecondRaisedByFirst()
    {
        QWidget parent;
        auto *view = new DualDoubleSpinBox(describe("Band"), DualDoubleSpinBox::DualMode_Range, &parent);
        QSignalSpy writes(settings.get(), &PropertySettingsFixture::changedBand);
        // Band starts at 1 to 5. Setting 7 lifts the floor of the second box to 7, which pushes
        // its value from 5 to 7. The spy must see the finished pair once, without a 7 to 5 in
        // between.
        view->getFirstBox()->setValue(7);
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.at(0).at(0).toPointF(), QPointF(7, 7));
        kavtest::settle();
        QCOMPARE(view->getSecondBox()->value(), 7.0);
        QCOMPARE(PropertySettingsFixture::savedValue(path, "Band").toPointF(), QPointF(7, 7));

        // Lowering the first box lowers the floor only.
        view->getFirstBox()->setValue(3);
        // The second box keeps its 7, because a lower floor does not push its value; this time the
        // first box is the one that writes.
        QCOMPARE(writes.size(), 2);
        QCOMPARE(writes.at(1).at(0).toPointF(), QPointF(3, 7));
        QCOMPARE(view->getSecondBox()->minimum(), 3.0);
    }

    // An outside range lower than the one shown is shown as it is, not held
    // up by the floor the user's first value put under the second box.
    void rangeFollowsLowerPair()
    {
        QWidget parent;
        auto *view = new DualDoubleSpinBox(describe("Band"), DualDoubleSpinBox::DualMode_Range, &parent);
        // Leaves both boxes at 50 and the second box with a floor of 50, the state in which the
        // lower pair arrives.
        view->getFirstBox()->setValue(50);
        kavtest::settle();
        QCOMPARE(settings->getBand(), QPointF(50, 50));
        settings->setBand(QPointF(1, 2));
        kavtest::settle();
        QCOMPARE(view->getFirstBox()->value(), 1.0);
        // The floor has to come down before the second value is set, since a spin box clamps to
        // its minimum and 2 would turn into 50.
        QCOMPARE(view->getSecondBox()->value(), 2.0);
        // Showing the new pair must not write back: a value clamped or half updated in the boxes
        // would otherwise replace the one just stored.
        QCOMPARE(settings->getBand(), QPointF(1, 2));
    }

    void pairLabels_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("labels");

        // Origin is the one row with a second label, a unit that follows the boxes; the others
        // have nothing but the separator.
        QTest::newRow("point") << "Origin" << int(DualDoubleSpinBox::DualMode_Point) << QStringList{";", "px"};
        QTest::newRow("pointf") << "Offset" << int(DualDoubleSpinBox::DualMode_PointF) << QStringList{";"};
        QTest::newRow("size") << "Area" << int(DualDoubleSpinBox::DualMode_Size) << QStringList{"\u2014"};
        QTest::newRow("range") << "Band" << int(DualDoubleSpinBox::DualMode_Range) << QStringList{"\u2014"};
    }

    void pairLabels()
    {
        QFETCH(QString, property);
        QFETCH(int, mode);
        QFETCH(QStringList, labels);
        QWidget parent;
        auto *view = new DualDoubleSpinBox(describe(property), DualDoubleSpinBox::DualMode(mode), &parent);
        QStringList shown;
        auto *row = view->getEditor()->layout();
        // Goes through the row in layout order and picks out the labels, so both their texts and
        // their sequence are compared.
        for (int i = 0; i < row->count(); ++i) {
            if (auto *label = qobject_cast<QLabel *>(row->itemAt(i)->widget()))
                shown << label->text();
        }
        QCOMPARE(shown, labels);
        // The boxes sit left and right of the separator.
        QCOMPARE(row->indexOf(view->getFirstBox()) + 2, row->indexOf(view->getSecondBox()));
    }

    void pairPrecision()
    {
        QWidget parent;
        auto *offset = new DualDoubleSpinBox(describe("Offset"), DualDoubleSpinBox::DualMode_PointF, &parent);
        QCOMPARE(offset->getFirstBox()->decimals(), 3);
        QCOMPARE(offset->getSecondBox()->decimals(), 3);
        // 0.125 needs all three decimals; a box with two would round it and store another number.
        // The settings are read at once, as the box writes without waiting for an event.
        offset->getFirstBox()->setValue(0.125);
        QCOMPARE(settings->getOffset(), QPointF(0.125, 1.5));
    }

    void intSteps()
    {
        QWidget parent;
        auto *stepped = new IntPropertyView(describe("Count"), &parent);
        auto *unstepped = new IntPropertyView(describe("Unbounded"), &parent);
        // Count starts at 125 and moves by 5: up to 130, then down twice through 125 to 120.
        // Unbounded stays at 0 whichever way it is stepped.
        stepped->up();
        QCOMPARE(settings->getCount(), 130);
        stepped->down();
        stepped->down();
        QCOMPARE(settings->getCount(), 120);
        unstepped->up();
        unstepped->down();
        QCOMPARE(settings->getUnbounded(), 0);
    }

    void doubleExtras()
    {
        QWidget parent;
        auto *view = new DoublePropertyView(describe("Gain"), &parent);
        // The cast is to the exact class this time, because the suggestions exist only on the
        // derived spin box.
        auto *box = editorOf<DoubleSpinBoxWithSuggestions>(view);
        QVERIFY(box);
        QCOMPARE(box->decimals(), 6);
        QCOMPARE(box->getSuggestions(), (QList<double>{0, 0.1, 2}));
        QCOMPARE(box->prefix(), QStringLiteral("±"));
        QCOMPARE(box->suffix(), QStringLiteral(" uV"));
        // Steps go through the suggestions: from 250 the nearest is 2.
        view->down();
        // One step down from 2 is 0.1, the entry before it. The step back up gives 2 again and not
        // 250, which is not among the suggestions.
        QCOMPARE(settings->getGain(), 0.1);
        view->up();
        QCOMPARE(settings->getGain(), 2.0);
    }

    // Gain's default is 250. A distance of 0.000004 still counts as the default and 0.00002 does
    // not, on either side, so the tolerance lies somewhere between those two.
    void doubleDefaultTolerance_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("checked");
        QTest::newRow("default") << 250.0 << false;
        QTest::newRow("4e-6 away") << 250.000004 << false;
        QTest::newRow("2e-5 away") << 250.00002 << true;
        QTest::newRow("below") << 249.99998 << true;
    }

    void doubleDefaultTolerance()
    {
        QFETCH(double, value);
        QFETCH(bool, checked);
        QWidget parent;
        auto *view = new DoublePropertyView(describe("Gain"), &parent);
        // Gain starts at its default, so writing 250 straight away would change nothing. Going to
        // 1 first makes the next write a real change that the button has to follow.
        settings->setGain(1.0);
        kavtest::settle();
        settings->setGain(value);
        kavtest::settle();
        QCOMPARE(view->getDefaultButton()->isChecked(), checked);
        // The reset icon shows only where a reset would change the value.
        QCOMPARE(!view->getDefaultButton()->icon().isNull(), checked);
    }

    void defaultButtonPresence_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("hasButton");
        QTest::newRow("default") << "Count" << true;
        QTest::newRow("NoDefault") << "Fixed" << false;
        QTest::newRow("ReadOnly") << "Locked" << false;
        // Leaving the Default entry out has the same effect as marking a property NoDefault or
        // ReadOnly: there is nothing to go back to, so no button is made.
        QTest::newRow("no Default entry") << "Loose" << false;
    }

    void defaultButtonPresence()
    {
        QFETCH(QString, property);
        QFETCH(bool, hasButton);
        QWidget parent;
        auto *view = new ProbeView(describe(property), &parent);
        QCOMPARE(view->getDefaultButton() != nullptr, hasButton);
        // The probe view adds no editor, so the default button is the one item its layout can
        // contain.
        QCOMPARE(view->getEditingLayout()->count(), hasButton ? 1 : 0);
        if (!hasButton) {
            // Must be harmless without a button, so that callers need not ask first whether there
            // is one.
            view->showDefaultButton(true);
            return;
        }
        QPushButton *button = view->getDefaultButton();
        QCOMPARE(button->size(), QSize(10, 10));
        QVERIFY(button->isCheckable());
        QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(view->getEditingLayout()->stretch(0), 100);
        view->showDefaultButton(false);
        // isHidden() reports the explicit hide and show. The parent window is not shown in this
        // test, so isVisible() would be false in both states.
        QVERIFY(button->isHidden());
        view->showDefaultButton(true);
        QVERIFY(!button->isHidden());
    }

    void defaultTooltip_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("tooltip");
        // The text joins prefix, default value and suffix. The number appears as 250, without the
        // six decimals that the spin box uses.
        QTest::newRow("prefix and suffix") << "Gain" << QStringLiteral("Set default to '±250 uV'");
        QTest::newRow("suffix") << "Count" << QStringLiteral("Set default to '125 Hz'");
        QTest::newRow("text") << "Name" << QStringLiteral("Set default to 'Subject'");
    }

    void defaultTooltip()
    {
        QFETCH(QString, property);
        QFETCH(QString, tooltip);
        ProbeView view(describe(property));
        QCOMPARE(view.getDefaultButton()->toolTip(), tooltip);
    }

    // A leading "!-" means keep the text as written: the mark is cut off and nothing is
    // translated, so "!- Hz" stays " Hz" although Hz has a translation. The mark has no meaning
    // further in. A leading blank is set aside for the lookup and put back, so " Hz" finds the
    // entry for "Hz" and becomes " Гц".
    void suffixAndPrefixTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("kept as written") << "!-±" << "±";
        QTest::newRow("kept, blank") << "!- Hz" << " Hz";
        QTest::newRow("leading blank") << " Hz" << " Гц";
        QTest::newRow("whole") << "Hz" << "Гц";
        QTest::newRow("no translation") << " uV" << " uV";
        QTest::newRow("not at start") << "x!-Hz" << "x!-Hz";
    }

    void suffixAndPrefixTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // Takes effect by being constructed, which is why it is a named local although nothing
        // refers to it again.
        const FakeTranslator russian({{{"Generic", "Hz"}, QStringLiteral("Гц")}});
        QCOMPARE(ProbeView::translatedSuffixOrPrefix(text), shown);
    }

    void minimumWidth_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("width");
        QTest::newRow("120") << "Count" << 120;
        // A width entry that is not a number counts as no entry and leaves the minimum at 0.
        QTest::newRow("not a number") << "Unbounded" << 0;
        QTest::newRow("none") << "Enabled" << 0;
    }

    void minimumWidth()
    {
        QFETCH(QString, property);
        QFETCH(int, width);
        ProbeView view(describe(property));
        QCOMPARE(view.minimumWidth(), width);
    }

    void defaultButtonRestores_data()
    {
        QTest::addColumn<int>("index");
        const QList<ViewCase> cases = viewCases();
        // The index still refers to the full list, so leaving rows out here does not shift the
        // cases the test picks.
        for (int i = 0; i < cases.size(); ++i) {
            if (cases.at(i).property != QLatin1String("Notes") && cases.at(i).property != QLatin1String("Birth")
                && cases.at(i).property != QLatin1String("Stamp"))
                QTest::newRow(qPrintable(cases.at(i).property)) << i;
        }
    }

    // Away from the default the button is checked; clicking it restores the
    // default, which the editor shows, and leaves it unchecked.
    void defaultButtonRestores()
    {
        QFETCH(int, index);
        const ViewCase c = viewCases().at(index);
        AbstractMetaDescription *description = describe(c.property);
        // The fixture starts at its defaults, so the first value doubles as the expected result of
        // the reset. The unchecked button below confirms this.
        const QVariant original = settings->getValue(c.property, QVariant());
        QWidget parent;
        BasePropertyView *view = c.make(description, &parent);
        QPushButton *button = view->getDefaultButton();
        QVERIFY(button);
        QVERIFY(!button->isChecked());

        c.edit(view);
        kavtest::settle();
        // Guards the rest of the test: if the edit had changed nothing, a reset that does nothing
        // would pass as well.
        QVERIFY(settings->getValue(c.property, QVariant()) != original);
        QVERIFY(button->isChecked());

        button->click();
        // Compared before any event is processed, so the click has to write the default directly.
        // The button's state and the view are checked after settling.
        QCOMPARE(settings->getValue(c.property, QVariant()), original);
        kavtest::settle();
        QVERIFY(!button->isChecked());
        QCOMPARE(c.shown(view), original);
        QCOMPARE(PropertySettingsFixture::savedValue(path, c.property), original);
    }

    // Multi-line and date views leave their button to the user's clicks.
    void defaultButtonNotFollowing_data()
    {
        QTest::addColumn<int>("index");
        const QList<ViewCase> cases = viewCases();
        for (int i = 0; i < cases.size(); ++i) {
            if (cases.at(i).property == QLatin1String("Notes") || cases.at(i).property == QLatin1String("Birth"))
                QTest::newRow(qPrintable(cases.at(i).property)) << i;
        }
    }

    void defaultButtonNotFollowing()
    {
        QFETCH(int, index);
        const ViewCase c = viewCases().at(index);
        QWidget parent;
        BasePropertyView *view = c.make(describe(c.property), &parent);
        QPushButton *button = view->getDefaultButton();
        QVERIFY(button);
        c.edit(view);
        kavtest::settle();
        // The edit has moved the value, yet the button stays unchecked, in contrast to the views
        // in defaultButtonRestores.
        QVERIFY(!button->isChecked());
        button->click();
        kavtest::settle();
        // The click toggles the checkable button on, and no later update of the value takes that
        // back.
        QVERIFY(button->isChecked());
        QCOMPARE(c.shown(view), settings->getValue(c.property, QVariant()));
    }

    void enumItems()
    {
        // The same word is translated in two contexts. The enum's own context has to win over the
        // generic one, and "Human", which has no translation, is shown as it is written.
        const FakeTranslator russian({{{"Template", "Rodent"}, QStringLiteral("Грызун")},
                                      {{"Generic", "Rodent"}, QStringLiteral("wrong context")}});
        QWidget parent;
        auto *view = new EnumPropertyView(describe("Animal"), &parent);
        auto *box = editorOf<QComboBox>(view);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("Human"));
        QCOMPARE(box->itemText(1), QStringLiteral("Грызун"));
        // The item data carries the enum's number, which is what reading the combo box relies on.
        QCOMPARE(box->itemData(1).toInt(), int(PropertySettingsFixture::Rodent));
        QVERIFY(box->itemIcon(0).isNull());
        QVERIFY(!box->itemIcon(1).isNull());
        QCOMPARE(box->iconSize(), QSize(24, 24));
        QCOMPARE(box->currentIndex(), 0);
    }

    void textFieldWidth()
    {
        QWidget parent;
        // Two properties of the same kind with different fields: Name gets a label-like field
        // fitted to its text, Comment a plain line edit with the usual size hint.
        auto *fitting = new StringPropertyView(describe("Name"), &parent);
        auto *stretching = new StringPropertyView(describe("Comment"), &parent);
        QVERIFY(qobject_cast<EditableLabel *>(fitting->getEditor()));
        QVERIFY(!qobject_cast<EditableLabel *>(stretching->getEditor()));
        QCOMPARE(stretching->getEditor()->sizeHint(), QLineEdit().sizeHint());
        QCOMPARE(fitting->getEditor()->focusPolicy(), Qt::ClickFocus);

        auto *label = editorOf<QLineEdit>(fitting);
        QCOMPARE(label->placeholderText(), QStringLiteral("Patient name"));
        // Recomputed from the current text at each call: text width plus both margins plus 10, but
        // at least 50.
        const auto expectedWidth = [label] {
            const QMargins margins = label->textMargins();
            return qMax(50, label->fontMetrics().boundingRect(label->text()).width() + margins.left()
                                + margins.right() + 10);
        };
        QCOMPARE(label->sizeHint().width(), expectedWidth());
        QCOMPARE(label->minimumSizeHint(), label->sizeHint());

        // The field grows and shrinks with the text, never below 50.
        label->selectAll();
        // The selected text is replaced by a single letter, which needs less than 50, so the lower
        // bound decides. Minimum and maximum are equal because the field is held at a fixed width.
        QTest::keyClicks(label, "A");
        QCOMPARE(label->minimumWidth(), 50);
        QCOMPARE(label->maximumWidth(), 50);
        QTest::keyClicks(label, " much longer name of a subject");
        // Makes sure the longer text really passes the lower bound; otherwise the two comparisons
        // below would merely repeat the case of 50.
        QVERIFY(expectedWidth() > 50);
        QCOMPARE(label->minimumWidth(), expectedWidth());
        QCOMPARE(label->maximumWidth(), expectedWidth());
        label->selectAll();
        QTest::keyClicks(label, "B");
        QCOMPARE(label->maximumWidth(), 50);
        QCOMPARE(label->sizeHint().width(), 50);
    }

    // A text of 5000 characters: the field takes half of the screen's width
    // at most. Out of editing it shows the text's beginning as a line edit
    // shows a text that fits, ending in an ellipsis; a click puts the cursor
    // where the click was on the text seen, also after the text was edited
    // at its end.
    void longTextShowsItsBeginning()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new EditableLabel;
        // A reference field: it is given a text that fits, and the field under test must look and
        // react just like it. The plain line edit is there to take the focus away.
        auto *same = new EditableLabel;
        auto *other = new QLineEdit;
        layout->addWidget(field, 0, Qt::AlignLeft);
        layout->addWidget(same, 0, Qt::AlignLeft);
        layout->addWidget(other);
        const QString text = QString(5000, QLatin1Char('S'));
        field->setText(text);
        window.show();
        // Keyboard focus needs an active window, and the steps below depend on gaining and losing
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The shortened text is shown outside of editing, so the focus must be elsewhere before
        // the field is measured and painted.
        other->setFocus();
        const int screenWidth = field->screen()->availableGeometry().width();
        QVERIFY2(field->sizeHint().width() <= screenWidth / 2,
                 qPrintable(QStringLiteral("%1 px of %2").arg(field->sizeHint().width()).arg(screenWidth)));
        QCOMPARE(field->width(), field->sizeHint().width());
        QVERIFY(field->textCut());

        // As a field of its width shows the most of the beginning that fits
        // with an ellipsis.
        same->setFixedWidth(field->width());
        QString seen;
        // Adds one letter at a time until the text no longer fits. The text is saved before it is
        // replaced, so on leaving the loop seen holds the last one that fitted. If 20 letters and
        // the ellipsis fit and 21 do not, seen is those 20 letters and the ellipsis.
        for (int letters = 1; !same->textCut(); ++letters) {
            seen = same->text();
            same->setText(QString(letters, QLatin1Char('S')) + QChar(0x2026));
        }
        // Keeps the comparison meaningful: with hardly any letters in view, two nearly empty
        // pictures could match.
        QVERIFY(seen.size() > 10);
        same->setText(seen);
        // Compares the painted pixels, since text() still returns the full 5000 letters and cannot
        // tell what is visible.
        QCOMPARE(field->grab().toImage(), same->grab().toImage());

        // Edited at its end, then left: the beginning shows again, and a
        // click lands where it lands on the field that shows the same.
        field->setFocus();
        // Moves the cursor to the end, which scrolls the start of the text out of view, the state
        // that leaving the field has to undo.
        QTest::keyClick(field, Qt::Key_End);
        QCOMPARE(field->cursorPosition(), text.size());
        field->grab(); // painted scrolled to the end
        other->setFocus();
        QTRY_VERIFY(!field->hasFocus());
        QCOMPARE(field->grab().toImage(), same->grab().toImage());
        const QPoint at(field->width() / 8, field->height() / 2);
        QTest::mouseClick(same, Qt::LeftButton, {}, at);
        // The click must fall among the letters. Position 0 or one at the ellipsis could agree by
        // chance, and seen.size() - 1 is the position right after the last letter.
        QVERIFY(same->cursorPosition() > 0 && same->cursorPosition() < seen.size() - 1);
        // The field does not have the focus yet, so the position has to be worked out from the
        // shortened text under the mouse and not from the scrolled one.
        QTest::mouseClick(field, Qt::LeftButton, {}, at);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->cursorPosition(), same->cursorPosition());
        // Shortening is a matter of painting; the text itself keeps its full length.
        QCOMPARE(field->text(), text);
    }

    // A drop-down's panel keeps the size it was shown at: a field in it
    // typed on past the panel's edge ends there and scrolls its text.
    void fieldInADropDownStaysInside()
    {
        MenuButton button(QIcon(), QStringLiteral("Settings"));
        auto *panel = new QWidget;
        auto *grid = new QGridLayout(panel);
        auto *field = new EditableLabel;
        field->setMinimumWidth(50);
        // Resizes on the user's edits alone, as textEdited is not emitted for setText.
        connect(field, SIGNAL(textEdited(QString)), field, SLOT(resizeByContents()));
        grid->addWidget(new QLabel(QStringLiteral("Subject")), 0, 0);
        // Aligned to the left so that the field keeps its own width; without an alignment the grid
        // would stretch it to fill the cell.
        grid->addWidget(field, 0, 1, Qt::AlignLeft);
        grid->addWidget(new QPushButton(QStringLiteral("Recalculate")), 1, 0, 1, 2);
        button.addWidgetToMenu(panel);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QMenu *menu = button.menu();
        // popup() returns at once, whereas exec() would block here until the menu is closed.
        menu->popup(button.mapToGlobal(QPoint(0, button.height())));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Read once the menu is on screen, because this is the width the typing must not change.
        const int shownWidth = menu->width();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QTest::keyClicks(field, QStringLiteral("Ivanov Ivan, after a walk, resting ").repeated(3));
        // Growing the field posts a layout request. Sending it now makes the panel do its layout
        // before the sizes are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(menu->width(), shownWidth);
        // The field's rectangle in the menu's coordinates, so that it can be tested against the
        // menu's own.
        const QRect placed(field->mapTo(menu, QPoint()), field->size());
        QVERIFY2(menu->rect().contains(placed), qPrintable(QStringLiteral("%1 px wide at %2 in %3 px")
                                                               .arg(placed.width())
                                                               .arg(placed.x())
                                                               .arg(shownWidth)));
        // The field must have grown as far as the panel lets it; one that stayed at its minimum of
        // 50 would also lie inside.
        QVERIFY(field->width() > 50);
        menu->hide();
    }

    // A keystroke reaches the settings one turn later; a second view of the
    // property follows after that.
    void typingWritesNextTurn()
    {
        QWidget parent;
        auto *first = new StringPropertyView(describe("Name"), &parent);
        auto *second = new StringPropertyView(describe("Name"), &parent);
        auto *edit = editorOf<QLineEdit>(first);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Z);
        // The key is already in the editor, but the write is still queued, so the settings keep
        // the old name until events are processed.
        QCOMPARE(settings->getName(), QStringLiteral("Subject"));
        QCoreApplication::processEvents();
        QCOMPARE(settings->getName(), QStringLiteral("z"));
        kavtest::settle();
        QCOMPARE(editorOf<QLineEdit>(second)->text(), QStringLiteral("z"));

        // Several keystrokes queued together end with the last text in both.
        QTest::keyClicks(edit, "ebra");
        kavtest::settle();
        QCOMPARE(settings->getName(), QStringLiteral("zebra"));
        QCOMPARE(edit->text(), QStringLiteral("zebra"));
        QCOMPARE(editorOf<QLineEdit>(second)->text(), QStringLiteral("zebra"));
    }

    void typingQuickly_data()
    {
        QTest::addColumn<int>("index");
        const QList<TypingCase> cases = typingCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases.at(i).property)) << i;
    }

    // Every key typed quickly, while the settings file's writes wait behind
    // a slow one, is in the editor, in the settings and in the file: no
    // value coming back from an earlier key replaces what was typed since.
    void typingQuickly()
    {
        QFETCH(int, index);
        const TypingCase c = typingCases().at(index);
        // The choices have to be in the description before the view is built. Setting them and
        // index 0 for every row keeps the setup alike, though just the Channel case depends on
        // them.
        describe("Channel")->choices = QStringList{"A", "B", "C"};
        QVERIFY(settings->setValue("Channel", 0));
        QWidget parent;
        BasePropertyView *view = c.make(describe(c.property), &parent);
        QWidget *target = c.target(view);
        QVERIFY(target);
        kavtest::settle();

        kavtest::Latch disk;
        // Puts a job for the same path in front of the ones that typing will cause. Its content
        // function blocks in hold(), so the later saves pile up behind it while the test goes on.
        SettingsSaves::write(path, nullptr, [&disk] {
            disk.hold();
            return QString();
        }, {});
        // Waits for the job to be inside hold() before a key is sent; otherwise the first saves
        // could slip past it.
        QVERIFY(disk.reached());
        // Also when a check below fails: the writer holds the latch.
        auto release = qScopeGuard([this, &disk] {
            disk.open();
            SettingsSaves::settle(path);
        });
        // Line edits, text edits and spin boxes have this slot and the combo box does not. Looking
        // it up by name replaces the start value without a cast for each editor type.
        if (target->metaObject()->indexOfSlot("selectAll()") >= 0)
            QMetaObject::invokeMethod(target, "selectAll");
        kavtest::typeQuickly(target, c.keys);
        kavtest::settle();
        // The file is still held back at this point: the editor and the settings must be right
        // without waiting for it.
        QCOMPARE(c.shown(view), c.typed);
        QCOMPARE(settings->getValue(c.property, QVariant()), c.typed);

        // From here the test opens the latch itself, so that it can look at the file and at the
        // view after the delayed saves are done.
        release.dismiss();
        disk.open();
        SettingsSaves::settle(path);
        kavtest::settle();
        QCOMPARE(PropertySettingsFixture::savedValue(path, c.property), c.typed);
        QCOMPARE(c.shown(view), c.typed);
    }

    void removingEditors_data()
    {
        QTest::addColumn<int>("index");
        const QList<ViewCase> cases = viewCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(cases.at(i).property)) << i;
    }

    // Once the editor is dropped, outside changes and steps find nothing to
    // set, and the row keeps only what is not the editor.
    void removingEditors()
    {
        QFETCH(int, index);
        const ViewCase c = viewCases().at(index);
        QWidget parent;
        BasePropertyView *view = c.make(describe(c.property), &parent);
        // A QPointer turns null when the widget is deleted, so the test can ask later whether the
        // editor is really gone.
        QPointer<QWidget> editor = view->getEditor();
        QVERIFY(editor);
        const bool dual = qobject_cast<DualDoubleSpinBox *>(view);
        view->nullifyEditor();
        // Repeated on purpose: a second call finds the editor already dropped and must do nothing.
        view->nullifyEditor();
        if (dual) {
            // The container stays; its boxes go.
            QCOMPARE(view->getEditor(), editor.data());
            QVERIFY(!static_cast<DualDoubleSpinBox *>(view)->getFirstBox());
        } else {
            QVERIFY(!view->getEditor());
        }
        QCOMPARE(settings->getValue(c.property, QVariant()).isValid(), true);
        // The view lets go of the editor at once, but its deletion is deferred until these events
        // are delivered, so the null check comes after them.
        kavtest::flushDeferredDeletes();
        if (!dual)
            QVERIFY(!editor);
        // Brings an outside change to a view that no longer has an editor to show it in; the value
        // must still be stored.
        QVERIFY(kavtest::describe(*settings, c.property)->setValue(c.outside));
        // Stepping has no spin box to act on any more, so these calls must leave the stored value
        // alone.
        view->up();
        view->down();
        kavtest::settle();
        QCOMPARE(settings->getValue(c.property, QVariant()), c.outside);
    }
};

QTEST_MAIN(tst_PropertyViews)
#include "tst_PropertyViews.moc"
