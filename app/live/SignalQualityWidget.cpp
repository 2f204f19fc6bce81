/*
 * Draws one circle with its channel name for each montage channel and sizes itself to fit the row.
 * A device start, heard from the hub as a queued signal, fetches the names and gives the widget
 * its size; each quality update then replaces the value list and repaints. Names and values are
 * matched by position, in paintEvent().
 */
#include "SignalQualityWidget.h"

#include "VorbexCore.h"

#include <QPainter>

SignalQualityWidget::SignalQualityWidget(DravisoneModel *, VorbexCore *hub, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_connections(QStringLiteral("SignalQualityWidget"))
{
    setFixedSize(0, 0);
    if (hub) {
        // A queued connection copies its arguments into an event, so Qt's meta-type system must
        // know the list type.
        qRegisterMetaType<QList<int>>("QList<int>");
        m_connections.append(connect(hub, &VorbexCore::deviceStopped, this, &SignalQualityWidget::onDeviceStopped,
                                     Qt::QueuedConnection),
                             hub, this);
        m_connections.append(connect(hub, &VorbexCore::deviceStarted, this, &SignalQualityWidget::onDeviceStarted,
                                     Qt::QueuedConnection),
                             hub, this);
        m_connections.append(connect(hub, &VorbexCore::newSignalQuality, this, &SignalQualityWidget::setQuality,
                                     Qt::QueuedConnection),
                             hub, this);
    }
}

QColor SignalQualityWidget::colorFor(int quality, bool known)
{
    if (!known || quality < 0)
        return QColor(0x99, 0x99, 0x99);
    // Each bound belongs to the better colour: 19 is red, 20 and 89 are yellow, 90 is green.
    if (quality < 20)
        return QColor(0xFD, 0x53, 0x3D);
    if (quality < 90)
        return QColor(0xFB, 0xC1, 0x25);
    return QColor(0x8B, 0xCB, 0x25);
}

void SignalQualityWidget::onDeviceStarted()
{
    if (m_hub)
        setChannelNames(m_hub->getCurrentMontageChannelNames());
}

void SignalQualityWidget::setChannelNames(const QStringList &names)
{
    m_names = names;
    const int n = int(names.size());
    // Three names give 3 * 22 + 2 * 1 = 68 pixels; no names give -1, which the next line turns
    // into 0.
    const int width = n * Diameter + (n - 1) * Spacing;
    setFixedSize(width > 0 ? width : 0, Diameter);
    update();
}

void SignalQualityWidget::onDeviceStopped()
{
    setFixedSize(0, 0);
    // The names stay until the next start; old values kept here would colour that start's circles
    // until new ones came.
    m_quality.clear();
}

void SignalQualityWidget::setQuality(const QList<int> &quality)
{
    m_quality = quality;
    update();
}

void SignalQualityWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int i = 0; i < m_names.size(); ++i) {
        const QRect square(i * (Diameter + Spacing), 0, Diameter, Diameter);
        // With fewer values than names the remaining circles are grey; surplus values are not
        // drawn.
        const bool known = i < m_quality.size();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorFor(known ? m_quality.at(i) : -1, known));
        painter.drawEllipse(square);
        painter.setPen(Qt::black);
        painter.drawText(square, Qt::AlignCenter, m_names.at(i));
    }
}
