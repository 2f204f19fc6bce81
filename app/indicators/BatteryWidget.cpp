/*
 * Paints a battery gauge or, without a level, the sampling rate, and in the header form keeps both
 * in step with the hub's device. Hub signals end in setLevel, updateToolTip or onDeviceStopped,
 * which between them change m_level, m_rate and m_caption and ask for a repaint, while paintEvent
 * just reads these fields. fitRate has to follow a change of level, rate or font, because the
 * header form's width depends on whether the rate is drawn and how long its text is. Without a hub
 * updateToolTip returns at once, and the owner drives the gauge through setLevel.
 */
#include "BatteryWidget.h"

#include "AbstractDevice.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Translated once per process, as the texts never change while it runs.
const QString &genericText(const char *source)
{
    // Keyed by a byte copy of the text, so equal literals at different addresses share one entry.
    static QHash<QByteArray, QString> texts;
    auto it = texts.find(source);
    if (it == texts.end())
        it = texts.insert(source, QCoreApplication::translate("Generic", source));
    return it.value();
}

} // namespace

BatteryWidget::BatteryWidget(VorbexCore *hub, QWidget *parent)
    : QPushButton(parent)
    , m_hub(hub)
    , m_headerForm(true)
    , m_connections(QStringLiteral("BatteryWidget"))
{
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setContentsMargins(0, 0, 0, 0);
    // The caption and the rate are inked for the theme shown.
    StyleHelper::Link(this, [this] { update(); }, false);
    if (!hub)
        return;
    // Queued, so the slots run from the event loop of the widget's thread and not inside the hub's
    // emit.
    m_connections.append(connect(hub, &VorbexCore::deviceBatteryLevelUpdated, this,
                                 [this](int value) {
                                     // The level goes first, because updateToolTip writes m_level
                                     // into the tip.
                                     setLevel(value);
                                     updateToolTip();
                                 },
                                 Qt::QueuedConnection),
                         hub, this);
    m_connections.append(connect(hub, &VorbexCore::deviceStopped, this, &BatteryWidget::onDeviceStopped,
                                 Qt::QueuedConnection),
                         hub, this);
    m_connections.append(connect(hub, &VorbexCore::deviceStarted, this, &BatteryWidget::updateToolTip,
                                 Qt::QueuedConnection),
                         hub, this);
    // The level known so far, brought into -1..100: -7 becomes -1 and 130 becomes 100. Set without
    // setLevel, as m_rate is still 0 and the width of 32 already fits.
    const int battery = hub->currentDeviceInfo().battery;
    m_level = battery < 0 ? -1 : std::min(battery, 100);
    // Made while a device runs (a second device window): its rate and
    // facts now, not at the next start.
    if (hub->isDeviceStarted())
        updateToolTip();
}

BatteryWidget::BatteryWidget(QWidget *parent)
    : QPushButton(parent)
    , m_connections(QStringLiteral("BatteryWidget"))
{
    // Level 100 from the member's initial value shows until the owner calls setLevel. m_headerForm
    // stays false, so fitRate leaves this size alone.
    setFixedSize(32, 16);
    StyleHelper::Link(this, [this] { update(); }, false);
}

void BatteryWidget::setLevel(int percent)
{
    // Capped at the top only: a negative value passes through and means that no level is known.
    const int level = std::min(percent, 100);
    if (level == m_level)
        return;
    m_level = level;
    fitRate();
    update();
}

void BatteryWidget::fitRate()
{
    if (!m_headerForm)
        return;
    // The 4 is spare room round the text: a text of 40 pixels gives a width of 44, one of 20 gives
    // 24 and is raised to the usual 32. Once a level is known the width falls back to 32.
    const int width = showsRate() ? fontMetrics().horizontalAdvance(rateText(m_rate)) + 4 : 0;
    setFixedWidth(std::max(32, width));
}

void BatteryWidget::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRate();
}

void BatteryWidget::updateToolTip()
{
    if (!m_hub)
        return;
    const DeviceInfo info = m_hub->currentDeviceInfo();
    QString html = QStringLiteral("<b>") + info.name + QStringLiteral("</b>");
    if (m_level >= 0)
        html += QStringLiteral("<br>") + genericText("Battery") + QStringLiteral(": <b>") + QString::number(m_level)
            + QStringLiteral("%</b>");
    if (AbstractDevice *device = m_hub->currentDevice()) {
        // Cut to whole hertz, so a rate of 0.5 becomes 0 and adds no line to the tip.
        const int rate = int(device->samplingRate());
        if (rate >= 1) {
            m_rate = rate;
            html += QStringLiteral("<br>") + genericText("Sampling rate") + QStringLiteral(": <b>")
                + QString::number(double(rate), 'f', 0) + QLatin1Char(' ') + genericText("Hz") + QStringLiteral("</b>");
        }
        const QString firmware = device->firmwareVersion();
        if (!firmware.isEmpty())
            html += QStringLiteral("<br>") + genericText("Firmware") + QStringLiteral(": <b>") + firmware
                + QStringLiteral("</b>");
    }
    m_toolTip = html;
    setToolTip(html);
    fitRate();
    // The serial number is looked up only while there is no caption; onDeviceStopped clears it so
    // that the next start reads it afresh.
    if (m_caption.isEmpty())
        updateCaption();
}

void BatteryWidget::updateCaption()
{
    if (m_hub) {
        const DeviceInfo info = m_hub->currentDeviceInfo();
        // A serial number counts only when the device info also reports channels; otherwise the
        // caption is emptied and the gauge takes the middle of the widget.
        m_caption = info.channelCount > 0 && !info.serialNumber.isEmpty() ? info.serialNumber : QString();
    }
    update();
}

void BatteryWidget::onDeviceStopped()
{
    m_toolTip.clear();
    setToolTip(QString());
    setLevel(-1);
    m_caption.clear();
    // With the level already at -1, setLevel returned early, so the repaint that removes the
    // caption is asked for here.
    fitRate();
    update();
}

QString BatteryWidget::rateText(int rate)
{
    // 999 stays in hertz, while 1000 and above is divided by 1000.0, so 2500 is passed on as 2.5.
    if (rate < 1000)
        return QString::number(double(rate), 'f', 0) + QLatin1Char(' ') + QCoreApplication::translate("Generic", "Hz");
    return TextHelper::numToStr(rate / 1000.0, 1, true) + QLatin1Char(' ')
           + QCoreApplication::translate("Generic", "kHz");
}

void BatteryWidget::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel puts the centre of a one-pixel pen line on a pixel centre, which keeps
    // antialiased outlines sharp.
    painter.translate(0.5, 0.5);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const QColor background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white);

    // The height left for the gauge, whose top the painter is moved to. At 32 pixels with a
    // caption it is 16, starting at 13, close under the text; without one it is 16, starting at 8,
    // so centred. At 16 pixels without a caption it is the full height, unmoved.
    int a = h;
    if (!m_caption.isEmpty() && h >= 12) {
        painter.setPen(StyleHelper::ThemeColor(QStringLiteral("--n-text"), palette().color(QPalette::WindowText)));
        painter.drawText(QRect(0, 0, w, h / 2), Qt::AlignCenter, m_caption);
        painter.translate(0, h / 2 - 3);
        a = h / 2;
    } else if (h > 16) {
        painter.translate(0, (h / 2) / 2);
        a = h / 2;
    }
    const QRect textRect(5, 3, w - 11, a - 5);

    if (m_level >= 0) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRect(1, (a - 6) / 2, 10, 6), 1, 1);
        painter.drawRoundedRect(QRect(3, 1, w - 8, a - 2), 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 204, 255));
        // The fill has no pen, so the half pixel is taken back to align its edges with whole
        // pixels.
        painter.translate(-0.5, -0.5);
        // At a width of 32 the full bar is 21 pixels: level 50 gives 10, level 5 gives 1 and is
        // raised to 2, so a sliver shows even at 0.
        painter.drawRoundedRect(QRect(5, 3, std::max(2, (w - 11) * m_level / 100), a - 5), 2, 2);
        painter.setPen(Qt::black);
        painter.drawText(textRect, Qt::AlignCenter, QString::number(m_level) + QLatin1Char('%'));
    } else if (m_rate > 0) {
        // The gauge's colour, in the shade that stays readable on the page's
        // background, in the text size of the page: the header form is as
        // wide as the text needs.
        painter.resetTransform();
        painter.setPen(StyleHelper::ReadableOn(QColor(0, 204, 255), background, 5.0));
        painter.setFont(this->font());
        // In plain widget coordinates again, as the gauge's shift is gone; under a caption the
        // rate gets the lower half, from 16 down at a height of 32.
        QRect area = rect();
        if (!m_caption.isEmpty() && h >= 12)
            area.setTop(h / 2);
        painter.drawText(area, Qt::AlignCenter, rateText(m_rate));
    }
}
