/*
 * Opens real dialogs and checks their colours, button layout, results, signals and text
 * validation. Tests that need a running dialog hand kavtest::execThen an action to perform while
 * exec() blocks, then examine the result and the signal counts. Slots answer the dialog through
 * reference arguments: a bool that can refuse an accept, and a string that carries a validation
 * error. The look test changes the shared theme and selects light again at its end.
 */
#include <QtTest>

#include "ConfirmDialog.h"
#include "StyleHelper.h"
#include "TextInputValidationDialog.h"
#include "PaintTestSupport.h"
#include "ThemeTestSupport.h"
#include "WidgetTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

namespace {

// Counts the dialog's four own signals.
struct SignalCounts
{
    // The accepted signal passes a bool by reference, so a lambda counts it and leaves the flag as
    // it is; spies count the other three. The lambda keeps this, so the object must stay in place
    // while the dialog can still emit.
    explicit SignalCounts(ConfirmDialog &dialog)
        : canceled(&dialog, &ConfirmDialog::canceled)
        , declined(&dialog, &ConfirmDialog::declined)
        , closed(&dialog, &ConfirmDialog::closed)
    {
        QObject::connect(&dialog, &ConfirmDialog::accepted, &dialog, [this](bool &) { ++accepted; });
    }
    int accepted = 0;
    QSignalSpy canceled;
    QSignalSpy declined;
    QSignalSpy closed;
};

// Ways a user can end the dialog. The first three click a button; FrameClose and Escape go past
// the buttons.
enum class Ending { Accept, Cancel, Decline, FrameClose, Escape };

// The dialog must be showing, because windowHandle() is null until a native window exists. Decline
// also needs a dialog built with a decline caption, since declineButton() is null without one.
void end(ConfirmDialog &dialog, Ending ending)
{
    switch (ending) {
    case Ending::Accept:
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        break;
    case Ending::Cancel:
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        break;
    case Ending::Decline:
        QTest::mouseClick(dialog.declineButton(), Qt::LeftButton);
        break;
    case Ending::FrameClose:
        // What the window's close control does: a close request through the
        // platform window.
        dialog.windowHandle()->close();
        break;
    case Ending::Escape:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    }
}

// Opens the protected validation slot to the test.
class ValidatingDialog : public TextInputValidationDialog
{
public:
    using TextInputValidationDialog::TextInputValidationDialog;
    using TextInputValidationDialog::validation;
};

} // namespace

// Needed at global scope so that the enum can fill a test data column.
Q_DECLARE_METATYPE(Ending)

class tst_ConfirmDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failed check in initTestCase keeps the other test functions from running, so none of
        // them measures a dialog without the font.
        QVERIFY(kavtest::useApplicationFont());
        kavtest::registerApplicationThemes(StyleHelper::Instance());
    }

    // The dialog in both themes, to dialog-<theme>.png beside the test
    // executable: the window background, the green accept button (the kit
    // template's "positive" look) and a plain cancel button.
    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QColor>("background");
        // The colour of the plain cancel button, which differs between the themes. The accept
        // button has no column because the same #3C0 is expected in both.
        QTest::addColumn<QColor>("button");
        QTest::newRow("light") << "light" << QColor("#FFF") << QColor("#E6E6E6");
        QTest::newRow("dark") << "dark" << QColor("#222") << QColor("#363636");
    }
    void look()
    {
        QFETCH(QString, theme);
        QFETCH(QColor, background);
        QFETCH(QColor, button);
        StyleHelper::Instance()->selectTheme(theme);
        ConfirmDialog dialog(nullptr, QStringLiteral("Import"), QString(), QStringLiteral("Skip"));
        dialog.addWidget(new QLabel(QStringLiteral("File names are encoded as")));
        // A new dialog has accept disabled, and the colours checked below are those of the enabled
        // button.
        dialog.setAcceptEnabled(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // One grab serves the saved picture and the checks alike, so they describe the same frame.
        const QImage image = dialog.grab().toImage();
        const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/dialog-%1.png").arg(theme);
        // Saved before the colour checks, so the picture is there to look at when one of them
        // fails.
        QVERIFY2(image.save(file), qPrintable(file));

        // The image covers the whole dialog, so a point inside a child is first mapped to dialog
        // coordinates.
        const auto at = [&](QWidget *widget, QPoint point) { return kavtest::colourAt(image, widget->mapTo(&dialog, point)); };
        QCOMPARE(kavtest::colourAt(image, QPoint(2, 2)), background);
        // Samples near the left edge at half height, to hit the button's ground and not its
        // caption. For a button 30 pixels high the point is (4, 15).
        QCOMPARE(at(dialog.acceptButton(), QPoint(4, dialog.acceptButton()->height() / 2)), QColor("#3C0"));
        QCOMPARE(at(dialog.cancelButton(), QPoint(4, dialog.cancelButton()->height() / 2)), button);
        // Both captions read as text must (4.5:1) on their buttons.
        const auto textContrast = [&](QPushButton *b, const QColor &ground) {
            // Three pixels come off each side so that the border and the window behind the corners
            // do not count as text. An 80 by 30 button is measured over 74 by 24.
            return kavtest::strongestContrast(image, QRect(b->mapTo(&dialog, QPoint()), b->size()).adjusted(3, 3, -3, -3),
                                              ground);
        };
        const double accept = textContrast(dialog.acceptButton(), QColor("#3C0"));
        QVERIFY2(accept >= 4.5, qPrintable(QStringLiteral("Import: %1:1").arg(accept, 0, 'f', 2)));
        const double cancel = textContrast(dialog.cancelButton(), button);
        QVERIFY2(cancel >= 4.5, qPrintable(QStringLiteral("Cancel: %1:1").arg(cancel, 0, 'f', 2)));
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
    }

    void defaultTexts()
    {
        ConfirmDialog dialog;
        QCOMPARE(dialog.acceptButton()->text(), QStringLiteral("Save"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(!dialog.declineButton());
        // Accept stays off until setAcceptEnabled(true) is called or a validation succeeds.
        QVERIFY(!dialog.acceptButton()->isEnabled());
        // The object name matters beyond this test, since the "positive" look is tied to it.
        QCOMPARE(dialog.acceptButton()->objectName(), QStringLiteral("positive"));
        QCOMPARE(dialog.acceptButton()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(dialog.cancelButton()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

        ConfirmDialog named(nullptr, QStringLiteral("Import"), QStringLiteral("Back"), QStringLiteral("Skip"));
        QCOMPARE(named.acceptButton()->text(), QStringLiteral("Import"));
        QCOMPARE(named.cancelButton()->text(), QStringLiteral("Back"));
        QVERIFY(named.declineButton());
        QCOMPARE(named.declineButton()->text(), QStringLiteral("Skip"));
    }

    void buttonRowPlacement_data()
    {
        QTest::addColumn<bool>("withDecline");
        QTest::newRow("accept and cancel") << false;
        QTest::newRow("with decline") << true;
    }
    void buttonRowPlacement()
    {
        QFETCH(bool, withDecline);
        // An empty decline caption means no decline button, so one constructor call serves both
        // rows.
        ConfirmDialog dialog(nullptr, QString(), QString(), withDecline ? QStringLiteral("No") : QString());
        auto *content = new QLabel(QStringLiteral("Choose the encoding of the file names"));
        dialog.addWidget(content);
        // Wider than the buttons need, so that the spare width shows where the layout puts it. The
        // height stays at the natural size.
        dialog.resize(500, dialog.sizeHint().height());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        const QRect accept = dialog.acceptButton()->geometry();
        const QRect cancel = dialog.cancelButton()->geometry();
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. With a width
        // of 500 and a margin of 8, cancel must end at 491.
        QCOMPARE(cancel.right(), dialog.width() - 1 - 8);
        QCOMPARE(content->geometry().topLeft(), QPoint(8, 8));
        QVERIFY(content->geometry().bottom() < accept.top());
        if (withDecline) {
            const QRect decline = dialog.declineButton()->geometry();
            // The same correction for a gap: if accept ends at 399 and decline starts at 410, then
            // 410 - 399 - 1 gives 10.
            QCOMPARE(decline.left() - accept.right() - 1, 10);
            QCOMPARE(cancel.left() - decline.right() - 1, 10);
            // With three buttons the row is packed to the right, and the spare width lies before
            // accept.
            QVERIFY(accept.left() > 8 + 100);
        } else {
            // With two buttons accept sits at the left margin, and the spare width lies between
            // them.
            QCOMPARE(accept.left(), 8);
            QVERIFY(cancel.left() - accept.right() > 100);
        }
    }

    // How each way of ending a running dialog shows in exec()'s result and
    // the dialog's signals.
    void endings_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("canceled");
        QTest::addColumn<int>("declined");
        QTest::addColumn<int>("closed");
        QTest::newRow("accept") << Ending::Accept << 1 << 1 << 0 << 0 << 1;
        QTest::newRow("cancel") << Ending::Cancel << 0 << 0 << 1 << 0 << 1;
        // Cancel and decline both return 0, so a caller has to tell them apart by their signals.
        QTest::newRow("decline") << Ending::Decline << 0 << 0 << 0 << 1 << 1;
        QTest::newRow("frame close") << Ending::FrameClose << 0 << 0 << 0 << 0 << 1;
        // Escape hides the dialog with result 0 but emits none of the four signals, not even
        // closed. Code that must notice this ending has to look at the result of exec().
        QTest::newRow("escape") << Ending::Escape << 0 << 0 << 0 << 0 << 0;
    }
    void endings()
    {
        QFETCH(Ending, ending);
        QFETCH(int, result);
        ConfirmDialog dialog(nullptr, QString(), QString(), QStringLiteral("Don't save"));
        dialog.setAcceptEnabled(true);
        SignalCounts counts(dialog);

        bool guardFired = false;
        // The action goes in as a lambda because exec() does not return until the dialog has
        // ended. The guard flag must stay false for the result to count as the ending's own.
        QCOMPARE(kavtest::execThen(dialog, [&] { end(dialog, ending); }, &guardFired), result);
        QVERIFY(!guardFired);
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), result);
        QTEST(counts.accepted, "accepted");
        QTEST(int(counts.canceled.count()), "canceled");
        QTEST(int(counts.declined.count()), "declined");
        QTEST(int(counts.closed.count()), "closed");
    }

    void acceptVetoKeepsTheDialogOpen()
    {
        ConfirmDialog dialog;
        dialog.setAcceptEnabled(true);
        SignalCounts counts(dialog);
        bool allow = false;
        // Writing false to the reference refuses the accept. The variable is captured by reference
        // so that the answer can change between the two clicks.
        connect(&dialog, &ConfirmDialog::accepted, &dialog, [&allow](bool &accept) { accept = allow; });

        bool stillOpen = false;
        // Starts at -1, which no count can be, so the check for 0 below fails if the action never
        // ran.
        int closedWhileRefused = -1;
        bool guardFired = false;
        const int result = kavtest::execThen(dialog, [&] {
            QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
            stillOpen = dialog.isVisible();
            closedWhileRefused = int(counts.closed.count());
            allow = true;
            QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        }, &guardFired);

        QVERIFY(!guardFired);
        QVERIFY(stillOpen);
        QCOMPARE(closedWhileRefused, 0);
        // Both attempts are counted, the refused one included, while closed comes once, for the
        // attempt that went through.
        QCOMPARE(counts.accepted, 2);
        QCOMPARE(result, 1);
        QCOMPARE(counts.closed.count(), 1);
    }

    void captionAndErrorLine()
    {
        ValidatingDialog captioned(nullptr, QString(), QStringLiteral("Folder name"));
        QVERIFY(captioned.captionLabel());
        QCOMPARE(captioned.captionLabel()->text(), QStringLiteral("Folder name"));
        QVERIFY(!captioned.declineButton());
        QVERIFY(captioned.errorLabel()->text().isEmpty());
        QVERIFY(captioned.errorLabel()->styleSheet().contains(QLatin1String("#C30")));

        ValidatingDialog bare(nullptr, QStringLiteral("x"));
        // Without a caption argument no label is created, and captionLabel() returns null.
        QVERIFY(!bare.captionLabel());
        QCOMPARE(bare.value(), QVariant(QStringLiteral("x")));
    }

    void validationTogglesAccept()
    {
        ValidatingDialog dialog(nullptr, QStringLiteral("Record 1"), QStringLiteral("Name"));
        QStringList seen;
        // The slot reports a problem by filling the string; leaving it empty means the value is
        // valid. It also notes each value it is asked about.
        connect(&dialog, &InputValidationDialog::validate, &dialog, [&seen](QVariant value, QString &error) {
            seen << value.toString();
            if (value.toString().trimmed().isEmpty())
                error = QStringLiteral("The name is empty");
            else if (value.toString().contains(QLatin1Char('/')))
                error = QStringLiteral("No slashes");
        });

        // A valid initial text does not enable accept by itself.
        QVERIFY(!dialog.acceptButton()->isEnabled());
        QVERIFY(seen.isEmpty());

        // A text change validates at once. "a/b" is not blank, so it reaches the second rule and
        // comes back with the slash message.
        dialog.lineEdit()->setText(QStringLiteral("a/b"));
        QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("No slashes"));
        QVERIFY(!dialog.acceptButton()->isEnabled());

        dialog.lineEdit()->setText(QStringLiteral("Record 2"));
        QVERIFY(dialog.errorLabel()->text().isEmpty());
        QVERIFY(dialog.acceptButton()->isEnabled());

        dialog.lineEdit()->clear();
        QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("The name is empty"));
        QVERIFY(!dialog.acceptButton()->isEnabled());
        // One question per edit, in order, with nothing for the initial text. Clearing the field
        // asks about an empty string.
        QCOMPARE(seen, (QStringList{QStringLiteral("a/b"), QStringLiteral("Record 2"), QString()}));

        // Through the slot, without an edit.
        dialog.lineEdit()->blockSignals(true);
        dialog.lineEdit()->setText(QStringLiteral("Record 3"));
        dialog.lineEdit()->blockSignals(false);
        // With signals blocked the new text went unnoticed, and accept was still disabled from the
        // cleared field. The direct call alone can enable it here.
        dialog.validation();
        QVERIFY(dialog.acceptButton()->isEnabled());
    }

    void typedValueIsAccepted()
    {
        ValidatingDialog dialog(nullptr, QString(), QStringLiteral("Name"));
        connect(&dialog, &InputValidationDialog::validate, &dialog, [](QVariant value, QString &error) {
            if (value.toString().isEmpty())
                error = QStringLiteral("The name is empty");
        });
        bool guardFired = false;
        const int result = kavtest::execThen(dialog, [&] {
            // The line edit has the focus as soon as the dialog runs, so a user can type without
            // clicking first.
            QCOMPARE(dialog.focusWidget(), dialog.lineEdit());
            QTest::keyClicks(dialog.lineEdit(), QStringLiteral("Rat 7"));
            // Typing has enabled accept by now. A click on a disabled button would do nothing and
            // the dialog would stay open.
            QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
        }, &guardFired);
        QVERIFY(!guardFired);
        QCOMPARE(result, 1);
        // The typed text must remain readable after the dialog has ended, since that is when a
        // caller asks for it.
        QCOMPARE(dialog.value(), QVariant(QStringLiteral("Rat 7")));
    }
};

QTEST_MAIN(tst_ConfirmDialog)
#include "tst_ConfirmDialog.moc"
