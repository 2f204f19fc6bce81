#pragma once

#include "KavrolinthCommon.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class EDFReaderOpening;
class Experiment;

// Completes one finished recording without holding up the window: the
// record's analysis takes the application's ECG template and the subject
// typed for the record, the record is opened on a worker thread
// (EDFReaderOpening) and its R peaks are found on another
// (Experiment::reloadInBackground). The template and the subject are in the
// record's settings file as soon as start() returns. When the detection
// ends, its peaks and segments go into the settings file as it is then,
// written in its turn among the file's writes (SettingsSaves): whatever the
// records page saved meanwhile, or asks to save before the write has ended
// (subject, comment, template, channel, filters, edited peaks), stays, and
// peaks the page stored, or found with other settings, are not replaced.
// Then finished() is emitted and the object deletes itself. A file that
// cannot be written is told through failed() first. Deleting it earlier
// (the model going away) stops the opening and the detection; the record's
// next opening detects again. A record moved or deleted meanwhile gets
// nothing stored in its old place, and finished() still comes. GUI thread
// only.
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

    // Tests only: called on the writing worker with the settings file's
    // path just before the file is checked against the copy the write was
    // made from and replaced, so that a test can change it there, or ask
    // for another write of it, as another writer would. Empty in the
    // program.
    static inline std::function<void(const QString &settingsPath)> beforeWrite;

signals:
    // The completion is over: the record's analysis is stored beside it,
    // unless the record went or failed() came first.
    void finished(const QString &edfPath);
    // The record's settings file could not be written, and why.
    void failed(const QString &settingsPath, const QString &reason);

private:
    // What the detection found and the settings it found them with
    // (Experiment::detectionSettings).
    struct Detected
    {
        QString peaks;
        QString segments;
        QMap<QString, QVariant> settings;
    };

    void analyse();
    void finishWhenReady();
    // Puts what was detected into the settings file as it is now; again
    // when the file changed before the worker wrote it.
    void store();
    void reportFailure(const QString &settingsPath, const QString &reason);
    void finish();

    QString m_edfPath;
    KavrolinthCommon::ECGProcessingTemplate m_template;
    QString m_patientName;
    QString m_patientComment;
    EDFReaderOpening *m_opening = nullptr;
    Experiment *m_experiment = nullptr;
    Detected m_detected;
    int m_storeAttempts = 0;
    bool m_failureTold = false;
    bool m_done = false;
};
