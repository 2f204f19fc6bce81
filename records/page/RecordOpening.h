#pragma once

#include "ConnectionHelper.h"

#include <QObject>
#include <QPointer>
#include <QString>

class EDFReaderOpening;
class Experiment;

// The opening of one record on the records page: its file is opened on a
// worker (a day-long record is read through for its annotations), then its
// analysis is made and its stored analysis read on another, while the
// window goes on. The file may be opened already by another part of the
// program for the same path (the file layer admits one handle per path):
// this one then waits for that opening instead of starting its own.
//
// One opening at a time: a new start, or abandon(), gives up the one before,
// and nothing of it arrives later. GUI thread only.
class RecordOpening : public QObject
{
    Q_OBJECT
public:
    explicit RecordOpening(QObject *parent = nullptr);
    // Gives up an opening still running.
    ~RecordOpening() override;

    // Opens the record at path; opened() or failed() follows from the event
    // loop.
    void start(const QString &path);
    // Stops waiting for the opening: the analysis being read goes unread,
    // writing nothing, and the worker ends on its own.
    void abandon();

    bool isOpening() const { return !m_path.isEmpty(); }
    // The record being opened; empty when none.
    QString path() const { return m_path; }
    // The segment chosen in the tree while the record opens, taken up by
    // its analysis once it is read.
    void setSegment(int index) { m_segment = index; }
    // The analysis whose stored part is being read on a worker; null before
    // the file is open and after opened().
    Experiment *analysisBeingRead() const { return m_loadingAnalysis; }

signals:
    // The file is open and its analysis made, before its settings file is
    // read: what is connected to it now hears of every write of it.
    void analysisMade(Experiment *analysis);
    // The analysis is read and the opening over; the receiver owns it.
    void opened(Experiment *analysis);
    // The record cannot be opened, for the reason why; the opening is over
    // and nothing was written beside the file.
    void failed(const QString &path, const QString &why);

private:
    // The record file is open (or not): the analysis is made.
    void onRecordOpened();
    // The opened record's settings file is read: the analysis is handed over.
    void onAnalysisLoaded();

    QString m_path;
    // The file's opening: this one's own, or another's it only waits for.
    QPointer<EDFReaderOpening> m_opening;
    bool m_ownsOpening = false;
    ConnectionHelper m_connections{QString()};
    // Counts the openings: a call from the queue that comes after its
    // opening was given up belongs to no opening.
    quint64 m_generation = 0;
    int m_segment = -1;
    // Owned while its settings file is read.
    Experiment *m_loadingAnalysis = nullptr;
};
