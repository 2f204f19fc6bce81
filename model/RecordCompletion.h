#pragma once

#include "KavrolinthCommon.h"

#include <QObject>
#include <QString>

class Experiment;

// Completes one finished recording without holding up the window: the
// record's analysis takes the application's ECG template and the subject
// typed for the record, and its R peaks are found on a worker thread
// (Experiment::reloadInBackground). The template and the subject are in the
// record's settings file as soon as start() returns; the peaks and segments
// follow in one write when the detection ends, then finished() is emitted
// and the object deletes itself. Deleting it earlier (the model going away) stops the detection;
// the record's next opening detects again. GUI thread only.
class RecordCompletion : public QObject
{
    Q_OBJECT
public:
    RecordCompletion(const QString &edfPath, KavrolinthCommon::ECGProcessingTemplate ecgTemplate,
                     const QString &patientName, const QString &patientComment, QObject *parent = nullptr);
    ~RecordCompletion() override;

    // Opens the analysis and starts the detection; finished() may come
    // before this returns when the peaks are stored already.
    void start();

    QString recordPath() const { return m_edfPath; }

signals:
    // The record's analysis is stored beside it.
    void finished(const QString &edfPath);

private:
    void finishWhenReady();

    QString m_edfPath;
    KavrolinthCommon::ECGProcessingTemplate m_template;
    QString m_patientName;
    QString m_patientComment;
    Experiment *m_experiment = nullptr;
    bool m_done = false;
};
