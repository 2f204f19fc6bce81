/*
 * Paints the histogram of the analysis as bars over a per-cent axis, on screen and on the report
 * page through the same paintChart. The two callers differ only in the painter's origin, font and
 * region, so paintChart measures text with the painter it is given and counts y from the top of
 * the plot. The numbers for steps, ticks and labels come from DeviationLayout.
 */
#include "DeviationChart.h"

#include "DeviationLayout.h"
#include "Experiment.h"

#include <QPainter>

#include <algorithm>

namespace {

const QTextOption &rightMiddle()
{
    static const QTextOption option(Qt::AlignRight | Qt::AlignVCenter);
    return option;
}

} // namespace

DeviationChart::DeviationChart(QWidget *parent) : BaseDataSequenceWidget(parent)
{
    setMinimumWidth(100);
    setFontSize(10);
}

QString DeviationChart::getTitle() const
{
    return tr("Deviation");
}

// The tooltip is built once per call from the histogram as it is now, while paintChart reads the
// histogram at each paint.
void DeviationChart::onExperimentChanged()
{
    setToolTip(m_experiment ? DeviationLayout::toolTip(m_experiment->histogram,
                                                       int(m_experiment->histogramMaxCount))
                            : QString());
    update();
}

void DeviationChart::paintChart(QPainter *painter, const QRect &rect)
{
    namespace L = DeviationLayout;
    if (!m_experiment)
        return;
    const QMap<int, int> &histogram = m_experiment->histogram;
    // The map is sorted, so firstKey is the smallest value; when it is 0 nothing is drawn, not
    // even the axes.
    if (histogram.isEmpty() || histogram.firstKey() == 0)
        return;

    const QFontMetrics metrics = painter->fontMetrics();
    const double width = rect.width();
    const double height = rect.height();
    const double lineHeight = metrics.height() + 2;
    const double axisWidth = metrics.horizontalAdvance(QStringLiteral("10.25")) + 2;
    // Below the plot stay 5 pixels for the label ticks and one text line. The header is taken off
    // because the screen painter is moved down by it while rect is the whole widget: height 200
    // with a line of 15 leaves 200 - 15 - 5 - 32 = 148.
    const double plotHeight = height - lineHeight - 5 - m_headerHeight;

    const int maxCount = int(m_experiment->histogramMaxCount);
    const int top = L::topPercent(maxCount, L::total(histogram));
    const int step = L::barStep(width, axisWidth, histogram.size());
    // Bars wider than 5 pixels get a gap of 2, one on each side: a step of 12 draws 10 pixels from
    // x + 1, a step of 4 draws touching bars.
    const int barWidth = step <= 5 ? step : step - 2;
    const int inset = step > 5 ? 1 : 0;
    const int labelWidth = std::max(metrics.horizontalAdvance(QString::number(histogram.lastKey())),
                                    metrics.horizontalAdvance(QString::number(histogram.firstKey())))
        + 4;
    const int period = L::labelPeriod(labelWidth, step);
    // A largest bin under 1 % of the intervals has no whole per cent to
    // scale from: its bars are scaled from the largest count alone.
    const double scale = top > 0 ? plotHeight / top : 0;
    // Read here only for the decimals. tickMarks works out the same step from the same arguments,
    // so labels and positions agree.
    const L::Ticks ticks = L::ticks(lineHeight, plotHeight, top);
    const QList<L::Tick> marks = L::tickMarks(lineHeight, plotHeight, top);

    painter->fillRect(rect, m_backgroundBrush);
    painter->setBrush(QBrush(m_accentPen.color()));
    painter->setPen(m_gridPen);
    painter->drawLine(int(axisWidth), int(plotHeight), int(width), int(plotHeight));
    painter->drawLine(int(axisWidth), 0, int(axisWidth), int(plotHeight));
    painter->setPen(m_textPen);
    // Centred on y 0, so its lower half reaches half a line into the plot; tickMarks leaves out
    // the labels that would meet it.
    painter->drawText(QRectF(0, int(-lineHeight / 2), int(axisWidth - 2), int(lineHeight)),
                      QStringLiteral("%"), rightMiddle());

    for (const L::Tick &mark : marks) {
        const double y = mark.y;
        painter->setPen(m_subGridPen);
        painter->drawLine(int(axisWidth), int(y), int(width), int(y));
        painter->drawLine(int(axisWidth - 2), int(y), int(axisWidth), int(y));
        if (!mark.labelled)
            continue;
        painter->setPen(m_textPen);
        painter->drawText(QRectF(0, int(y - lineHeight / 2), int(axisWidth - 3), int(lineHeight)),
                          QString::number(mark.value, 'f', ticks.decimals), rightMiddle());
    }

    int counter = 0;
    int j = 0;
    double labelsEnd = 0; // where the last label written ends
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it, ++j) {
        // Placed by index, not by value: 60, 61 and 75 stand side by side at equal distances.
        const double x = double(j) * step + axisWidth;
        // Both ways the largest bin fills the plot. With top 0, a count of 1 against a largest of
        // 3 in a plot of 150 gives 50.
        const double h = top > 0 ? L::percent(it.value(), top, maxCount) * scale
                                 : double(it.value()) / std::max(1, maxCount) * plotHeight;
        // An outline would widen the bar and eat into the gap.
        painter->setPen(Qt::NoPen);
        painter->drawRect(QRectF(x + inset, plotHeight - h, barWidth, h));
        const QString label = QString::number(it.key());
        if (period <= 1) {
            painter->setPen(m_textPen);
            painter->drawText(QRectF(int(x), int(plotHeight), step, int(axisWidth)), label,
                              textOptionCenter());
        } else if (counter == 0) {
            painter->setPen(m_gridPen);
            painter->drawLine(int(x), int(plotHeight), int(x), int(plotHeight + 5));
            // A label near the right edge moves left to stay whole; one that
            // would then meet its neighbour is left out.
            const double left = std::min(double(int(x)), width - labelWidth);
            // With a width of 300, an axis of 20, 28 bars at step 10 and labels of 24, every third
            // bar is labelled. The label at 260 ends at 284; the one at 290 moves to 276 and is
            // dropped, though its tick stays.
            if (left >= labelsEnd) {
                painter->setPen(m_textPen);
                painter->drawText(QRectF(int(left), int(plotHeight), labelWidth, int(axisWidth)), label,
                                  QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
                labelsEnd = int(left) + labelWidth;
            }
        }
        // Runs from 0 to period - 1, so the first bar is the first to be labelled.
        counter = counter + 1 < period ? counter + 1 : 0;
    }
}

void DeviationChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(0, m_headerHeight);
    painter.setFont(getFont());
    paintChart(&painter, rect());
}

void DeviationChart::paintReport(QPainter *painter)
{
    const int w = painter->device()->width();
    const int h = painter->device()->height();
    // Replaces whatever transform the painter had. On a page of 900 by 1200 the origin is (320,
    // 600) and the region 560 by 280, which ends 20 short of the right edge.
    painter->setWorldTransform(QTransform::fromTranslate(w / 3 + reportMargin, h / 2));
    const QRect region(0, 0, 2 * (w / 3 - reportMargin), int(h / 4.0 - reportMargin));
    paintChart(painter, region);
    drawReportTitle(painter, region, textOptionTopCenter());
}
