#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class EDFReaderOpening;
class Experiment;

// A record's analysis made to be read only (auto-save off, nothing is
// written), without holding up the thread it lives on: the record file is
// opened on a worker (EDFReaderOpening; a day-long record is read through
// for its annotations), the analysis is made once it is open, its settings
// file is read on a worker too, and peaks it does not store are detected in
// the background. finished() follows from
// the event loop in every case.
//
// A record that could not be opened still gives an analysis, of its
// settings file alone (Experiment::SettingsOnly: no signal, no peaks), and
// errorText() says why. Deleting the object drops what is under way: an
// opening of its own is abandoned, one it joined is left to whoever started
// it, an analysis not taken is deleted. GUI thread only.
class RecordAnalysisOpening : public QObject
{
    Q_OBJECT
public:
    // What the analysis reads of the subject and the comment: as much as a
    // workbook's cell holds, of which the overall table shows the beginning
    // and the RR export writes it all. A comment of megabytes costs the
    // reading no more.
    static constexpr qsizetype kFreeTextCharacters = 32767;

    // Starts at once.
    explicit RecordAnalysisOpening(const QString &recordPath, QObject *parent = nullptr);
    ~RecordAnalysisOpening() override;

    QString recordPath() const { return m_path; }
    bool isFinished() const { return m_finished; }
    // After finished(): the ready analysis for its new owner; null before,
    // or when it was taken already.
    std::unique_ptr<Experiment> takeAnalysis();
    // After finished(): why the record could not be opened, as the file
    // layer says it; empty when it opened.
    QString errorText() const { return m_errorText; }

signals:
    void finished();
    // The detection of peaks the record does not store, 0 to 100.
    void detectionProgress(int percent);

private:
    void onOpened();
    void makeAnalysis();
    void finish();

    QString m_path;
    QPointer<EDFReaderOpening> m_opening;
    bool m_ownsOpening = false;
    std::unique_ptr<Experiment> m_analysis;
    QString m_errorText;
    bool m_finished = false;
};
