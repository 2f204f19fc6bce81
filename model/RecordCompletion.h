#pragma once

#include "KavrolinthCommon.h"

#include <QObject>
#include <QString>

class EDFReaderOpening;
class Experiment;
class QThread;

// Completes one finished recording without holding up the window: the
// record's analysis takes the application's ECG template and the subject
// typed for the record, the record is opened on a worker thread
// (EDFReaderOpening) and its R peaks are found on another
// (Experiment::reloadInBackground). The template and the subject are in the
// record's settings file as soon as start() returns; the peaks and segments
// follow in one write, on a worker, when the detection ends, then finished()
// is emitted and the object deletes itself. Deleting it earlier (the model
// going away) stops the opening and the detection; the record's next
// opening detects again. A record moved or deleted meanwhile gets nothing
// stored in its old place, and finished() still comes. GUI thread only.
class RecordCompletion : public QObject
{
    Q_OBJECT
public:
    RecordCompletion(const QString &edfPath, KavrolinthCommon::ECGProcessingTemplate ecgTemplate,
                     const QString &patientName, const QString &patientComment, QObject *parent = nullptr);
    ~RecordCompletion() override;

    // Stores the template and the subject and starts opening the record;
    // the detection follows once it is open. finished() comes from the event
    // loop, also when the peaks are stored already.
    void start();

    QString recordPath() const { return m_edfPath; }

signals:
    // The record's analysis is stored beside it (unless the record went).
    void finished(const QString &edfPath);

private:
    void analyse();
    void finishWhenReady();
    void finish();

    QString m_edfPath;
    KavrolinthCommon::ECGProcessingTemplate m_template;
    QString m_patientName;
    QString m_patientComment;
    EDFReaderOpening *m_opening = nullptr;
    Experiment *m_experiment = nullptr;
    // Writes the settings file with the peaks.
    QThread *m_writer = nullptr;
    bool m_done = false;
};
