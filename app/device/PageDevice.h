#pragma once

#include "Page.h"

#include <QHash>

class DeviceSearchWidget;
class EEGRecordingWidget;
class FolderSelectWidget;
class HeartRateWidget;
class NoticeBar;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SignalViewerWidget;
class VorbexCore;

// The device page: a tab for finding and starting a device and a tab with
// its live signals, above a bottom bar with the recording controls, the
// subject's name and comment for the next record, the heart rate, the pulse
// range and the recording folder. The page is the only road of the hub's
// filtered blocks to the live view, and it hands the view the running
// device's channels, rate and the display scales.
//
// What goes wrong with the device or the record (a device that cannot stream,
// a record that cannot start, a record file that cannot be written) shows in
// a bar above the bottom bar, on every tab, until the user closes it.
//
// Once a device has started, the Signals tab stays available for the rest of
// the page's life. The main window may show further instances as windows of
// their own; all of them share the one model and hub. GUI thread only.
class PageDevice : public Page
{
    Q_OBJECT
public:
    PageDevice(DravisoneModel *model, QWidget *parent);

signals:
    // The window showing the page is closing (the page itself stays).
    void closing();

protected slots:
    // The hub's channels and rate and the display scales to the live view.
    void applySpectrumSettings();

protected:
    void closeEvent(QCloseEvent *event) override;

    void addTab(const QString &title, const QString &iconPath, QWidget *page, bool showBottomBar);
    void showTab(QWidget *page, bool showBottomBar);
    // The tabs after the search tab, and the recording bar with them.
    void setDeviceTabsEnabled(bool enabled);
    QWidget *buildBottomBar();

    VorbexCore *m_hub = nullptr;
    QWidget *m_tabBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QHash<QWidget *, QPushButton *> m_tabButtons;
    QList<QWidget *> m_tabPages; // in the order the tabs were added
    QPushButton *m_checkedButton = nullptr;
    DeviceSearchWidget *m_search = nullptr;
    SignalViewerWidget *m_liveView = nullptr;
    EEGRecordingWidget *m_recordingBar = nullptr;
    QWidget *m_bottomBar = nullptr;
    HeartRateWidget *m_heartRate = nullptr;
    QWidget *m_pulseRange = nullptr;
    FolderSelectWidget *m_folderSelector = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLineEdit *m_commentField = nullptr;
    NoticeBar *m_notice = nullptr;
};
