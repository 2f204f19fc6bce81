/*
 * Shows a bold name and plain facts as one line of rich text, cut to the label's width. New texts
 * or a new font go through measure(), which lays the whole line out to learn its width, and then
 * refit(), which cuts by what was measured. A resize needs refit() alone.
 */
#include "RecordFactsLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

} // namespace

RecordFactsLabel::RecordFactsLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(false);
}

void RecordFactsLabel::setFacts(const QString &name, const QString &facts)
{
    m_name = name;
    m_facts = facts;
    measure();
    refit();
}

void RecordFactsLabel::measure()
{
    // The label's own size of the whole line: the text document it lays
    // rich text out in adds to what the fonts measure.
    QLabel::setText(fullText());
    m_wholeWidth = QLabel::sizeHint().width();
    const qreal texts = QFontMetricsF(nameFont()).horizontalAdvance(m_name)
                        + QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ') + m_facts);
    m_extraWidth = std::max(0, m_wholeWidth - qCeil(texts));
    updateGeometry();
}

QString RecordFactsLabel::line(const QString &name, const QString &facts)
{
    if (name.isEmpty() && facts.isEmpty())
        return QString();
    // Both are plain texts: unescaped, a "<" or "&" in a file name would be read as markup.
    return QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b> ") + facts.toHtmlEscaped();
}

QString RecordFactsLabel::fullText() const
{
    return line(m_name, m_facts);
}

QFont RecordFactsLabel::nameFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QSize RecordFactsLabel::sizeHint() const
{
    // The width is the whole line's, not that of the cut line now set, or a label once narrowed
    // would not ask for its room back.
    return {m_wholeWidth, QLabel::sizeHint().height()};
}

QSize RecordFactsLabel::minimumSizeHint() const
{
    const int width = m_name.isEmpty() ? 0 : QFontMetrics(nameFont()).horizontalAdvance(m_name.left(1) + kEllipsis);
    return {width + m_extraWidth, QLabel::minimumSizeHint().height()};
}

void RecordFactsLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void RecordFactsLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
        refit();
    }
}

void RecordFactsLabel::refit()
{
    // In fractions of a pixel, as the eliding measures.
    const qreal room = std::max(0, width() - m_extraWidth);
    const QFontMetricsF bold(nameFont());
    const QFontMetricsF plain(font());
    const QString facts = QLatin1Char(' ') + m_facts;
    // With 200 pixels of room, facts 60 wide leave the name 140; facts 150 wide would leave 50, so
    // the name gets half, 100, and the facts are cut.
    const qreal nameRoom = std::max(room - plain.horizontalAdvance(facts), room / 2);
    const QString name = bold.elidedText(m_name, Qt::ElideMiddle, nameRoom);
    const QString shownFacts =
        plain.elidedText(facts, Qt::ElideRight, std::max<qreal>(0, room - bold.horizontalAdvance(name)));
    // The blank after the name, unless the facts were cut to nothing.
    const QString shown = line(name, shownFacts.startsWith(QLatin1Char(' ')) ? shownFacts.mid(1) : shownFacts);
    // Setting a text asks for a new layout, which may resize the label and lead back here; an
    // unchanged line ends that.
    if (text() != shown)
        QLabel::setText(shown);
}
