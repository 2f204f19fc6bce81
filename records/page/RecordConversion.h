#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

class FileTransferJob;
class QWidget;

// A text data file (".tdf") chosen in the open dialog, converted to an EDF
// record on a worker on its way to the records page: a day of text is
// hundreds of megabytes to read through, tens of seconds of work. 0.3 s
// after the user's choice a progress window names the file and tells how
// much of it is read, with Cancel (FileTransferJob, a child of the page).
// The record is written beside its place and put there only whole, so
// Cancel, a failure (told in a box naming the text file and the reason) and
// the program's end leave nothing of it, and a kill nothing the next start
// does not remove.
//
// The record goes into the records folder (a text file that lies there
// already, or one the user wants copied there), or is made to be viewed
// once: beside the text file, removed as the page leaves it
// (RecordFileOperations::removeViewedOnce).
//
// One conversion at a time; made by the page, on the GUI thread.
class RecordConversion : public QObject
{
    Q_OBJECT
public:
    // `page`: where the progress window belongs.
    explicit RecordConversion(QWidget *page);
    // Stops a conversion under way, which leaves nothing.
    ~RecordConversion() override;

    // Converts the text data file at tdf into a new record at target (a
    // free name: RecordFileOperations::conversionTarget or copyTarget),
    // viewed once or kept. `sinceAction` runs from the user's choice of the
    // file. Gives up a conversion started before.
    void start(const QString &tdf, const QString &target, bool viewedOnce, const QElapsedTimer &sinceAction);
    // The program ends (its main window closes): every conversion stops
    // now, as with Cancel, and leaves nothing, also one to be viewed once
    // that was placed just before. Nothing is told or opened after it.
    void stop();
    // The page moved on: nothing is opened. A conversion into the records
    // folder goes on (its row still comes with copied()), as the user asked
    // for the record; one to be viewed once stops, leaving nothing.
    void abandon();
    bool isBusy() const { return !m_target.isEmpty(); }
    // The record being made; empty when none.
    QString target() const { return m_target; }

signals:
    // The record at `path` is whole in the records folder.
    void copied(QString path);
    // The record at `path`, to be viewed once, is whole; chosen() follows.
    void viewedOnce(QString path);
    // To be opened.
    void chosen(QString path);
    // Nothing is to be opened: the conversion was cancelled, or it failed
    // (told in a box); nothing of it is left.
    void nothingChosen();

private:
    QWidget *m_page = nullptr;
    QString m_target;
    // The conversion into the records folder still wanted.
    QPointer<FileTransferJob> m_job;
    // Conversions to be viewed once that have not ended, with their records.
    QList<std::pair<QPointer<FileTransferJob>, QString>> m_viewedOnceJobs;
    // Counts the conversions: what ends of one given up belongs to none.
    quint64 m_generation = 0;
};
