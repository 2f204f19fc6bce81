#include "RecordOpening.h"

#include "EDFDataProvider.h"
#include "EDFReaderOpening.h"
#include "Experiment.h"

#include <QMetaObject>

#include <utility>

RecordOpening::RecordOpening(QObject *parent) : QObject(parent) {}

RecordOpening::~RecordOpening()
{
    abandon();
}

void RecordOpening::start(const QString &path)
{
    abandon();
    m_path = path;
    m_opening = EDFReaderOpening::pending(path);
    m_ownsOpening = !m_opening;
    if (m_ownsOpening)
        m_opening = new EDFReaderOpening(path, this);
    const quint64 generation = ++m_generation;
    const auto opened = [this, generation] {
        if (generation == m_generation)
            onRecordOpened();
    };
    if (m_opening->isDone()) {
        QMetaObject::invokeMethod(this, opened, Qt::QueuedConnection);
    } else {
        m_connections << connect(m_opening, &EDFReaderOpening::opened, this, opened);
        // Another's opening may go before it is done: this one opens the file then.
        m_connections << connect(m_opening, &QObject::destroyed, this, opened, Qt::QueuedConnection);
    }
}

void RecordOpening::abandon()
{
    if (!isOpening())
        return;
    m_connections.clear();
    ++m_generation;
    if (m_opening && m_ownsOpening)
        m_opening->abandon();
    m_opening = nullptr;
    // Nothing of it was read: it writes nothing, and its reading ends on its own.
    delete std::exchange(m_loadingAnalysis, nullptr);
    m_path.clear();
    m_segment = -1;
}

void RecordOpening::onRecordOpened()
{
    if (!isOpening())
        return;
    m_connections.clear();
    ++m_generation;
    QString why;
    if (EDFReaderOpening *opening = m_opening) {
        why = opening->errorText();
        // Not at once: it is emitting the signal that called this.
        if (m_ownsOpening)
            opening->deleteLater();
    }
    m_opening = nullptr;
    Experiment *analysis = nullptr;
    if (why.isEmpty()) {
        // The record's data provider takes the reader the worker opened.
        analysis = new Experiment(m_path, true);
        const EDFDataProvider *provider = analysis->dataProvider();
        if (!provider->isValid())
            why = tr("the file cannot be read");
        else if (provider->getChannelCount() > 0 && provider->getDurationSamples() == 0)
            why = tr("the file holds no complete data record");
        // Nothing of it was read, so nothing is written back beside it.
        if (!why.isEmpty())
            delete std::exchange(analysis, nullptr);
    }
    if (!why.isEmpty()) {
        const QString path = std::exchange(m_path, QString());
        m_segment = -1;
        emit failed(path, why);
        return;
    }
    emit analysisMade(analysis);
    // A day's stored peaks are megabytes of text: read on a worker while
    // the record is still opening.
    m_loadingAnalysis = analysis;
    const quint64 generation = m_generation;
    m_connections << connect(analysis, &Experiment::loaded, this, [this, generation] {
        if (generation == m_generation)
            onAnalysisLoaded();
    });
    analysis->loadInBackground();
}

void RecordOpening::onAnalysisLoaded()
{
    if (!isOpening() || !m_loadingAnalysis)
        return;
    m_connections.clear();
    ++m_generation;
    m_path.clear();
    const int segment = std::exchange(m_segment, -1);
    Experiment *analysis = std::exchange(m_loadingAnalysis, nullptr);
    if (segment >= 0)
        analysis->currentSegment = segment;
    emit opened(analysis);
}
