#pragma once

#include "ConnectionHelper.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class DravisoneModel;
class QPushButton;
class QStackedWidget;
class VorbexCore;

// The recording bar of the device page: starts a record named after the
// current date and time in the model's recording folder, pauses, continues
// and stops it through the hub, and shows the recorded duration on its stop
// button. Every state update is reported through recordingChanged(), also
// when nothing changed.
//
// The record files are the hub's business; the bar only asks, and tells
// through recordingProblem() what went wrong: a record that could not start
// (the folder and why), a record file that could not be written. A record
// whose signal file fails is stopped, so that the bar never goes on counting
// seconds nobody records; a side file that fails is left out and the record
// goes on. Without a model or a hub the bar stays empty. GUI thread only.
class EEGRecordingWidget : public QWidget
{
    Q_OBJECT
public:
    EEGRecordingWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent = nullptr);
    ~EEGRecordingWidget() override;

    // The record button's tool tip for the folder the next record goes to.
    QString recordToolTip() const;

signals:
    void recordingChanged(bool recording);
    // A text for the user, naming the file or folder and the reason.
    void recordingProblem(QString message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Into the model's recording folder; a folder that cannot take files and
    // a start the hub refuses are told, and the button stays as it was.
    void startRecording();
    // The hub's report of a record file that could not be written.
    void onWriterFailed(const QString &path, const QString &reason);
    // Shows the buttons for the hub's recording state and reports it.
    void updateState();

    DravisoneModel *m_model = nullptr;
    VorbexCore *m_hub = nullptr;
    QPushButton *m_recordButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QPushButton *m_continueButton = nullptr;
    QStackedWidget *m_mainStack = nullptr;
    QStackedWidget *m_pauseStack = nullptr;
    // Failures already told as the reason a record did not start ("path\n
    // reason"); their queued reports are passed over.
    QStringList m_toldFailures;
    ConnectionHelper m_connections;
};
