/*
 * Shows the intervals as a scrolling bar chart and turns pointer positions back into intervals. A
 * change of analysis or mode goes through rebuild(), which renews the series and asks for a
 * repaint. Each paint works out the geometry anew from the size and the series, and paintEvent()
 * keeps the result in members. Tooltips, clicks and followWindow() read those members, so they
 * work with the geometry of the last paint. The report goes through the same paintChart() but
 * leaves the members alone.
 */
#include "RhythmogrammWidget.h"

#include "Experiment.h"
#include "TextHelper.h"

#include <QActionGroup>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Made on the first call and kept, so painting many bars creates no new brushes; the two functions
// below work alike.
const QBrush &normalBrush()
{
    static const QBrush brush(QColor(QStringLiteral("#CC8888")));
    return brush;
}

const QBrush &rejectedBrush()
{
    static const QBrush brush(QColor(QStringLiteral("#FF0000")));
    return brush;
}

const QBrush &selectedBrush()
{
    static const QBrush brush(QColor(QStringLiteral("#992222")));
    return brush;
}

} // namespace

RhythmogrammWidget::RhythmogrammWidget(QWidget *parent) : BaseDataSequenceWidget(parent)
{
    setMinimumSize(200, 100);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &RhythmogrammWidget::showContextMenu);

    m_scrollBar = new QScrollBar(Qt::Horizontal);
    m_scrollBar->setMaximum(200);
    m_scrollBar->setStyleSheet(QString());
    // The scroll bar drives the offset here, while paintEvent() writes a corrected offset back
    // with the bar's signals blocked, so the two do not call each other in turn.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_scrollOffset = value;
        update();
    });
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollBar, 100, Qt::AlignBottom);
    addBottomWidget(container);
}

QString RhythmogrammWidget::getTitle() const
{
    return tr("Intervallogramm");
}

void RhythmogrammWidget::setSelectedRR(int sourcePosition)
{
    // Kept as a position in the analysis' list, not as a display position, so the mark stays on
    // the same interval when the mode changes which ones are shown.
    m_selectedRR = sourcePosition;
    update();
}

void RhythmogrammWidget::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

void RhythmogrammWidget::setFromMinimum(bool on)
{
    // Only the scale of the bars depends on this, so a repaint is enough and the series stays.
    m_fromMinimum = on;
    update();
}

void RhythmogrammWidget::onExperimentChanged()
{
    if (m_experiment) {
        // Queued, so followWindow() runs later from the event loop and not inside the call that
        // moved the window.
        connections << connect(m_experiment, &Experiment::changedSpectrumOffset, this,
                               &RhythmogrammWidget::followWindow, Qt::QueuedConnection);
        update();
    }
    rebuild();
}

void RhythmogrammWidget::usePrepared(RhythmogrammLayout::Series series, int mode, QList<int> builtFrom)
{
    // Only stored here; the next rebuild() takes it or drops it.
    m_prepared = std::move(series);
    m_preparedMode = mode;
    m_preparedFrom = std::move(builtFrom);
}

// Without an analysis the series is emptied; with a prepared series of the current mode that one
// is moved in; otherwise it is made here. m_series, m_builtFrom and m_builtMode must change
// together, because the next update() takes them as a matching set.
void RhythmogrammWidget::rebuild()
{
    if (!m_experiment) {
        m_series = RhythmogrammLayout::Series();
        m_builtFrom.clear();
    } else if (m_prepared && m_preparedMode == m_mode) {
        m_series = std::move(*m_prepared);
        m_builtFrom = std::move(m_preparedFrom);
    } else {
        // After an edit of a peak only a few intervals differ from those
        // the series shows.
        const QList<int> &now = m_experiment->rrMarkedInUnit;
        // update() may only start from a series of the same mode. On the first run m_builtFrom is
        // empty, and update() then builds from nothing.
        if (m_builtMode == m_mode)
            RhythmogrammLayout::update(m_series, m_builtFrom, now, m_mode);
        else
            m_series = RhythmogrammLayout::build(now, m_mode);
        // QList shares its data until one side is written to, so this is cheap, yet it keeps the
        // old intervals for comparison once the analysis edits its own list.
        m_builtFrom = now;
    }
    m_builtMode = m_mode;
    // Dropped whether used or not, so a prepared series serves one rebuild at most and cannot turn
    // up later for other intervals.
    m_prepared.reset();
    m_preparedFrom.clear();
    update();
}

// view carries the wanted scroll offset in, and the corrected offset and the rest of the geometry
// out. When there is nothing to draw, its barWidth stays 0, which paintEvent() takes as the sign
// of an empty chart.
void RhythmogrammWidget::paintChart(QPainter *painter, const QRect &rect, View &view) const
{
    namespace L = RhythmogrammLayout;
    const int width = rect.width();
    const int lineHeight = painter->fontMetrics().height();
    const double plotWidth = width - L::kPlotLeft;
    const double plotHeight = rect.height() - m_headerHeight;

    painter->fillRect(rect, Qt::transparent);
    painter->setPen(m_gridPen);
    // From here on y runs from 0 below the header to plotHeight at the base line.
    painter->translate(0, m_headerHeight);
    painter->setBrush(m_backgroundBrush);
    painter->drawLine(QPointF(L::kAxisX, 0), QPointF(L::kAxisX, plotHeight));
    painter->drawLine(QPointF(L::kPlotLeft, plotHeight), QPointF(width, plotHeight));

    const QList<float> &values = m_series.values;
    if (!m_experiment || values.isEmpty() || m_series.maximum <= 0) {
        painter->setPen(m_textPen);
        painter->drawText(QRectF(rect), tr("No data to display"), textOptionCenter());
        return;
    }
    const double base = m_fromMinimum ? m_series.minimum : 0.0;
    // All values equal and measured from the smallest: no height to share
    // out, so every bar stands at its least height instead of dividing by 0.
    double range = m_series.maximum - base;
    if (range <= 0)
        range = 1;
    painter->setPen(Qt::NoPen);
    // Two pixels are held back because each bar is drawn 2 higher than its value asks, which keeps
    // the smallest visible. With a plot height of 202 and values from 600 to 1000 measured from
    // the minimum, the scale is 0.5: 800 stands 102 high and 600 stands 2.
    const double scale = (plotHeight - 2) / range;

    const qsizetype count = values.size();
    view.barWidth = L::barWidth(plotWidth, count);
    view.visibleCount = L::visibleCount(plotWidth, view.barWidth, count);
    view.needsScrollBar = view.visibleCount < count;

    view.rejectedBefore = 0;
    // In Original mode display and list positions agree, so the list itself tells how many
    // rejected intervals lie before the view. In the other modes they are not on display and the
    // count stays 0.
    if (m_mode == Experiment::Original) {
        const QList<int> &marked = m_experiment->rrMarkedInUnit;
        const int before = std::min<int>(view.scrollOffset, int(marked.size()));
        for (int i = 0; i < before; ++i)
            view.rejectedBefore += marked.at(i) <= 0 ? 1 : 0;
    }
    // Together with visibleCount being at most count, this keeps values.at(n) in the bar loop
    // within the list.
    view.scrollOffset = L::clampScroll(view.scrollOffset, view.visibleCount, count);

    const int step = L::tickStep(range, lineHeight, plotHeight);
    for (int tick : L::ticks(m_series.maximum, base, step)) {
        const int y = int(plotHeight - (tick - base) * scale);
        painter->setPen(m_subGridPen);
        painter->drawLine(L::kAxisX - 1, y, width, y);
        painter->setPen(m_textPen);
        painter->drawText(QRectF(0, int(y - lineHeight / 2.0), L::kLabelWidth, lineHeight),
                          L::tickLabel(tick, step), textOptionRight());
    }

    painter->setPen(Qt::NoPen);
    const int windowStart = m_experiment->spectrumOffset();
    const QBrush windowBrush(m_accentPen.color());
    for (int i = 0; i < view.visibleCount; ++i) {
        const int n = view.scrollOffset + i;
        const double x = L::kPlotLeft + double(i) * view.barWidth;
        const float v = values.at(n);
        // Counted before inWindow is worked out. The analysis window counts accepted intervals
        // only: with 3 rejected ones before it, bar 103 is accepted interval 100 and opens a
        // window at offset 100.
        if (v < 0)
            ++view.rejectedBefore;
        const int source = m_series.sourcePositions.value(n, -1);
        const int inWindow = n - view.rejectedBefore;
        // The selection wins over the window colour, and a rejected interval keeps its own colour
        // inside the window.
        if (source == m_selectedRR)
            painter->setBrush(selectedBrush());
        else if (v > 0 && windowStart <= inWindow && inWindow < windowStart + L::kWindowLength)
            painter->setBrush(windowBrush);
        else
            painter->setBrush(v > 0 ? normalBrush() : rejectedBrush());
        const double h = (std::abs(v) - base) * scale;
        painter->drawRect(QRectF(x, plotHeight - h - 2, view.barWidth, h + 2));
        if (!m_series.showsSource(n)) {
            painter->setPen(m_subTextPen);
            painter->drawLine(int(x - 1), 0, int(x - 1), int(plotHeight));
            painter->setPen(Qt::NoPen);
        }
    }
}

void RhythmogrammWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(getFont());
    // A visible scroll bar takes its height from the chart, so the bars do not run beneath it.
    const int scrollHeight = m_scrollBar->isVisible() ? m_scrollBar->height() : 0;
    View view;
    view.scrollOffset = m_scrollOffset;
    view.visibleCount = m_visibleCount;
    paintChart(&painter, QRect(0, 0, width(), height() - scrollHeight), view);
    if (view.barWidth <= 0) {
        // Nothing to show: no bars to point at and nothing to scroll.
        m_barWidth = 0;
        m_scrollBar->setVisible(false);
        return;
    }
    m_plotLeft = RhythmogrammLayout::kPlotLeft;
    m_barWidth = float(view.barWidth);
    m_visibleCount = view.visibleCount;
    m_rejectedBefore = view.rejectedBefore;
    m_scrollBar->setVisible(view.needsScrollBar);
    if (view.needsScrollBar) {
        const int count = int(m_series.values.size());
        // The same limit clampScroll() keeps: 500 bars with 400 in view scroll from 0 to 100.
        m_scrollBar->setMaximum(count - view.visibleCount);
        m_scrollBar->setPageStep(view.visibleCount);
    }
    if (view.scrollOffset != m_scrollOffset) {
        m_scrollOffset = view.scrollOffset;
        // The offset is already stored; without the blocker valueChanged would ask for another
        // repaint from within this one.
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(m_scrollOffset);
    }
}

void RhythmogrammWidget::paintReport(QPainter *painter)
{
    const int w = painter->device()->width();
    const int h = painter->device()->height();
    painter->setWorldTransform(QTransform::fromTranslate(reportMargin, reportMargin));
    const QRect region(reportMargin, 0, w - 2 * reportMargin, int(h / 4.0 - reportMargin));
    View view;
    // Starts at the screen's offset, but the page may hold more bars: with 500 bars and 450
    // fitting, an offset of 100 is pulled back to 50.
    view.scrollOffset = m_scrollOffset;
    paintChart(painter, region, view);
    drawReportTitle(painter, region, textOptionTopCenter());
}

bool RhythmogrammWidget::event(QEvent *event)
{
    // m_barWidth is 0 until a paint has drawn bars, and then the event goes on to the base class.
    if (event->type() == QEvent::ToolTip && m_barWidth > 0) {
        auto *help = static_cast<QHelpEvent *>(event);
        const qsizetype count = m_series.values.size();
        const int n = RhythmogrammLayout::barAt(help->pos().x(), m_plotLeft, m_barWidth,
                                                m_scrollOffset, count);
        if (n >= 0) {
            QStringList lines;
            // Rejected intervals are stored negative, so the sign is removed for the text.
            lines << QString::number(std::abs(m_series.values.at(n)), 'f', 2) + QLatin1Char(' ') + unitText();
            lines << tr("#") + QString::number(n);
            if (m_experiment) {
                // The peak that opens this bar's interval, also where the
                // rejected intervals are left out of the display.
                const int source = m_series.sourcePositions.value(n, n);
                lines << TextHelper::TimeToText(m_experiment->peakTimeSeconds(source), true);
            }
            QToolTip::showText(help->globalPos(), lines.join(QLatin1Char('\n')), this);
            return true;
        }
        // Between or beyond the bars a tip still open from another bar is taken away.
        QToolTip::hideText();
    }
    return BaseDataSequenceWidget::event(event);
}

void RhythmogrammWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_barWidth <= 0)
        return;
    const int index = RhythmogrammLayout::barAt(event->position().x(), m_plotLeft, m_barWidth,
                                                m_scrollOffset, m_series.values.size());
    if (index < 0)
        return;
    const int original = m_series.sourcePositions.value(index, 0);
    // Stored before the signal goes out, so a receiver asking selectedRR() gets the interval just
    // clicked.
    m_selectedRR = original;
    update();
    emit rrClicked(index, original);
}

QMenu *RhythmogrammWidget::createContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The group belongs to the menu and goes with it; being exclusive, it leaves one mode checked.
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const struct
    {
        QString text;
        int mode;
    } modes[] = {{tr("Filtered and smoothened"), Experiment::Smoothened},
                 {tr("Filtered"), Experiment::Filtered},
                 {tr("Original (default)"), Experiment::Original}};
    for (const auto &entry : modes) {
        QAction *action = menu->addAction(entry.text);
        action->setCheckable(true);
        action->setChecked(m_mode == entry.mode);
        group->addAction(action);
        const int mode = entry.mode;
        // triggered comes only from the entry chosen; toggled would also come from the entry
        // losing its mark and set that mode too. The mode is captured by value because the array
        // ends with this function.
        connect(action, &QAction::triggered, this, [this, mode] { setMode(mode); });
    }
    menu->addSeparator();
    QAction *fromZero = menu->addAction(tr("Show height from 0"));
    fromZero->setCheckable(true);
    // The entry says the opposite of m_fromMinimum, hence both negations. The check is set before
    // connecting, so building the menu changes nothing.
    fromZero->setChecked(!m_fromMinimum);
    connect(fromZero, &QAction::toggled, this, [this](bool on) { setFromMinimum(!on); });
    return menu;
}

void RhythmogrammWidget::showContextMenu(const QPoint &pos)
{
    QMenu *menu = createContextMenu(this);
    // exec() returns once the menu has closed, after the chosen action has run, so the menu can be
    // deleted right after it.
    menu->exec(mapToGlobal(pos));
    delete menu;
}

void RhythmogrammWidget::followWindow(int offset)
{
    m_scrollBar->setValue(RhythmogrammLayout::scrollForWindow(
        offset, m_scrollOffset, m_visibleCount, m_rejectedBefore, m_scrollBar->maximum()));
    // Needed even when the scroll value stays the same and valueChanged is not sent: the window
    // has moved, so other bars take its colour.
    update();
}
