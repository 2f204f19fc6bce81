/*
 * Keeps a font and its metrics in step for widgets that paint their own text. Changes of size go
 * through updateFont, which rebuilds both and then calls the fontChanged hook.
 */
#include "FontableWidget.h"

namespace {

QTextOption alignedOption(Qt::Alignment alignment)
{
    QTextOption option;
    option.setAlignment(alignment);
    return option;
}

} // namespace

const QTextOption &FontableWidget::textOptionRight()
{
    static const QTextOption option = alignedOption(Qt::AlignRight);
    return option;
}

const QTextOption &FontableWidget::textOptionCenter()
{
    static const QTextOption option = alignedOption(Qt::AlignCenter);
    return option;
}

const QTextOption &FontableWidget::textOptionTopCenter()
{
    static const QTextOption option = alignedOption(Qt::AlignHCenter | Qt::AlignTop);
    return option;
}

// m_fontMetrics has no default constructor and is built from m_font, which the class must
// therefore declare first. During construction updateFont reaches this class's own fontChanged,
// not an override.
FontableWidget::FontableWidget(QWidget *parent)
    : QWidget(parent),
      m_fontFamily(defaultFontFamily),
      m_fontSize(defaultFontSize),
      m_color(defaultColor),
      m_fontMetrics(m_font)
{
    updateFont();
}

void FontableWidget::setFontSize(float size)
{
    // Compared before truncation: going from 10 to 10.5 rebuilds the font, though it stays at 10
    // points.
    if (size < 0 || size == m_fontSize)
        return;
    m_fontSize = size;
    updateFont();
}

void FontableWidget::updateFont()
{
    m_font = QFont(m_fontFamily, int(m_fontSize), -1, false);
    m_fontMetrics = QFontMetrics(m_font);
    fontChanged();
}

void FontableWidget::fontChanged()
{
    update();
}
