/*
 * Keeps recent messages in a list and mirrors it into one label, so the list, the label's text and
 * the bar's visibility change together. Adding a message rewrites the whole label; clearing
 * empties both and hides the bar.
 */
#include "DeviceNoticeBar.h"

#include "StyleHelper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DeviceNoticeBar::DeviceNoticeBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("deviceNotice"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("deviceNoticeText"));
    m_text->setWordWrap(true);
    // File names and reasons are shown as they are, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_close = new QPushButton(QStringLiteral("\u00D7"), this);
    m_close->setObjectName(QStringLiteral("deviceNoticeClose"));
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFixedSize(32, 32);
    m_close->setToolTip(tr("Close"));
    connect(m_close, &QPushButton::clicked, this, &DeviceNoticeBar::clearMessages);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 6, 6);
    // The text takes all spare width; the button keeps its size and stays at the top when long
    // messages wrap.
    layout->addWidget(m_text, 100);
    layout->addWidget(m_close, 0, Qt::AlignTop);
    StyleHelper::Link(this, [this] { applyTheme(); });
    // An explicit hide keeps the empty bar out of sight even when its parent is shown.
    hide();
}

void DeviceNoticeBar::addMessage(const QString &text)
{
    m_messages.append(text);
    // With five messages held, a sixth makes the size 6 and one removal drops the oldest. Repeated
    // texts count separately.
    while (m_messages.size() > MaxMessages)
        m_messages.removeFirst();
    m_text->setText(m_messages.join(QLatin1Char('\n')));
    show();
}

void DeviceNoticeBar::clearMessages()
{
    m_messages.clear();
    m_text->clear();
    hide();
}

void DeviceNoticeBar::applyTheme()
{
    const QString accent = StyleHelper::ThemeValue(QStringLiteral("--n-accent"), QStringLiteral("#C44"));
    // The selectors match the object names set in the constructor; renaming one there alone loses
    // its styling.
    setStyleSheet(QStringLiteral("QFrame#deviceNotice { background: %1; border: none; }"
                                 "QLabel#deviceNoticeText { color: white; font-size: 16px; background: transparent; }"
                                 "QPushButton#deviceNoticeClose { color: white; font-size: 22px; border: none;"
                                 " background: transparent; padding: 0; }")
                      .arg(accent));
}
