#include "RecordCompletion.h"

#include "AbstractMetaDescriptor.h"
#include "EDFDataProvider.h"
#include "EDFReaderOpening.h"
#include "Experiment.h"
#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "Segment.h"
#include "SettingsSaves.h"

#include <QFileInfo>

#include <optional>
#include <utility>

RecordCompletion::RecordCompletion(const QString &edfPath, KavrolinthCommon::ECGProcessingTemplate ecgTemplate,
                                   const QString &patientName, const QString &patientComment, QObject *parent)
    : QObject(parent), m_edfPath(edfPath), m_template(ecgTemplate), m_patientName(patientName),
      m_patientComment(patientComment)
{
}

RecordCompletion::~RecordCompletion()
{
    // Stops a detection still running; what the file holds stays. An
    // opening still running is waited for, and its reader closed. A write
    // on its way is made (the program's end waits for it), its outcome
    // unheard.
    delete m_experiment;
    delete m_opening;
}

namespace {

// A template other than the one stored starts a detection over with its
// time scale. Each change is on disk at once when auto-save is on. True
// when anything changed.
bool storeFields(Experiment &experiment, KavrolinthCommon::ECGProcessingTemplate ecgTemplate,
                 const QString &patientName, const QString &patientComment)
{
    bool changed = false;
    if (experiment.getECGTemplate() != ecgTemplate) {
        experiment.setECGTemplate(ecgTemplate);
        changed = true;
    }
    if (experiment.getPatientName() != patientName) {
        experiment.setPatientName(patientName);
        changed = true;
    }
    if (experiment.getPatientComment() != patientComment) {
        experiment.setPatientComment(patientComment);
        changed = true;
    }
    return changed;
}

// A settings file that changes under every try belongs to someone else's
// work on the record now; the record's next opening detects again.
constexpr int MaxStoreAttempts = 3;

} // namespace

void RecordCompletion::start()
{
    if (m_opening || m_experiment || m_done)
        return;
    {
        // On disk at once, whatever opening the record and the detection
        // take, with everything else the file holds.
        // One write with all of them, whose failure is known here.
        Experiment fields(m_edfPath, false, Experiment::SettingsOnly);
        fields.reload();
        if (storeFields(fields, m_template, m_patientName, m_patientComment) && !fields.save())
            reportFailure(fields.getFilepath(), fields.errorString());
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
    // The record's data provider takes the reader the worker opened. It
    // writes nothing: what it finds goes into the file as the file is when
    // the detection ends (store).
    m_experiment = new Experiment(m_edfPath, false);
    m_opening->deleteLater();
    m_opening = nullptr;
    // The template decides the time scale of the detection, so a record
    // without a settings file gets it before its first detection starts:
    // otherwise a rodent's record would first be searched for human beats.
    if (!QFileInfo::exists(m_experiment->getFilepath()))
        m_experiment->setECGTemplate(m_template);
    // Stored peaks make it ready at once: the finish waits for the next
    // turn of the event loop all the same.
    connect(m_experiment, &Experiment::ready, this, &RecordCompletion::finishWhenReady, Qt::QueuedConnection);
    // Moved or deleted while its peaks were found: nothing is stored in the
    // old place, and no ready() follows.
    connect(
        m_experiment, &Experiment::recordGone, this,
        [this] {
            if (!std::exchange(m_done, true))
                finish();
        },
        Qt::QueuedConnection);
    // The template and the subject were stored by start(); what the file
    // holds now is newer (the records page may have changed them).
    m_experiment->reloadInBackground();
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
    m_detected = {m_experiment->getRRData(), Segment::listToText(m_experiment->segments),
                  m_experiment->detectionSettings()};
    // The record's samples are not needed any more.
    delete m_experiment;
    m_experiment = nullptr;
    store();
}

void RecordCompletion::store()
{
    if (m_detected.peaks.isEmpty() || !QFileInfo::exists(m_edfPath)) {
        finish();
        return;
    }
    // The file as it is now: the records page may have saved the subject,
    // a comment or its own analysis of the record since the detection began.
    const QString path = m_edfPath + QStringLiteral(".settings");
    // With the records page's writes of it that are still on their way.
    SettingsSaves::settle(path);
    const std::optional<QByteArray> before = FileUtilities::readRegularFile(path);
    Experiment current(m_edfPath, false, Experiment::SettingsOnly);
    if (before && !current.reload()) {
        // Not read completely: whoever saves it next sets it aside first.
        GlobalConsole::writeItem(QStringLiteral("R peaks of %1 not stored: %2").arg(m_edfPath, current.errorString()),
                                 QStringLiteral("RECORD"));
        finish();
        return;
    }
    if (!before)
        storeFields(current, m_template, m_patientName, m_patientComment);
    // Peaks found with other settings than the file now holds (another
    // template, channel, detector, filter) are not this record's peaks any
    // more, and peaks stored meanwhile (found or edited on the records page)
    // are the user's.
    if (!current.getRRData().isEmpty() || current.detectionSettings() != m_detected.settings) {
        finish();
        return;
    }
    current.setRRData(m_detected.peaks);
    // As the detector found them: detecting again loses no pick of the user's.
    current.setPeaksAsDetected(true);
    if (current.getSegmentsData().isEmpty())
        current.setSegmentsData(m_detected.segments);
    ++m_storeAttempts;

    // A day's peaks make the file a megabyte, which takes the window's thread
    // a noticeable while to make and write: a worker does it, from a copy of
    // the values, and only over the file read above. It takes its turn among
    // the file's other writes (the records page's): one asked after it,
    // whose values lack the peaks, has it read the file again below.
    using Checked = SettingsSaves::Checked;
    SettingsSaves::writeChecked(
        path, this,
        [path, before, values = current.metaDescriptor()->xmlSnapshot(), hook = beforeWrite] {
            const QByteArray bytes = AbstractMetaDescriptor::xmlText(values).toUtf8();
            if (hook)
                hook(path);
            bool changed = false;
            QString why;
            if (FileUtilities::replaceFileIfUnchanged(path, before, bytes, &changed, &why))
                return std::pair{Checked::Written, QString()};
            return std::pair{changed ? Checked::Changed : Checked::Failed, why};
        },
        [this, path](Checked result, const QString &failure) {
            if (result == Checked::Changed && m_storeAttempts < MaxStoreAttempts) {
                store();
                return;
            }
            if (result == Checked::Failed)
                reportFailure(path, failure);
            else if (result == Checked::Changed)
                GlobalConsole::writeItem(QStringLiteral("R peaks of %1 not stored: its settings file kept changing")
                                             .arg(m_edfPath),
                                         QStringLiteral("RECORD"));
            finish();
        });
}

void RecordCompletion::reportFailure(const QString &settingsPath, const QString &reason)
{
    GlobalConsole::writeItem(QStringLiteral("Settings file %1 not saved: %2").arg(settingsPath, reason),
                             QStringLiteral("RECORD"));
    // One notice per record: the failures that follow have the same cause.
    if (m_failureTold)
        return;
    m_failureTold = true;
    emit failed(settingsPath, reason);
}

void RecordCompletion::finish()
{
    delete m_experiment;
    m_experiment = nullptr;
    emit finished(m_edfPath);
    deleteLater();
}
