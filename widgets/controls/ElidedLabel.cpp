#include "ElidedLabel.h"

#include <QEvent>

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString &text)
{
    if (text == m_fullText && !text.isEmpty())
        return;
    m_fullText = text;
    updateGeometry();
    refit();
}

int ElidedLabel::textWidth(const QString &text) const
{
    const QMargins margins = contentsMargins();
    return fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * margin();
}

QSize ElidedLabel::sizeHint() const
{
    return {textWidth(m_fullText), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (m_fullText.isEmpty())
        return {0, QLabel::minimumSizeHint().height()};
    return {textWidth(m_fullText.left(1) + kEllipsis), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A style sheet may set the font (a bold title) after the text was fitted.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        refit();
    }
}

void ElidedLabel::refit()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, std::max(0, room));
    if (text() != shown)
        QLabel::setText(shown);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}
