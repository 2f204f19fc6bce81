#pragma once

#include "ConnectionHelper.h"

#include <QPushButton>
#include <QString>

class VorbexCore;

// A painted battery gauge with the device's serial number above it and a tool
// tip of device facts. The header form (32×32, with a hub) follows the running
// device; the button form (32×16, no hub) shows what its owner sets. Without
// a battery level it shows the device's sampling rate instead, in the size
// of the text round it (the header form grows wider for it).
class BatteryWidget : public QPushButton
{
    Q_OBJECT
public:
    explicit BatteryWidget(VorbexCore *hub, QWidget *parent = nullptr);
    explicit BatteryWidget(QWidget *parent = nullptr);

    int level() const { return m_level; }
    int rate() const { return m_rate; }
    QString caption() const { return m_caption; }
    QString toolTipHtml() const { return m_toolTip; }

    // The text drawn for a rate when no level is known ("250Hz", "1kHz").
    static QString rateText(int rate);

public slots:
    void setLevel(int percent);
    void updateToolTip();
    void updateCaption();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onDeviceStopped();
    // The header form widens to hold the rate in the page's text size.
    void fitRate();
    bool showsRate() const { return m_level < 0 && m_rate > 0; }

    int m_level = 100;
    int m_rate = 0;
    QString m_caption;
    QString m_toolTip;
    VorbexCore *m_hub = nullptr;
    bool m_headerForm = false;
    ConnectionHelper m_connections;
};
