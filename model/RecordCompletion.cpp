#include "RecordCompletion.h"

#include "Experiment.h"
#include "Segment.h"

#include <QFileInfo>

RecordCompletion::RecordCompletion(const QString &edfPath, KavrolinthCommon::ECGProcessingTemplate ecgTemplate,
                                   const QString &patientName, const QString &patientComment, QObject *parent)
    : QObject(parent), m_edfPath(edfPath), m_template(ecgTemplate), m_patientName(patientName),
      m_patientComment(patientComment)
{
}

RecordCompletion::~RecordCompletion()
{
    // Stops a detection still running; what the file holds stays.
    delete m_experiment;
}

void RecordCompletion::start()
{
    if (m_experiment || m_done)
        return;
    m_experiment = new Experiment(m_edfPath, true);
    // The template decides the time scale of the detection, so a record
    // without a settings file gets it before its first detection starts:
    // otherwise a rodent's record would first be searched for human beats.
    // Nothing is written before the record's own settings file was read.
    if (!QFileInfo::exists(m_experiment->getFilepath())) {
        m_experiment->setAutoSave(false);
        m_experiment->setECGTemplate(m_template);
        m_experiment->setAutoSave(true);
    }
    // The detection may end before the fields below are set: the finish
    // waits for the next turn of the event loop.
    connect(m_experiment, &Experiment::ready, this, &RecordCompletion::finishWhenReady, Qt::QueuedConnection);
    m_experiment->reloadInBackground();
    // On disk at once, whatever the detection takes. A template other than
    // the one stored starts the detection over with its time scale.
    if (m_experiment->getECGTemplate() != m_template)
        m_experiment->setECGTemplate(m_template);
    if (m_experiment->getPatientName() != m_patientName)
        m_experiment->setPatientName(m_patientName);
    if (m_experiment->getPatientComment() != m_patientComment)
        m_experiment->setPatientComment(m_patientComment);
    // A day's peaks make the file a megabyte: it is written once, when they
    // are all there, not again for every property that follows them.
    m_experiment->setAutoSave(false);
    finishWhenReady();
}

void RecordCompletion::finishWhenReady()
{
    if (m_done || !m_experiment || !m_experiment->isReady())
        return;
    m_done = true;
    m_experiment->setSegmentsData(Segment::listToText(m_experiment->segments));
    m_experiment->save();
    delete m_experiment;
    m_experiment = nullptr;
    emit finished(m_edfPath);
    deleteLater();
}
