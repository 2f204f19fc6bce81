#include "ZipImportList.h"

#include "StyleHelper.h"
#include "ZipImport.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The spacing a rich-text list and paragraph keep around them, so the list
// looks as the label it replaces did.
constexpr int ListGap = 12;
constexpr int ListIndent = 40;
// How many of the longest lines, by their number of characters, are
// measured for the list's width: measuring every line of a hundred thousand
// would cost what drawing only the visible ones saves.
constexpr int MeasuredLines = 512;

} // namespace

ZipImportList::ZipImportList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The dialog's own background shows through, in both themes.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

ZipImportList::~ZipImportList() = default;

void ZipImportList::setListing(const ZipImport &import)
{
    m_lines.clear();
    const auto refused = std::count_if(import.entries().cbegin(), import.entries().cend(),
                                       [](const ZipImport::Entry &entry) { return !entry.refusal.isEmpty(); });
    m_lines.reserve(import.importSuffixes.size() + 1 + qsizetype(refused));
    // Both maps hold the same records, so they are walked side by side
    // rather than searched once per record.
    auto overrides = import.importOverrides.cbegin();
    for (auto it = import.importSuffixes.cbegin(); it != import.importSuffixes.cend(); ++it) {
        while (overrides != import.importOverrides.cend() && overrides.key() < it.key())
            ++overrides;
        const bool override = overrides != import.importOverrides.cend() && overrides.key() == it.key() && *overrides;
        m_lines.append({Line::Record, it.key(), it.value().join(QStringLiteral(", ")), override});
    }
    m_records = int(m_lines.size());
    bool heading = false;
    for (const ZipImport::Entry &entry : import.entries()) {
        if (entry.refusal.isEmpty())
            continue;
        if (!heading) {
            m_lines.append({Line::Heading, ZipImport::notImportedText(), QString(), false});
            heading = true;
        }
        m_lines.append({Line::Refused, entry.name, entry.refusal, false});
    }
    measure();
    updateScrollBars();
    updateGeometry();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString ZipImportList::lineText(const Line &line) const
{
    switch (line.kind) {
    case Line::Record:
        return (line.override ? ZipImport::overrideText() + QLatin1Char(' ') : QString()) + line.text
               + QStringLiteral(" [") + line.detail + QLatin1Char(']');
    case Line::Heading:
        return line.text;
    case Line::Refused:
        return line.text + QStringLiteral(": ") + line.detail;
    }
    return QString();
}

QStringList ZipImportList::lines() const
{
    QStringList texts;
    texts.reserve(m_lines.size());
    for (const Line &line : m_lines)
        texts.append(lineText(line));
    return texts;
}

int ZipImportList::lineHeight() const
{
    return qMax(1, fontMetrics().lineSpacing());
}

int ZipImportList::gap() const
{
    return ListGap;
}

int ZipImportList::indent() const
{
    return ListIndent;
}

int ZipImportList::lineWidth(const Line &line) const
{
    // A pixel or two of rounding between the whole text and its parts
    // drawn one after the other.
    return (line.kind == Line::Heading ? 0 : indent()) + fontMetrics().horizontalAdvance(lineText(line)) + 2;
}

void ZipImportList::measure()
{
    m_widest = 0;
    const int count = int(m_lines.size());
    std::vector<int> rows(size_t(count), 0);
    std::iota(rows.begin(), rows.end(), 0);
    const auto longer = [this](int a, int b) {
        const Line &x = m_lines.at(a);
        const Line &y = m_lines.at(b);
        return x.text.size() + x.detail.size() > y.text.size() + y.detail.size();
    };
    if (count > MeasuredLines) {
        std::nth_element(rows.begin(), rows.begin() + MeasuredLines, rows.end(), longer);
        rows.resize(MeasuredLines);
    }
    for (int row : rows)
        m_widest = qMax(m_widest, lineWidth(m_lines.at(row)));
}

int ZipImportList::lineTop(int row) const
{
    const int h = lineHeight();
    if (row < m_records)
        return gap() + row * h;
    // The heading, then the entries left out, each part with its spacing.
    const int headingTop = gap() + m_records * h + (m_records > 0 ? gap() : 0);
    if (row == m_records)
        return headingTop;
    return headingTop + h + gap() + (row - m_records - 1) * h;
}

int ZipImportList::lineAt(int y) const
{
    const int count = int(m_lines.size());
    if (count == 0)
        return 0;
    const int h = lineHeight();
    int row = 0;
    if (m_records > 0 && y < lineTop(m_records - 1) + h)
        row = (y - gap()) / h;
    else if (m_records < count && y < lineTop(m_records) + h)
        row = m_records;
    else if (m_records + 1 < count)
        row = m_records + 1 + (y - lineTop(m_records + 1)) / h;
    else
        row = count - 1;
    return std::clamp(row, 0, count - 1);
}

QSize ZipImportList::contentSize() const
{
    if (m_lines.isEmpty())
        return QSize(0, 0);
    return QSize(m_widest, lineTop(int(m_lines.size()) - 1) + lineHeight() + gap());
}

QSize ZipImportList::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return contentSize() + QSize(frame, frame);
}

QSize ZipImportList::minimumSizeHint() const
{
    return QSize(indent() * 2, lineHeight() + 2 * gap());
}

QColor ZipImportList::suffixColour()
{
    return StyleHelper::ReadableOn(StyleHelper::ThemeColor(QStringLiteral("--n-sub-text"), QColor(0x66, 0x66, 0x66)),
                                   StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white), 4.5);
}

QColor ZipImportList::warningColour()
{
    // The warning red reads on white but not on the dark theme's background.
    return StyleHelper::ReadableOn(QColor(0xCC, 0x33, 0x00), StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white),
                                   4.5);
}

void ZipImportList::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setSingleStep(lineHeight());
    vertical->setPageStep(qMax(1, view.height()));
    vertical->setRange(0, qMax(0, content.height() - view.height()));
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setSingleStep(fontMetrics().averageCharWidth() * 4);
    horizontal->setPageStep(qMax(1, view.width()));
    horizontal->setRange(0, qMax(0, content.width() - view.width()));
}

void ZipImportList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ZipImportList::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
        updateScrollBars();
        updateGeometry();
        viewport()->update();
    }
}

void ZipImportList::paintEvent(QPaintEvent *event)
{
    if (m_lines.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    const QRect area = event->rect();
    const int first = lineAt(area.top() + dy);
    const int last = lineAt(area.bottom() + dy);
    const QColor text = viewport()->palette().color(QPalette::WindowText);
    const QColor suffix = suffixColour();
    const QColor warning = warningColour();
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    // A disc as a rich-text list draws it: a third of a line wide, a space
    // before the text, halfway up the line.
    const int bullet = qMax(2, metrics.lineSpacing() / 3);

    const auto segment = [&painter, &metrics](int &x, int baseline, const QString &part, const QColor &colour) {
        painter.setPen(colour);
        painter.drawText(x, baseline, part);
        x += metrics.horizontalAdvance(part);
    };
    for (int row = first; row <= last; ++row) {
        const Line &line = m_lines.at(row);
        const int top = lineTop(row) - dy;
        const int baseline = top + metrics.ascent();
        int x = -dx;
        if (line.kind != Line::Heading) {
            x += indent();
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(text);
            painter.drawEllipse(QRectF(x - space - bullet, top + (metrics.height() - bullet) / 2.0, bullet, bullet));
            painter.restore();
        }
        switch (line.kind) {
        case Line::Record:
            if (line.override) {
                segment(x, baseline, ZipImport::overrideText(), warning);
                x += space;
            }
            segment(x, baseline, line.text + QLatin1Char(' '), text);
            segment(x, baseline, QLatin1Char('[') + line.detail + QLatin1Char(']'), suffix);
            break;
        case Line::Heading:
            segment(x, baseline, line.text, text);
            break;
        case Line::Refused:
            segment(x, baseline, line.text + QStringLiteral(": "), text);
            segment(x, baseline, line.detail, warning);
            break;
        }
    }
}
