// The system's file dialogs as the records browser runs them: the chosen file
// and filter come back as the dialog closes, and the dialog is taken down only
// afterwards, once the event loop runs, so that what the choice starts (a zip
// export and its progress window) does not wait for the dialog's own saves
// and teardown. Each dialog is answered by a timer, as a user would answer it.
#include <QtTest>

#include "RecordsDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

namespace {

enum class Kind { Save, SaveFiltered, Open };

// Answers the next file dialog with `file` and, when given, `filter`, and
// notes whether the dialog was destroyed by the time `returned` is set.
struct Answer
{
    QString file;
    QString filter;
    bool answered = false;
    bool returned = false;
    bool goneBeforeReturn = false;
    QPointer<QFileDialog> dialog;
};

void answerWhenShown(Answer *answer)
{
    QTimer::singleShot(10, [answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Not one an earlier case left to be taken down.
        if (!dialog || !dialog->isVisible()) {
            answerWhenShown(answer);
            return;
        }
        answer->dialog = dialog;
        QObject::connect(dialog, &QObject::destroyed, [answer] {
            if (!answer->returned)
                answer->goneBeforeReturn = true;
        });
        if (!answer->filter.isEmpty())
            dialog->selectNameFilter(answer->filter);
        // Typed, as a user gives it: selectFile leaves the name field as it
        // is while that field has the focus.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(answer->file);
        answer->answered = true;
        // As its OK button does.
        static_cast<QDialog *>(dialog)->accept();
    });
}

} // namespace

class tst_RecordsDialogs : public QObject
{
    Q_OBJECT
private slots:
    void choiceReturnsBeforeTheDialogGoes_data();
    void choiceReturnsBeforeTheDialogGoes();
};

void tst_RecordsDialogs::choiceReturnsBeforeTheDialogGoes_data()
{
    QTest::addColumn<int>("kindNumber");
    QTest::newRow("save") << int(Kind::Save);
    QTest::newRow("save with filters") << int(Kind::SaveFiltered);
    QTest::newRow("open") << int(Kind::Open);
}

void tst_RecordsDialogs::choiceReturnsBeforeTheDialogGoes()
{
    QFETCH(int, kindNumber);
    const auto kind = Kind(kindNumber);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("day.zip"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    RecordsDialogs plain;
    Answer answer;
    QString chosen;
    QString selectedFilter = QStringLiteral("Archive (*.zip)");
    const QString filters = QStringLiteral("Archive (*.zip);;Table (*.csv)");
    switch (kind) {
    case Kind::Save:
        answer.file = folder.filePath(QStringLiteral("new.zip"));
        answerWhenShown(&answer);
        chosen = plain.saveFileName(QStringLiteral("Export"), folder.filePath(QStringLiteral("proposed.zip")),
                                    QStringLiteral("Archive (*.zip)"));
        break;
    case Kind::SaveFiltered:
        answer.file = folder.filePath(QStringLiteral("new.csv"));
        answer.filter = QStringLiteral("Table (*.csv)");
        answerWhenShown(&answer);
        chosen = plain.saveFileNameFiltered(QStringLiteral("Export"), folder.filePath(QStringLiteral("proposed.zip")),
                                            filters, &selectedFilter);
        break;
    case Kind::Open:
        answer.file = existing;
        answerWhenShown(&answer);
        chosen = plain.openFileName(QStringLiteral("Import"), folder.path(), QStringLiteral("Archive (*.zip)"));
        break;
    }
    answer.returned = true;
    QVERIFY(answer.answered);
    QCOMPARE(chosen, answer.file);
    if (kind == Kind::SaveFiltered)
        QCOMPARE(selectedFilter, answer.filter);
    QVERIFY2(!answer.goneBeforeReturn, "the dialog was taken down before the choice was returned");
    QVERIFY(answer.dialog);
    QVERIFY(!answer.dialog->isVisible());
    // Not left behind either.
    QTRY_VERIFY(!answer.dialog);
}

QTEST_MAIN(tst_RecordsDialogs)
#include "tst_RecordsDialogs.moc"
