/*
 * Drives the montage list editor by clicking its buttons and typing into its title dialog, then
 * checks the files that appear in, change in or vanish from a temporary folder. A subclass of the
 * editor stands in for the modal step: it hands the prepared dialog to a callback, so a click runs
 * from the button through the title to the written file in a single call. Questions and error
 * messages are caught by scripted message boxes. Saved and cloned montages are read back through
 * MontageList, so the written file is checked and not just the widget. Every test builds its own
 * folder and editor, and they share no state.
 */
#include <QtTest>

#include "MontageList.h"
#include "MontageListEditor.h"
#include "MontageTitleDialog.h"
#include "ScriptedMessageBoxes.h"
#include "TestSupport.h"
#include "UnprivilegedUser.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

// Answers the title dialog through `answer` instead of running it.
class ScriptedListEditor : public MontageListEditor
{
public:
    // While it is empty, each title dialog counts as rejected.
    std::function<int(MontageTitleDialog *)> answer;
    QStringList proposed;

protected:
    // The text is recorded before the callback runs, so `proposed` holds what the editor filled in
    // and not what the test typed. It also counts the dialogs: one entry for each call.
    int runTitleDialog(MontageTitleDialog *dialog) override
    {
        proposed << dialog->titleEdit()->text();
        // Calling an empty std::function would throw, hence the test of `answer` first.
        return answer ? answer(dialog) : QDialog::Rejected;
    }
};

// Creates an empty file, or empties one that exists. A failing QVERIFY in here returns from this
// helper only: the test is marked as failed, but its body runs on.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class tst_MontageListEditor : public QObject
{
    Q_OBJECT
private slots:
    void titleErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        // Taken from the function itself, so the rows using it check that all these names get the
        // same message as "a/b", without fixing its wording.
        const QString bad = MontageTitleDialog::titleError(QStringLiteral("a/b"), {});
        QTest::newRow("free") << "Left arm" << "";
        QTest::newRow("taken, other case") << "MONTAGE" << "Montage with this name already exists";
        // The title is trimmed before it is compared: " Montage " becomes "Montage", which is
        // taken.
        QTest::newRow("taken once trimmed") << " Montage " << "Montage with this name already exists";
        QTest::newRow("empty") << "" << "Title cannot be empty";
        QTest::newRow("blanks") << "   " << "Title cannot be empty";
        QTest::newRow("slash") << "a/b" << bad;
        QTest::newRow("backslash") << "a\\b" << bad;
        QTest::newRow("parent") << ".." << bad;
        QTest::newRow("parent inside") << "x..y" << bad;
        QTest::newRow("colon") << "C:x" << bad;
        QTest::newRow("control character") << QString("a") + QChar(1) << bad;
        // Windows reserves NUL as a device name in any letter case, so the lower case spelling has
        // to be refused too.
        QTest::newRow("reserved device") << "nul" << bad;
        QTest::newRow("trailing dot") << "abc." << bad;
    }
    void titleErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(MontageTitleDialog::titleError(text, {QStringLiteral("Montage")}), error);
    }

    void newProposesAUniqueTitleAndWritesInTheFolder()
    {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("Montage.xml")));
        // Lower case on purpose: "Montage" is taken by the first file and "Montage (2)" by this
        // one once case is ignored, so the first free number is 3.
        touch(dir.filePath(QStringLiteral("montage (2).xml")));
        ScriptedListEditor editor;
        editor.setMontagesFolder(dir.path());
        QCOMPARE(editor.uniqueTitle(QStringLiteral("Montage")), QStringLiteral("Montage (3)"));

        // Runs inside the click on the New button. QVERIFY cannot be used in a lambda that returns
        // int, so a failed step returns Rejected instead; then Arms.xml is not written and the
        // check for it below fails.
        editor.answer = [](MontageTitleDialog *dialog) {
            QLineEdit *edit = dialog->titleEdit();
            // Not edited yet: nothing to accept.
            if (dialog->acceptButton()->isEnabled())
                return int(QDialog::Rejected);
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("MONTAGE"));
            // isHidden() tells whether the label itself was hidden, so it gives the right answer
            // even when the dialog is not on screen, where isVisible() would be false in any case.
            if (dialog->acceptButton()->isEnabled() || dialog->errorLabel()->isHidden()
                || dialog->errorLabel()->text() != QLatin1String("Montage with this name already exists"))
                return int(QDialog::Rejected);
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("../Escape"));
            if (dialog->acceptButton()->isEnabled())
                return int(QDialog::Rejected);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            if (dialog->errorLabel()->text() != QLatin1String("Title cannot be empty"))
                return int(QDialog::Rejected);
            QTest::keyClicks(edit, QStringLiteral("Arms"));
            if (!dialog->acceptButton()->isEnabled() || !dialog->errorLabel()->isHidden())
                return int(QDialog::Rejected);
            // Accepting through the button, not by returning Accepted, makes the result depend on
            // the dialog's own wiring.
            dialog->acceptButton()->click();
            return dialog->result();
        };
        editor.newButton()->click();
        QCOMPARE(editor.proposed, QStringList{QStringLiteral("Montage (3)")});
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Arms.xml"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("../Escape.xml"))));
    }

    // Saving writes "<title>.xml" with the table's channels; Remove then
    // asks and deletes that file.
    void saveRoundTripsAndRemoveAsks()
    {
        QTemporaryDir dir;
        MontageList device(QString(), false);
        device.setTitle(QStringLiteral("Automontage"));
        // The checks below show the order of the arguments: after the name come g1, g2 and lp, and
        // the seventh is the scale. A g2 of -1 means that no second electrode is set.
        device.addChannel(MontageChannel(QStringLiteral("ECG"), 0, -1, 40, 0.5, 50, 1, 1, 0));
        device.addChannel(MontageChannel(QStringLiteral("Lead II"), 2, 1, 35, 1, 0, 2.5, 1, 0));
        ScriptedListEditor editor;
        editor.setMontagesFolder(dir.path() + QLatin1Char('/'));
        editor.setDevice(QStringLiteral("Belt"), {250, 500}, {&device});
        QCOMPARE(editor.frequencyBox()->count(), 2);
        QCOMPARE(editor.frequencyBox()->itemText(1), QStringLiteral("500 Hz"));
        QCOMPARE(editor.currentTitle(), QStringLiteral("Automontage"));
        QCOMPARE(editor.table()->rowCount(), 2);
        // The table counts electrodes from one while the channel counts from zero: g1 = 2 is shown
        // as 3, and the unset g2 = -1 as 0. Reading the file back below must give 2 and -1 again.
        QCOMPARE(qobject_cast<QSpinBox *>(editor.table()->cellWidget(1, MontageListEditor::G1Column))->value(), 3);
        QCOMPARE(qobject_cast<QSpinBox *>(editor.table()->cellWidget(0, MontageListEditor::G2Column))->value(), 0);

        editor.saveButton()->click();
        const QString file = dir.filePath(QStringLiteral("Automontage.xml"));
        QCOMPARE(editor.currentPath(), file);
        MontageList saved(file);
        QCOMPARE(saved.channels().size(), 2);
        QCOMPARE(saved.channels().at(1).name, QStringLiteral("Lead II"));
        QCOMPARE(saved.channels().at(1).g1, 2);
        QCOMPARE(saved.channels().at(1).g2, 1);
        QCOMPARE(saved.channels().at(0).g2, -1);
        QCOMPARE(saved.channels().at(1).scale, 2.5);
        QCOMPARE(saved.channels().at(0).lp, 40.0);

        ScriptedMessageBoxes boxes;
        boxes.pressButton(1); // "No"
        editor.removeButton()->click();
        QCOMPARE(boxes.last().title, QStringLiteral("Montage removal"));
        QCOMPARE(boxes.last().text, QStringLiteral("Remove montage\"Automontage\"?"));
        QVERIFY(QFileInfo::exists(file));
        // Button 0 confirms. It is set anew before the second click, since the first answer was
        // "No".
        boxes.pressButton(0);
        editor.removeButton()->click();
        QVERIFY(!QFileInfo::exists(file));
        // The count of two boxes below proves that this third click asked nothing.
        editor.removeButton()->click(); // nothing left to remove: no question
        QCOMPARE(boxes.shown().size(), 2);
    }

    // A montages folder the user cannot write: saving, cloning and removing
    // each say which file and why, and nothing changes.
    void failuresAreTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("clone") << "clone";
        QTest::newRow("remove") << "remove";
    }

    void failuresAreTold()
    {
        QFETCH(QString, action);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Montages"));
        QVERIFY(QDir().mkpath(folder));
        const QString existing = folder + QStringLiteral("/Automontage.xml");
        touch(existing);
        // On Unix, creating or deleting an entry needs write permission on the folder, whatever
        // the file's own mode is. Execute stays set so that the files inside can still be reached.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Overwriting a file in place goes by the file's own mode, so it has to be read-only as
        // well for the save to fail.
        QVERIFY(QFile::setPermissions(existing, QFileDevice::ReadOwner));
        MontageList device(QString(), false);
        device.setTitle(QStringLiteral("Automontage"));
        device.addChannel(MontageChannel(QStringLiteral("ECG"), 0, -1, 40, 0.5, 50, 1, 1, 0));
        ScriptedMessageBoxes boxes;
        ScriptedListEditor editor;
        editor.setMontagesFolder(folder + QLatin1Char('/'));
        editor.setDevice(QStringLiteral("Belt"), {250}, {&device});
        // Accepts the proposed title unchanged, without the dialog's button, so that cloning gets
        // as far as writing.
        editor.answer = [](MontageTitleDialog *) { return QDialog::Accepted; };
        if (action == "remove")
            editor.saveButton()->click(); // with the rights still whole: the file to remove is the current one
        // Read after the preparing save of the "remove" row, which may rewrite the file, so the
        // comparison at the end covers the tested action alone.
        const QByteArray content = kavtest::fileContent(existing);
        {
            // Lives for this block only: the action runs under it, the checks after the block do
            // not.
            const kavtest::UnprivilegedUser user({folder});
            QVERIFY2(user.isActive(), qPrintable(user.errorString()));
            if (action == "save") {
                editor.saveButton()->click();
            } else if (action == "clone") {
                editor.cloneButton()->click();
            } else {
                boxes.pressButton(0);
                editor.removeButton()->click();
            }
        }
        // Write permission has to come back before QTemporaryDir can delete the folder's content
        // at the end of the test.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!boxes.shown().isEmpty());
        const QString told = boxes.last().text;
        QVERIFY2(told.contains(QDir::toNativeSeparators(folder + QLatin1Char('/'))) && told.contains("could not be"),
                 qPrintable(told));
        // The exact list also catches a clone or a half-written file left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Automontage.xml")});
        QCOMPARE(kavtest::fileContent(existing), content);
    }

    // A device montage whose title is no file name is not written anywhere.
    void saveNeverLeavesTheFolder()
    {
        QTemporaryDir dir;
        // The subfolder makes the check possible: "../Outside" seen from Montages would land in
        // the temporary folder, which exists and can be written.
        QDir(dir.path()).mkdir(QStringLiteral("Montages"));
        MontageList device(QString(), false);
        device.setTitle(QStringLiteral("../Outside"));
        device.addChannel(MontageChannel(QStringLiteral("ECG"), 0, -1, 40, 0.5, 50, 1, 1, 0));
        ScriptedListEditor editor;
        editor.setMontagesFolder(dir.filePath(QStringLiteral("Montages/")));
        editor.setDevice(QString(), {250}, {&device});
        editor.saveButton()->click();
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Outside.xml"))));
        QVERIFY(editor.currentPath().isEmpty());
    }

    // The clone holds the shown channels under the new title.
    void cloneWritesTheShownMontage()
    {
        QTemporaryDir dir;
        MontageList device(QString(), false);
        device.setTitle(QStringLiteral("Arms"));
        device.addChannel(MontageChannel(QStringLiteral("ECG"), 0, -1, 40, 0.5, 50, 1, 1, 0));
        ScriptedListEditor editor;
        editor.setMontagesFolder(dir.path());
        editor.setDevice(QString(), {250}, {&device});
        editor.answer = [](MontageTitleDialog *dialog) {
            // Nothing is selected first, so the keys extend the proposal: "Arms" becomes "Arms
            // copy".
            QTest::keyClicks(dialog->titleEdit(), QStringLiteral(" copy"));
            dialog->acceptButton()->click();
            return dialog->result();
        };
        editor.cloneButton()->click();
        // The proposal is the shown montage's own title, without a number added.
        QCOMPARE(editor.proposed, QStringList{QStringLiteral("Arms")});
        MontageList clone(dir.filePath(QStringLiteral("Arms copy.xml")));
        QCOMPARE(clone.channels().size(), 1);
        QCOMPARE(clone.channels().at(0).name, QStringLiteral("ECG"));
    }
};

// Supplies main() with an application object for the widgets. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_MontageListEditor)
#include "tst_MontageListEditor.moc"
