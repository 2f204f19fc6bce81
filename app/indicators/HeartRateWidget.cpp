/*
 * Shows a heart rate as an icon beside a text, or the heart-off icon alone. setHeartRate switches
 * the icon page and the text together, so iconPage and text describe the same state.
 */
#include "HeartRateWidget.h"

#include "MediaHelper.h"
#include "UIHelper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

HeartRateWidget::HeartRateWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    m_icons = new QStackedWidget(this);
    const QString heart = UIHelper::findValidResource(
        {":/Images/heart.svg", ":/resources/images/heart.svg", ":/ECG/heart.svg"});
    const QString heartOff = UIHelper::findValidResource(
        {":/Images/heart-off.svg", ":/resources/images/heart-off.svg", ":/ECG/heart-gray.svg"});
    m_icons->addWidget(UIHelper::GenerateIconWidget(MediaHelper::icon(heart), 24, 24));
    m_icons->addWidget(UIHelper::GenerateIconWidget(MediaHelper::icon(heartOff), 24, 24));
    // Starts on the second page, heart-off, since no rate has come in yet; the stack would
    // otherwise show the page added first.
    m_icons->setCurrentIndex(1);
    m_value = new QLabel(this);
    layout->addWidget(m_icons, 0, Qt::AlignVCenter);
    layout->addWidget(m_value, 100, Qt::AlignLeft);
}

QString HeartRateWidget::text() const
{
    return m_value->text();
}

int HeartRateWidget::iconPage() const
{
    return m_icons->currentIndex();
}

void HeartRateWidget::setHeartRate(int heartRateBPM)
{
    // Zero and negative values both mean no rate; the old text is cleared so that a stale number
    // does not stay beside the heart-off icon.
    if (heartRateBPM <= 0) {
        m_value->clear();
        m_icons->setCurrentIndex(1);
        return;
    }
    m_value->setText(QString::number(heartRateBPM) + QLatin1Char(' ')
                     + QCoreApplication::translate("DimensionRR", "BPM"));
    m_icons->setCurrentIndex(0);
}
