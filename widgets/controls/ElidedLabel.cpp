/*
 * Shows text of one or more lines, cutting each line on its own with an ellipsis when it is wider
 * than the label. The full text is kept apart from the shown text, so refit() can cut afresh from
 * the original after every change of text, size, font or style. The size hints are measured on the
 * full text too, so a cut label still asks for the room it needs.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QScreen>
#include <QtMath>

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString &text, const QString &toolTip)
{
    if (text == m_fullText && toolTip == m_toolTip && !text.isEmpty())
        return;
    m_fullText = text;
    m_toolTip = toolTip;
    // Splitting an empty text still yields one empty line.
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    updateGeometry();
    refit();
}

int ElidedLabel::textWidth(const QString &text) const
{
    const QMargins margins = contentsMargins();
    // Rounded up: the eliding measures in fractions of a pixel.
    return qCeil(QFontMetricsF(font()).horizontalAdvance(text)) + margins.left() + margins.right() + 2 * margin();
}

QSize ElidedLabel::sizeHint() const
{
    int widest = 0;
    for (const QString &line : m_lines)
        widest = std::max(widest, textWidth(line));
    // A line longer than the screen is wide shows cut whatever room it asks.
    return {std::min(widest, screen()->availableGeometry().width()), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The least width keeps the first character and the ellipsis, so "Total" can shrink to "T…".
    if (m_fullText.isEmpty())
        return {0, QLabel::minimumSizeHint().height()};
    return {textWidth(m_lines.constFirst().left(1) + kEllipsis), QLabel::minimumSizeHint().height()};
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
    // The same margins that textWidth() adds are taken off here; the two have to agree, or a label
    // at its hinted width would be cut.
    const int room = std::max(0, contentsRect().width() - 2 * margin());
    QStringList shownLines;
    bool cut = false;
    for (const QString &line : std::as_const(m_lines)) {
        shownLines << fontMetrics().elidedText(line, Qt::ElideRight, room);
        cut = cut || shownLines.constLast() != line;
    }
    const QString shown = shownLines.join(QLatin1Char('\n'));
    // Setting text asks for a new layout, so an unchanged result is not set again on each resize.
    if (text() != shown)
        QLabel::setText(shown);
    // A tooltip given by the caller wins; otherwise the full text appears only while some line is
    // cut.
    setToolTip(!m_toolTip.isEmpty() ? m_toolTip : cut ? m_fullText : QString());
}
