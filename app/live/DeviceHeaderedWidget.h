#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class BatteryWidget;
class DravisoneModel;
class MenuButton;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QVBoxLayout;
class SignalQualityWidget;
class VorbexCore;

// The frame of a live tab: a header bar (menu buttons on the left, then the
// pause button, the battery gauge and the signal-quality row) over one
// content widget. It keeps the device's channel names with the visible
// subset, a paused state and a "collecting data" notice, and tells a
// subclass about each change through its empty hooks, called before the
// matching signal goes out.
//
// When the header does not fit beside the content's width the quality row
// moves under it (compact). GUI thread only.
class DeviceHeaderedWidget : public QWidget
{
    Q_OBJECT
public:
    // model and hub may be null (the gauges then stay empty); not owned.
    DeviceHeaderedWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent = nullptr);
    ~DeviceHeaderedWidget() override;

    // Into the left part of the header, which starts with a stretch.
    void addHeaderWidget(QWidget *widget, int index, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    // Below the header, taking the rest of the frame.
    void setContent(QWidget *widget);
    // A 32 x 32 flat icon button with a drop-down for widgets; not placed.
    MenuButton *createHeaderMenuButton(const QString &iconPath, const QString &toolTip);
    // A settings button right of the left part whose drop-down shows the
    // title (when not empty) and the widgets; nothing for no widgets.
    void addSettingsMenu(const QList<QWidget *> &widgets, const QString &title, const QString &iconPath);
    // Shows or hides the pause button, made on the first true. Empty tips
    // take the default texts.
    void setPausable(bool pausable, const QString &pauseTip = QString(), const QString &continueTip = QString());
    // Nothing unless pausable and different.
    void setPaused(bool paused);
    // An unchanged list does nothing; otherwise every channel becomes visible.
    void setChannels(const QStringList &names);
    // The names that are channels, in the asked order.
    void setVisibleChannels(const QStringList &names);
    // The notice over the whole frame; the pause button works only without it.
    void setWaitingForData(bool waiting);

    QStringList channels() const { return m_channels; }
    QStringList visibleChannels() const { return m_visibleChannels; }
    bool isPausable() const { return m_pausable; }
    bool isPaused() const { return m_paused; }
    bool isCompact() const { return m_compact; }
    bool isWaitingForData() const;

    DravisoneModel *model() const { return m_model; }
    VorbexCore *hub() const { return m_hub; }
    BatteryWidget *batteryWidget() const { return m_battery; }
    SignalQualityWidget *qualityWidget() const { return m_quality; }
    // Null until made.
    QPushButton *pauseButton() const;
    QLabel *waitingLabel() const;
    MenuButton *settingsButton() const;

signals:
    void paused(bool paused);
    void channelsFiltered(QStringList channels);
    void channelsSet(QStringList channels);
    void onResized();
    void onShown();

protected slots:
    virtual void visualPaused();
    virtual void visualResumed();
    virtual void channelsUpdated();
    virtual void visibleChannelsUpdated();
    // At the end of every resize handling; null when the frame was shown.
    virtual void headerResized(QResizeEvent *event);
    virtual void headerShown(QShowEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // The frame's own connections, cut when it goes.
    ConnectionHelper m_connections;
    ConnectionHelper m_hubConnections;

private:
    static void applyHeaderButtonStyle(QPushButton *button);
    void updatePauseButton();
    void layoutHeader(QResizeEvent *event);

    DravisoneModel *m_model = nullptr;
    VorbexCore *m_hub = nullptr;

    QGridLayout *m_grid = nullptr;
    QVBoxLayout *m_headerColumn = nullptr;
    QHBoxLayout *m_topRow = nullptr;
    QHBoxLayout *m_mainRow = nullptr;
    QHBoxLayout *m_bottomRow = nullptr;
    QHBoxLayout *m_leftRow = nullptr;

    BatteryWidget *m_battery = nullptr;
    SignalQualityWidget *m_quality = nullptr;
    QPointer<QPushButton> m_pauseButton;
    QPointer<QLabel> m_waitingLabel;
    QPointer<MenuButton> m_settingsButton;
    QPointer<QWidget> m_content;
    QString m_pauseTip;
    QString m_continueTip;

    QStringList m_channels;
    QStringList m_visibleChannels;
    bool m_compact = false;
    bool m_pausable = false;
    bool m_paused = false;
};
