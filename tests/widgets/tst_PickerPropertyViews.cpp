/*
 * Clicks, types and steps through property editor widgets and checks what they show and what
 * reaches the settings object and its XML file. Each test starts from settings that init has just
 * loaded and from fresh fake pickers; cleanup takes both down again. The picker tests set the
 * fake's answer where it matters, click the view's button and then read the recorded request or
 * the settings. Edits may reach the settings or come back to a widget later through the event
 * queue, so kavtest::settle stands between such a change and its checks. The suggestion tests use
 * a bare spin box and no settings.
 */
#include <QtTest>

#include "AbstractMetaDescription.h"
#include "ColorPropertyView.h"
#include "DoubleSpinBoxWithSuggestions.h"
#include "FakePropertyPickers.h"
#include "FakeTranslator.h"
#include "PropertySettingsFixture.h"
#include "PropertyTestSupport.h"
#include "SpecialPropertyView.h"

#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

// The path view with its file and folder pickers, the colour view with its
// dialog, and the spin box that steps through suggested values. Pickers are
// test doubles that answer at once.
class tst_PickerPropertyViews : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so files made by one test are still there for the next
    // one. The folder is deleted with the object.
    QTemporaryDir folder;
    QString path;
    // Views keep working on descriptions from this object, so they must be gone before it is
    // reset. The tests ensure that by giving each view a parent on the stack, which dies before
    // cleanup runs.
    std::unique_ptr<PropertySettingsFixture> settings;
    std::unique_ptr<FakePropertyPickers> pickers;

    // The description is the one the settings object itself uses, not a copy. What a test changes
    // in it holds until init builds the next settings object.
    AbstractMetaDescription *describe(const QString &property)
    {
        return kavtest::describe(*settings, property);
    }

    // The path property with another special type, split as the settings
    // framework splits it.
    AbstractMetaDescription *pathWithType(const QString &specialType)
    {
        // Only the first colon splits. "PickFile:*.edf" has it at index 8, which gives the kind
        // "PickFile" and the argument "*.edf"; "PickFile" alone has none and becomes the kind with
        // an empty argument. The three fields have to be set together to stay consistent.
        AbstractMetaDescription *description = describe("Recording");
        description->specialType = specialType;
        const qsizetype colon = specialType.indexOf(QLatin1Char(':'));
        description->specialKind = colon < 0 ? specialType : specialType.left(colon);
        description->specialArg = colon < 0 ? QString() : specialType.mid(colon + 1);
        return description;
    }

    // Null once the editor has been dropped or when it is another kind of widget, so call it only
    // while the view still has its line edit.
    static QLineEdit *lineEditOf(SpecialPropertyView *view) { return qobject_cast<QLineEdit *>(view->getEditor()); }

private slots:
    // Runs before each data row as well as each plain test. A failed check here makes QtTest skip
    // the test function for that row.
    void init()
    {
        QVERIFY(folder.isValid());
        path = folder.filePath(QStringLiteral("Settings.xml"));
        // Without this, reload would pick up values saved by an earlier test, and checks that
        // start from defaults, such as an empty Recording, would fail. The result is ignored
        // because the file does not exist the first time.
        QFile::remove(path);
        settings = std::make_unique<PropertySettingsFixture>(path, true);
        QVERIFY(settings->reload());
        pickers = std::make_unique<FakePropertyPickers>();
    }

    // Runs after failed tests too. Settling comes last, so that work still queued is dealt with
    // while neither object exists and does not spill into the next test.
    void cleanup()
    {
        pickers.reset();
        settings.reset();
        kavtest::settle();
    }

    void pickerKind_data()
    {
        QTest::addColumn<QString>("specialType");
        QTest::addColumn<bool>("folderMode");
        QTest::addColumn<QString>("filter");

        // No translator is installed for these rows, so the source text itself is expected,
        // without a space before the bracket. A missing argument and "*.*" both lead to it.
        const QString any = QStringLiteral("Любой файл(*.*)");
        QTest::newRow("edf") << "PickFile:*.edf" << false << "(*.edf)";
        QTest::newRow("no argument") << "PickFile" << false << any;
        QTest::newRow("any") << "PickFile:*.*" << false << any;
        QTest::newRow("image") << "PickFile:Image" << false << "Image (*.jpg *.png *.jpeg *.bmp)";
        QTest::newRow("video") << "PickFile:Video" << false << "Video (*.avi *.mpg *.mpeg *.mp4 *.mov *.mkv *.webm)";
        QTest::newRow("several") << "PickFile:*.edf *.bdf" << false << "(*.edf *.bdf)";
        // The filter column has no effect on folder rows, since pickerKind compares filters for
        // file requests only.
        QTest::newRow("folder") << "PickFolder" << true << QString();
        QTest::newRow("folder with argument") << "PickFolder:x" << true << QString();
        // The kind is compared with case. "pickfolder" is not taken as a folder kind, falls to the
        // file picker, and having no argument gets the filter for any file.
        QTest::newRow("folder in lower case") << "pickfolder" << false << any;
    }

    // Folder mode needs "PickFolder" exactly; the file picker gets the filter
    // the argument names. The folder picker sits on the view, the file
    // picker on no window.
    void pickerKind()
    {
        QFETCH(QString, specialType);
        QFETCH(bool, folderMode);
        QFETCH(QString, filter);
        QWidget parent;
        // The parent on the stack owns the view and deletes it at the end of the row, while the
        // settings behind the description are still alive.
        auto *view = new SpecialPropertyView(pathWithType(specialType), &parent);
        // The fake answers inside the click, so the request can be checked without running an
        // event loop.
        view->getPickButton()->click();
        QCOMPARE(pickers->requests.size(), 1);
        const FakePropertyPickers::Request request = pickers->requests.first();
        QCOMPARE(request.folder, folderMode);
        QCOMPARE(request.caption, QStringLiteral("Open"));
        QCOMPARE(request.parent, folderMode ? static_cast<QWidget *>(view) : nullptr);
        if (!folderMode)
            QCOMPARE(request.filter, filter);
    }

    void anyFileTranslated()
    {
        // The translator has to stay alive during the call, hence the named local. The entry is
        // found by context and source text together, and it covers the words alone: the "(*.*)"
        // part is added untranslated.
        const FakeTranslator english({{{"SpecialPropertyView", "Любой файл"}, QStringLiteral("Any file")}});
        QCOMPARE(SpecialPropertyView::fileFilter(QString()), QStringLiteral("Any file(*.*)"));
    }

    void startFolder_data()
    {
        QTest::addColumn<QString>("specialType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("startsThere");

        QTest::newRow("existing file") << "PickFile:*.edf" << "data/a.edf" << true;
        // The folder "data" exists in this row too. What counts is the file itself, so a path to a
        // missing file gives no start folder even though its folder could be opened.
        QTest::newRow("missing file") << "PickFile:*.edf" << "data/b.edf" << false;
        QTest::newRow("empty file") << "PickFile:*.edf" << "" << false;
        QTest::newRow("existing folder") << "PickFolder" << "data" << true;
        QTest::newRow("missing folder") << "PickFolder" << "other" << false;
        QTest::newRow("empty folder") << "PickFolder" << "" << false;
    }

    // A file picker starts in the folder of the current file, a folder
    // picker in the current folder, each only when it exists.
    void startFolder()
    {
        QFETCH(QString, specialType);
        QFETCH(QString, value);
        QFETCH(bool, startsThere);
        // The temporary folder is shared by the rows, so "data" is usually there already; mkpath
        // reports success for an existing folder.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("data")));
        QFile file(folder.filePath(QStringLiteral("data/a.edf")));
        // Opening for writing creates the file, and an empty one will do because only its
        // existence matters.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        AbstractMetaDescription *description = pathWithType(specialType);
        // An empty value must stay empty. Joined to the temporary folder it would name that
        // folder, which exists, and the "empty" rows would test something else.
        QVERIFY(description->setValue(value.isEmpty() ? QString() : folder.filePath(value)));
        QWidget parent;
        auto *view = new SpecialPropertyView(description, &parent);
        view->getPickButton()->click();
        QCOMPARE(pickers->requests.size(), 1);
        // Both "data/a.edf" as a file and "data" as a folder lead to the same absolute path of
        // "data". In the other rows the picker gets an empty start folder.
        QCOMPARE(pickers->requests.first().startFolder,
                 startsThere ? QDir(folder.filePath(QStringLiteral("data"))).absolutePath() : QString());
    }

    void pickWritesOrCancels()
    {
        QWidget parent;
        auto *view = new SpecialPropertyView(describe("Recording"), &parent);
        QCOMPARE(lineEditOf(view)->text(), QString());
        QSignalSpy writes(settings.get(), &VXSettings::propertyChanged);

        // An empty answer is how the fake reports a cancelled picker. Here it is cancelled with no
        // value set, further down with one, because a cancel that wrote the empty answer would go
        // unnoticed in the first case.
        pickers->answer = QString();
        view->getPickButton()->click();
        kavtest::settle();
        QCOMPARE(writes.size(), 0);
        QCOMPARE(lineEditOf(view)->text(), QString());

        const QString chosen = folder.filePath(QStringLiteral("record.edf"));
        pickers->answer = chosen;
        view->getPickButton()->click();
        // Checked before settling: a pick is written during the click, unlike typed text, which
        // waits in the queue.
        QCOMPARE(settings->getRecording(), chosen);
        kavtest::settle();
        QCOMPARE(lineEditOf(view)->text(), chosen);
        // Reads the value back from the file, so it proves that the pick was saved and not merely
        // held in memory.
        QCOMPARE(PropertySettingsFixture::savedValue(path, "Recording").toString(), chosen);
        // A checked default button means that the value differs from its default. It is unchecked
        // again after the reset below.
        QVERIFY(view->getDefaultButton()->isChecked());

        pickers->answer = QString();
        view->getPickButton()->click();
        kavtest::settle();
        QCOMPARE(settings->getRecording(), chosen);
        QCOMPARE(lineEditOf(view)->text(), chosen);

        view->getDefaultButton()->click();
        kavtest::settle();
        QCOMPARE(settings->getRecording(), QString());
        QCOMPARE(lineEditOf(view)->text(), QString());
        QVERIFY(!view->getDefaultButton()->isChecked());
    }

    // Keystrokes queued together settle on the typed text; the edit's echo
    // of each value (its signals stay on) does not start a back-and-forth.
    void typingSettles()
    {
        QWidget parent;
        auto *view = new SpecialPropertyView(describe("Recording"), &parent);
        // A second view of the same property, which gets the typed text only by way of the
        // settings.
        auto *other = new SpecialPropertyView(describe("Recording"), &parent);
        QSignalSpy writes(settings.get(), &VXSettings::propertyChanged);
        QTest::keyClicks(lineEditOf(view), "/data/a.edf");
        // Nothing is written while the keys arrive; the writes are queued and happen during the
        // settling that follows.
        QCOMPARE(writes.size(), 0);
        kavtest::settle(30);
        QCOMPARE(settings->getRecording(), QStringLiteral("/data/a.edf"));
        QCOMPARE(lineEditOf(view)->text(), QStringLiteral("/data/a.edf"));
        QCOMPARE(lineEditOf(other)->text(), QStringLiteral("/data/a.edf"));
        // How many writes the eleven characters cause is left open. The test demands that the
        // number stops growing: two views answering each other's updates would keep adding to it.
        const qsizetype settled = writes.size();
        kavtest::settle(30);
        QCOMPARE(writes.size(), settled);
    }

    void pathEditorDropped()
    {
        QWidget parent;
        auto *view = new SpecialPropertyView(describe("Recording"), &parent);
        // The guarded pointer turns null when the widget is destroyed. It is checked without
        // settling, so the editor has to be deleted at once, and the second nullifyEditor call has
        // to cope with there being none.
        QPointer<QWidget> edit = view->getEditor();
        view->nullifyEditor();
        view->nullifyEditor();
        QVERIFY(!edit);
        QVERIFY(!view->getEditor());
        // The pick button writes to the settings directly and has to work without a line edit to
        // show the result.
        pickers->answer = QStringLiteral("/x.edf");
        view->getPickButton()->click();
        kavtest::settle();
        QCOMPARE(settings->getRecording(), QStringLiteral("/x.edf"));
    }

    // One dialog per view: a second click brings the same one back, set to
    // the current value.
    void oneColourDialog()
    {
        QWidget parent;
        auto *view = new ColorPropertyView(describe("Tint"), &parent);
        // The dialog is created by the first click, not together with the view.
        QVERIFY(!view->getColorDialog());
        auto *swatch = qobject_cast<QPushButton *>(view->getEditor());
        QVERIFY(swatch);
        QCOMPARE(swatch->size(), QSize(20, 20));
        swatch->click();
        QColorDialog *dialog = view->getColorDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->parent(), view);
        QCOMPARE(dialog->currentColor(), QColor("#336699"));

        // Changed from outside while the dialog already exists, so the second click must load
        // #102030 in place of the #336699 it was opened with.
        settings->setTint(QColor("#102030"));
        kavtest::settle();
        swatch->click();
        QCOMPARE(view->getColorDialog(), dialog);
        QCOMPARE(view->findChildren<QColorDialog *>().size(), 1);
        // Each opening adds an entry to this list. Two entries with the same pointer, and a single
        // dialog among the view's children, show that it was reopened and not built again.
        QCOMPARE(pickers->colorDialogs.size(), 2);
        QCOMPARE(pickers->colorDialogs.at(1).data(), dialog);
        QCOMPARE(dialog->currentColor(), QColor("#102030"));
    }

    void colourAlpha_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("opaque") << "Tint" << false;
        QTest::newRow("Alpha") << "Glass" << true;
    }

    void colourAlpha()
    {
        QFETCH(QString, property);
        QFETCH(bool, alpha);
        QWidget parent;
        auto *view = new ColorPropertyView(describe(property), &parent);
        qobject_cast<QPushButton *>(view->getEditor())->click();
        QCOMPARE(view->getColorDialog()->testOption(QColorDialog::ShowAlphaChannel), alpha);
        // QColor compares the alpha value as well, so a dialog that lost the transparency of a
        // stored colour would fail here.
        QCOMPARE(view->getColorDialog()->currentColor(), settings->getValue(property, QVariant()).value<QColor>());
    }

    // A chosen colour is written and shown at once; cancelling changes
    // nothing; outside changes and the default button are followed.
    void colourChoice()
    {
        QWidget parent;
        auto *view = new ColorPropertyView(describe("Tint"), &parent);
        auto *swatch = qobject_cast<QPushButton *>(view->getEditor());
        QCOMPARE(view->getCodeLabel()->text(), QStringLiteral("#336699"));
        QVERIFY(!view->getDefaultButton()->isChecked());

        swatch->click();
        QColorDialog *dialog = view->getColorDialog();
        // Moving the dialog's current colour is just a preview. Only accept may write it, so after
        // reject the setting is still #336699.
        dialog->setCurrentColor(QColor("#abcdef"));
        dialog->reject();
        kavtest::settle();
        QCOMPARE(settings->getTint(), QColor("#336699"));

        swatch->click();
        // Has to be set again, because opening the dialog put it back to the stored colour. The
        // pointer is still good since the view keeps one dialog.
        dialog->setCurrentColor(QColor("#abcdef"));
        dialog->accept();
        QCOMPARE(settings->getTint(), QColor("#abcdef"));
        // The label writes the code in capitals while the style sheet below keeps Qt's lower case.
        // A colour made of letters shows the difference; #336699 would not.
        QCOMPARE(view->getCodeLabel()->text(), QStringLiteral("#ABCDEF"));
        QCOMPARE(swatch->styleSheet(), QStringLiteral("border: 1px solid #000000; background-color:#abcdef;"));
        QVERIFY(view->getDefaultButton()->isChecked());
        QCOMPARE(PropertySettingsFixture::savedValue(path, "Tint").value<QColor>(), QColor("#abcdef"));

        settings->setTint(QColor("#010203"));
        kavtest::settle();
        QCOMPARE(view->getCodeLabel()->text(), QStringLiteral("#010203"));

        view->getDefaultButton()->click();
        kavtest::settle();
        QCOMPARE(settings->getTint(), QColor("#336699"));
        QCOMPARE(view->getCodeLabel()->text(), QStringLiteral("#336699"));
        QVERIFY(!view->getDefaultButton()->isChecked());
    }

    void colourEditorDropped()
    {
        QWidget parent;
        auto *view = new ColorPropertyView(describe("Tint"), &parent);
        view->nullifyEditor();
        view->nullifyEditor();
        QVERIFY(!view->getEditor());
        // The label has to keep following the settings when the swatch is gone.
        settings->setTint(QColor("#010203"));
        kavtest::settle();
        QCOMPARE(view->getCodeLabel()->text(), QStringLiteral("#010203"));
        parent.resize(100, 40);
        // Grabbing renders the view, so its painting is also run without an editor.
        QVERIFY(!view->grab().isNull());
    }

    void suggestionSteps_data()
    {
        QTest::addColumn<QList<double>>("suggestions");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("expected");

        const QList<double> decades{0.1, 0.5, 1, 2, 5, 10};
        const QList<double> long_{0.1, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
        // The step starts from the suggestion nearest to the value. For 3.0 that is 2, at distance
        // 1 against 2 for the 5, so one step up gives 5 and one down gives 1.
        QTest::newRow("up from between") << decades << 100.0 << 3.0 << 1 << 5.0;
        QTest::newRow("down from between") << decades << 100.0 << 3.0 << -1 << 1.0;
        // 1.5 is equally far from 1 and 2 and counts as 1: up gives 2, down gives 0.5.
        QTest::newRow("halfway takes the lower, up") << decades << 100.0 << 1.5 << 1 << 2.0;
        QTest::newRow("halfway takes the lower, down") << decades << 100.0 << 1.5 << -1 << 0.5;
        // The nearest suggestion to 10000 is 5000, the last one. A step up cannot go past it and
        // so lowers the value to 5000, and a step down gives 2000.
        QTest::newRow("above the last, up") << long_ << 10000.0 << 10000.0 << 1 << 5000.0;
        QTest::newRow("above the last, down") << long_ << 10000.0 << 10000.0 << -1 << 2000.0;
        QTest::newRow("below the first, down") << decades << 100.0 << 0.0 << -1 << 0.1;
        // From 10 the next suggestion is 1000, which the range of the box cuts to 100.
        QTest::newRow("beyond the maximum") << (QList<double>{1, 10, 1000}) << 100.0 << 10.0 << 1
                                            << 100.0;
        // 0.5 is at index 1; ten steps would lead to index 11 and stop at the last one, 5, which
        // holds 10.
        QTest::newRow("page up stops at the last") << decades << 100.0 << 0.5 << 10 << 10.0;
        QTest::newRow("page down stops at the first") << decades << 100.0 << 5.0 << -10 << 0.1;
        // Without suggestions the ordinary single step of 1 applies.
        QTest::newRow("no suggestions") << QList<double>() << 100.0 << 3.0 << 1 << 4.0;
    }

    void suggestionSteps()
    {
        QFETCH(QList<double>, suggestions);
        QFETCH(double, maximum);
        QFETCH(double, value);
        QFETCH(int, steps);
        QFETCH(double, expected);
        DoubleSpinBoxWithSuggestions box;
        // The range must come before the value: a new spin box ends at 99.99 and would cut a start
        // value such as 10000.
        box.setRange(0, maximum);
        box.setSuggestions(suggestions);
        box.setValue(value);
        // Created after setValue, so that the start value is not counted. Several steps at once
        // must arrive as one change, not one for each suggestion passed.
        QSignalSpy changes(&box, &QDoubleSpinBox::valueChanged);
        box.stepBy(steps);
        QCOMPARE(box.value(), expected);
        QCOMPARE(changes.size(), value == expected ? 0 : 1);
    }

    // Keys, arrow buttons and the wheel all come through the same stepping.
    void suggestionInput()
    {
        DoubleSpinBoxWithSuggestions box;
        box.setRange(0, 100);
        box.setSuggestions({1, 2, 5});
        box.setValue(2);
        // An angle delta of 120 is one notch of the wheel, and a positive one turns up: from 2 to
        // 5.
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &up);
        QCOMPARE(box.value(), 5.0);
        QTest::keyClick(&box, Qt::Key_Down);
        QCOMPARE(box.value(), 2.0);
        // Page Down asks for ten steps at once, which from 2 ends at the first suggestion, 1.
        QTest::keyClick(&box, Qt::Key_PageDown);
        QCOMPARE(box.value(), 1.0);
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in a source file, not
// in a header.
QTEST_MAIN(tst_PickerPropertyViews)
#include "tst_PickerPropertyViews.moc"
