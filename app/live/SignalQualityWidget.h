#pragma once

#include "ConnectionHelper.h"

#include <QBrush>
#include <QList>
#include <QStringList>
#include <QWidget>

class DravisoneModel;
class VorbexCore;

// A row of small labelled circles, one per montage channel of the running
// device, coloured by that channel's signal quality (0 to 100). Takes no
// space while no device runs.
class SignalQualityWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Diameter = 22;
    static constexpr int Spacing = 1;

    SignalQualityWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent = nullptr);

    // The circle colour for a quality value; a missing value is grey.
    static QColor colorFor(int quality, bool known = true);

    QStringList channelNames() const { return m_names; }
    QList<int> quality() const { return m_quality; }

public slots:
    void onDeviceStarted();
    void onDeviceStopped();
    void setQuality(const QList<int> &quality);
    // The channel names the row shows, as at a device start.
    void setChannelNames(const QStringList &names);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VorbexCore *m_hub = nullptr;
    QStringList m_names;
    QList<int> m_quality;
    ConnectionHelper m_connections;
};
