#include "RecordCompletion.h"

#include "EDFDataProvider.h"
#include "EDFReaderOpening.h"
#include "Experiment.h"
#include "Segment.h"

#include <QFileInfo>
#include <QThread>

#include <memory>

RecordCompletion::RecordCompletion(const QString &edfPath, KavrolinthCommon::ECGProcessingTemplate ecgTemplate,
                                   const QString &patientName, const QString &patientComment, QObject *parent)
    : QObject(parent), m_edfPath(edfPath), m_template(ecgTemplate), m_patientName(patientName),
      m_patientComment(patientComment)
{
}

RecordCompletion::~RecordCompletion()
{
    // Stops a detection still running; what the file holds stays. An
    // opening still running is waited for, and its reader closed; so is a
    // write, which leaves the whole new file or the previous one.
    if (m_writer) {
        m_writer->wait();
        delete m_writer;
    }
    delete m_experiment;
    delete m_opening;
}

namespace {

// A template other than the one stored starts a detection over with its
// time scale. Each change is on disk at once when auto-save is on.
void storeFields(Experiment &experiment, KavrolinthCommon::ECGProcessingTemplate ecgTemplate,
                 const QString &patientName, const QString &patientComment)
{
    if (experiment.getECGTemplate() != ecgTemplate)
        experiment.setECGTemplate(ecgTemplate);
    if (experiment.getPatientName() != patientName)
        experiment.setPatientName(patientName);
    if (experiment.getPatientComment() != patientComment)
        experiment.setPatientComment(patientComment);
}

} // namespace

void RecordCompletion::start()
{
    if (m_opening || m_experiment || m_done)
        return;
    {
        // On disk at once, whatever opening the record and the detection
        // take, with everything else the file holds.
        Experiment fields(m_edfPath, true, Experiment::SettingsOnly);
        fields.reload();
        storeFields(fields, m_template, m_patientName, m_patientComment);
    }
    // Opening a day-long record reads it whole for its annotations.
    m_opening = new EDFReaderOpening(m_edfPath, this);
    connect(m_opening, &EDFReaderOpening::opened, this, &RecordCompletion::analyse);
}

void RecordCompletion::analyse()
{
    if (m_experiment || m_done)
        return;
    // Moved or deleted while it opened: an analysis would write the
    // subject again in the old place.
    if (!QFileInfo::exists(m_edfPath)) {
        m_done = true;
        finish();
        return;
    }
    // The record's data provider takes the reader the worker opened.
    m_experiment = new Experiment(m_edfPath, true);
    m_opening->deleteLater();
    m_opening = nullptr;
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
    // Stored by start() already, unless the file changed since.
    storeFields(*m_experiment, m_template, m_patientName, m_patientComment);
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
    // The records page lets a record go before moving or deleting it: its
    // samples may have been read in part, and its settings file went with
    // it. Nothing is stored in the old place.
    if (!QFileInfo::exists(m_edfPath) || m_experiment->dataProvider()->isDropped()) {
        finish();
        return;
    }
    m_experiment->setSegmentsData(Segment::listToText(m_experiment->segments));
    // A day's peaks make the file a megabyte, which takes the window's thread
    // a noticeable while to make and write: a worker does it, from a copy of
    // the values, and the record is finished when the file is in place.
    const VXSettings::FileWriter write = m_experiment->fileWriter();
    if (!write) {
        finish();
        return;
    }
    auto failure = std::make_shared<QString>();
    m_writer = QThread::create([write, failure] { *failure = write(); });
    m_writer->setObjectName(QStringLiteral("Record settings"));
    connect(m_writer, &QThread::finished, this, [this, failure] {
        m_experiment->fileWritten(*failure);
        finish();
    });
    m_writer->start();
}

void RecordCompletion::finish()
{
    delete m_experiment;
    m_experiment = nullptr;
    emit finished(m_edfPath);
    deleteLater();
}
