#include "RecordAnalysisOpening.h"

#include "EDFDataProvider.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "Experiment.h"

RecordAnalysisOpening::RecordAnalysisOpening(const QString &recordPath, QObject *parent)
    : QObject(parent), m_path(recordPath)
{
    // A record open elsewhere in the program shares its open reader, and the
    // file layer would refuse the worker a second handle on it.
    if (EDFReaderDepo::Instance()->openedFiles().contains(recordPath) && !EDFReaderOpening::pending(recordPath)) {
        QMetaObject::invokeMethod(this, &RecordAnalysisOpening::makeAnalysis, Qt::QueuedConnection);
        return;
    }
    m_opening = EDFReaderOpening::pending(recordPath);
    m_ownsOpening = !m_opening;
    if (m_ownsOpening)
        m_opening = new EDFReaderOpening(recordPath, this);
    if (m_opening->isDone()) {
        QMetaObject::invokeMethod(this, &RecordAnalysisOpening::onOpened, Qt::QueuedConnection);
        return;
    }
    connect(m_opening, &EDFReaderOpening::opened, this, &RecordAnalysisOpening::onOpened);
    // Another's opening may be taken or dropped before it is done.
    connect(m_opening, &QObject::destroyed, this, &RecordAnalysisOpening::onOpened, Qt::QueuedConnection);
}

RecordAnalysisOpening::~RecordAnalysisOpening()
{
    // The analysis first: it may hold the reader the opening gave.
    m_analysis.reset();
    if (m_opening && m_ownsOpening)
        m_opening->abandon();
}

std::unique_ptr<Experiment> RecordAnalysisOpening::takeAnalysis()
{
    return m_finished ? std::move(m_analysis) : nullptr;
}

void RecordAnalysisOpening::onOpened()
{
    if (m_analysis || m_finished)
        return;
    if (m_opening) {
        disconnect(m_opening, nullptr, this, nullptr);
        m_errorText = m_opening->errorText();
    }
    makeAnalysis();
    // The analysis's data provider took the reader, or the opening failed:
    // the opening is spent. Not at once: it may be emitting.
    if (m_opening && m_ownsOpening)
        m_opening->deleteLater();
    m_opening = nullptr;
}

void RecordAnalysisOpening::makeAnalysis()
{
    if (m_analysis || m_finished)
        return;
    if (m_errorText.isEmpty()) {
        m_analysis = std::make_unique<Experiment>(m_path, false);
        if (!m_analysis->dataProvider()->isValid()) {
            m_errorText = m_analysis->dataProvider()->errorString();
            if (m_errorText.isEmpty())
                m_errorText = tr("the file cannot be read");
        }
    }
    if (!m_errorText.isEmpty()) {
        // Its settings file still names the subject and the template.
        m_analysis = std::make_unique<Experiment>(m_path, false, Experiment::SettingsOnly);
    }
    Experiment *analysis = m_analysis.get();
    analysis->readFreeTextsUpTo(kFreeTextCharacters);
    analysis->loadInBackground();
    // From the event loop, never from inside the analysis's own signal or
    // this object's making: a receiver may delete this object.
    if (analysis->isReady()) {
        QMetaObject::invokeMethod(this, &RecordAnalysisOpening::finish, Qt::QueuedConnection);
        return;
    }
    connect(analysis, &Experiment::detectionProgress, this, &RecordAnalysisOpening::detectionProgress);
    connect(analysis, &Experiment::ready, this, &RecordAnalysisOpening::finish, Qt::QueuedConnection);
    // Its file went while its peaks were found: no ready() follows.
    connect(
        analysis, &Experiment::recordGone, this,
        [this] {
            if (m_finished)
                return;
            m_errorText = tr("the file no longer exists");
            finish();
        },
        Qt::QueuedConnection);
}

void RecordAnalysisOpening::finish()
{
    if (m_finished)
        return;
    if (m_analysis)
        disconnect(m_analysis.get(), nullptr, this, nullptr);
    m_finished = true;
    emit finished();
}
