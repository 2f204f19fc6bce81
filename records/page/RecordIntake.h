#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class EDFReaderOpening;
class QWidget;

// A record file chosen in the open dialog on its way to the records page:
// first opened on a worker, as the page will open it, so that a file that
// cannot be opened (an archive, a file of another kind, a damaged record)
// is refused before anything is copied; then the user is asked whether to
// copy it into the records folder; then, when asked to, copied there on a
// worker with a progress window and Cancel (FileTransferJob, a child of the
// page), and handed to the page to open. A file opened where it lies keeps
// the reader its check opened for the page's opening.
//
// One file at a time; made by the page, on the GUI thread.
class RecordIntake : public QObject
{
    Q_OBJECT
public:
    // `page`: where the progress window and the question belong.
    explicit RecordIntake(QWidget *page);
    ~RecordIntake() override;

    // Takes the file in, offering a copy into `folder` (with a trailing
    // "/") when offerCopy is set (not for a file in the records folder
    // already). `sinceAction` runs from the user's choice of the file.
    // Gives up a file taken in before.
    void start(const QString &file, const QString &folder, bool offerCopy, const QElapsedTimer &sinceAction);
    // The page moved on: nothing more is asked or opened. A copy under way
    // goes on (its row still comes with copied()), as the user asked for it.
    void abandon();
    // Checking, asking or copying, the record to be opened at the end.
    bool isBusy() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

signals:
    // The file cannot be opened, for the reason why; nothing was copied.
    void refused(QString path, QString why);
    // The copy at `copy` is whole in the records folder.
    void copied(QString copy);
    // To be opened: the file where it lies, or its copy.
    void chosen(QString path);
    // Nothing is to be opened: the copy was cancelled, or it failed (told
    // in a box naming the copy and the reason); nothing of it is left.
    void nothingChosen();

private:
    void onChecked(quint64 generation);
    void copy(const QString &file, const QString &target);
    static void tellNotCopied(const QString &target, const QString &why);
    // The check's opening is no longer wanted: a reader it opened is closed.
    void dropCheck();

    QWidget *m_page = nullptr;
    QString m_path;
    QString m_folder;
    bool m_offerCopy = true;
    QElapsedTimer m_sinceAction;
    // The opening that checks the file: its own, or another's it waits for.
    QPointer<EDFReaderOpening> m_check;
    bool m_ownsCheck = false;
    // Counts the files taken in: what comes from the queue for one given up
    // belongs to none.
    quint64 m_generation = 0;
};
