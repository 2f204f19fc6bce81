#include "EditableLabel.h"

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// More characters than a line of the widest field shows: what a field
// measures and draws of a text, whatever its length.
constexpr qsizetype kShownCharacters = 1000;

// The line edit's own margin between its contents and its text.
constexpr int kTextMargin = 2;

} // namespace

EditableLabel::EditableLabel(QWidget *parent) : QLineEdit(parent) {}

QString EditableLabel::shownBeginning() const
{
    QString shown = text().left(kShownCharacters);
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    // As the line edit shows them.
    for (QChar &c : shown) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
            c = QLatin1Char(' ');
    }
    return shown;
}

QSize EditableLabel::sizeHint() const
{
    const QMargins margins = textMargins();
    const int textWidth = fontMetrics().boundingRect(shownBeginning()).width() + margins.left() + margins.right() + 10;
    const int floor = floorWidth >= 0 ? floorWidth : minimumWidth();
    const int most = std::max(floor, screen()->availableGeometry().width() / 2);
    return QSize(std::clamp(textWidth, floor, most), QLineEdit::sizeHint().height());
}

QSize EditableLabel::minimumSizeHint() const
{
    return sizeHint();
}

QRect EditableLabel::textRoom() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins()).adjusted(kTextMargin, 0, -kTextMargin, 0);
}

bool EditableLabel::textCut() const
{
    return text().size() > kShownCharacters || fontMetrics().horizontalAdvance(shownBeginning()) > textRoom().width();
}

void EditableLabel::paintEvent(QPaintEvent *event)
{
    if (plainPaint || hasFocus() || !textCut()) {
        if (!plainPaint)
            cutShown = false;
        QLineEdit::paintEvent(event);
        return;
    }
    cutShown = true;
    // Drawn as the line edit draws its panel and text, the text cut.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect room = textRoom();
    painter.setClipRect(room);
    painter.setPen(panel.palette.color(QPalette::Text));
    const QFontMetrics metrics = fontMetrics();
    const int top = room.y() + (room.height() - metrics.height() + 1) / 2;
    painter.drawText(QPoint(room.x(), top + metrics.ascent()),
                     metrics.elidedText(shownBeginning(), Qt::ElideRight, room.width()));
}

void EditableLabel::mousePressEvent(QMouseEvent *event)
{
    // A click maps to the text as the line edit last scrolled it, which its
    // own paint alone sets: after the cut text was shown it paints once out
    // of sight, scrolled to the beginning, so the click lands where it was
    // seen.
    if (cutShown && !size().isEmpty()) {
        setCursorPosition(0);
        QImage scratch(size(), QImage::Format_ARGB32_Premultiplied);
        plainPaint = true;
        render(&scratch);
        plainPaint = false;
    }
    QLineEdit::mousePressEvent(event);
}

void EditableLabel::resizeByContents()
{
    if (floorWidth < 0)
        floorWidth = minimumWidth();
    int width = sizeHint().width();
    // A drop-down's panel keeps the size it was shown at: there the field
    // ends where the part of the panel that holds it ends, and scrolls its
    // text past that.
    if (QWidget *panel = window(); panel != this && panel->windowType() == Qt::Popup) {
        QWidget *holder = this;
        while (holder->parentWidget() != panel)
            holder = holder->parentWidget();
        const int room = holder->mapTo(panel, QPoint(holder->width(), 0)).x() - mapTo(panel, QPoint()).x();
        width = std::min(width, std::max(room, floorWidth));
    }
    setFixedWidth(width);
    if (QWidget *parent = parentWidget())
        parent->adjustSize();
}
