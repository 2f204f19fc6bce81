#pragma once

#include "ConnectionHelper.h"

#include <QString>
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
// The record files are the hub's business; the bar only asks. Without a
// model or a hub the bar stays empty. GUI thread only.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void startRecording();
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
    ConnectionHelper m_connections;
};
