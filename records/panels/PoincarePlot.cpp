/*
 * Keeps a value range for each of the two RR units and paints pairs of successive intervals as
 * crosses in a square grid. User input, code and auto scale all end in setRange(), which reads its
 * numbers in the unit on display, derives the other unit's range, emits both and writes them to
 * the header boxes with their signals blocked. Under auto scale the range comes from the data
 * during painting, so paintPlot() itself calls setRange(), without asking for a repaint. Screen
 * and report share paintPlot() and differ only in how they place the painter.
 */
#include "PoincarePlot.h"

#include "Experiment.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// A count of intervals: paintPlot() takes at most this many from the spectrum offset on, which
// gives at most 299 crosses.
constexpr int kWindowLength = 300;

QDoubleSpinBox *rangeBox(double maximum, double value, const QString &suffix, bool alignRight)
{
    auto *box = new QDoubleSpinBox;
    box->setStyleSheet(QStringLiteral(
        "QDoubleSpinBox { font-size: 12px; margin: 0; padding: 0; border: 0; background: transparent; }"));
    box->setDecimals(0);
    // The range has to be set before the value, or the spin box's default maximum of about 100
    // would cut a starting value such as 600.
    box->setRange(0, maximum);
    box->setSingleStep(PoincareRange::kStep);
    box->setValue(value);
    box->setSuffix(suffix);
    if (alignRight)
        box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

PoincarePlot::PoincarePlot(QWidget *parent) : BaseDataSequenceWidget(parent)
{
    setMinimumWidth(160);
    setFontSize(10);
    const QString ms = QLatin1Char(' ') + QCoreApplication::translate("DimensionRR", "MS");
    const QString bpm = QLatin1Char(' ') + QCoreApplication::translate("DimensionRR", "BPM");
    m_minimumMsBox = rangeBox(PoincareRange::kMaxMs, m_minimumMs, QString(), true);
    m_maximumMsBox = rangeBox(PoincareRange::kMaxMs, m_maximumMs, ms, false);
    m_minimumBpmBox = rangeBox(PoincareRange::kMaxBpm, m_minimumBpm, QString(), true);
    m_maximumBpmBox = rangeBox(PoincareRange::kMaxBpm, m_maximumBpm, bpm, false);
    m_rangeSeparator = new QLabel(QStringLiteral("-"));

    m_autoScaleButton = new QPushButton;
    StyleHelper::SetButtonIcon(m_autoScaleButton, QStringLiteral(":/Images/autoscale.svg"),
                               QStringLiteral("#FFF"));
    m_autoScaleButton->setToolTip(tr("Auto scale min and max"));
    m_autoScaleButton->setIconSize(QSize(16, 16));
    m_autoScaleButton->setCheckable(true);
    m_autoScaleButton->setChecked(m_autoScale);
    m_autoScaleButton->setFixedSize(20, 20);
    m_autoScaleButton->setStyleSheet(QStringLiteral("padding: 0"));

    addHeaderWidget(m_minimumMsBox);
    addHeaderWidget(m_minimumBpmBox);
    addHeaderWidget(m_rangeSeparator);
    addHeaderWidget(m_maximumMsBox);
    addHeaderWidget(m_maximumBpmBox);
    addHeaderWidget(m_autoScaleButton);

    // Connected only after the starting values are in, so building the boxes does not run
    // onBoxChanged().
    for (QDoubleSpinBox *box : {m_maximumMsBox, m_maximumBpmBox, m_minimumMsBox, m_minimumBpmBox})
        connect(box, &QDoubleSpinBox::valueChanged, this, &PoincarePlot::onBoxChanged);
    connect(m_autoScaleButton, &QPushButton::toggled, this, &PoincarePlot::setAutoScale);
    updateRangeControls();
}

QString PoincarePlot::getTitle() const
{
    return tr("Poincare");
}

bool PoincarePlot::inMs() const
{
    return m_dimension == KavrolinthCommon::MS;
}

void PoincarePlot::setAutoScale(bool on)
{
    m_autoScale = on;
    {
        // The button's toggled() leads back here; without the blocker a call from code would run
        // this twice and emit autoScaleOnChanged() twice.
        const QSignalBlocker blocker(m_autoScaleButton);
        m_autoScaleButton->setChecked(on);
    }
    emit autoScaleOnChanged(on);
    update();
    updateRangeControls();
}

void PoincarePlot::setRangeBpm(double minimumBpm, double maximumBpm)
{
    // setRange() takes its numbers in the unit on display, so the BPM bounds are converted first.
    // With ms on display a bound of 0 BPM turns into 2000 ms and ends up as the maximum.
    const auto unit = KavrolinthCommon::DimensionRR(m_dimension);
    const PoincareRange::Range range =
        PoincareRange::converted({minimumBpm, maximumBpm}, KavrolinthCommon::BPM, unit);
    setRange(int(range.minimum), int(range.maximum), true);
}

void PoincarePlot::setRange(int minimum, int maximum, bool repaint)
{
    using PoincareRange::Range;
    if (maximum < 0)
        return;
    Range bpm{m_minimumBpm, m_maximumBpm};
    Range ms{m_minimumMs, m_maximumMs};
    if (inMs()) {
        // The unit on display leads. The other range is derived from the numbers as given, before
        // either is rounded outward, so one rounding does not feed into the other.
        ms = {double(minimum), double(maximum)};
        bpm = PoincareRange::converted(ms, KavrolinthCommon::MS, KavrolinthCommon::BPM);
    } else {
        bpm = {double(minimum), double(maximum)};
        ms = PoincareRange::converted(bpm, KavrolinthCommon::BPM, KavrolinthCommon::MS);
    }
    bpm = PoincareRange::rounded(bpm);
    ms = PoincareRange::rounded(ms);
    m_minimumBpm = bpm.minimum;
    m_maximumBpm = bpm.maximum;
    m_minimumMs = ms.minimum;
    m_maximumMs = ms.maximum;
    // Emitted on every accepted call, changed or not. Under auto scale that includes each paint,
    // so receivers then run in the middle of painting.
    emit rangeMsChanged(m_minimumMs, m_maximumMs);
    emit rangeBpmChanged(m_minimumBpm, m_maximumBpm);

    const std::pair<QDoubleSpinBox *, double> boxes[] = {{m_minimumBpmBox, m_minimumBpm},
                                                         {m_maximumBpmBox, m_maximumBpm},
                                                         {m_minimumMsBox, m_minimumMs},
                                                         {m_maximumMsBox, m_maximumMs}};
    for (const auto &[box, value] : boxes) {
        // Without the blocker setValue() would call onBoxChanged(), which would start setRange()
        // again from boxes that are only partly updated.
        const QSignalBlocker blocker(box);
        box->setValue(int(value));
    }
    if (repaint)
        update();
}

void PoincarePlot::onDimensionChanged()
{
    // Sets the stored range of the new unit again, which derives the other one from it, refreshes
    // the boxes and repaints.
    if (inMs())
        setRange(int(m_minimumMs), int(m_maximumMs), true);
    else
        setRange(int(m_minimumBpm), int(m_maximumBpm), true);
    updateRangeControls();
}

void PoincarePlot::onExperimentChanged()
{
    updateRangeControls();
    update();
}

void PoincarePlot::onBoxChanged()
{
    if (inMs())
        setRange(int(m_minimumMsBox->value()), int(m_maximumMsBox->value()), true);
    else
        setRange(int(m_minimumBpmBox->value()), int(m_maximumBpmBox->value()), true);
}

void PoincarePlot::updateRangeControls()
{
    // The auto scale button is not touched, as it is the way back to the range boxes.
    m_rangeSeparator->setVisible(!m_autoScale);
    m_minimumMsBox->setVisible(!m_autoScale && inMs());
    m_maximumMsBox->setVisible(!m_autoScale && inMs());
    m_minimumBpmBox->setVisible(!m_autoScale && !inMs());
    m_maximumBpmBox->setVisible(!m_autoScale && !inMs());
}

void PoincarePlot::paintPlot(QPainter *painter, const QRect &rect)
{
    if (!m_experiment)
        return;
    painter->fillRect(rect, m_backgroundBrush);
    const QList<int> &valid = m_experiment->rrValidInUnit;
    const int offset = m_experiment->spectrumOffset();
    // The offset must point into the list; otherwise only the background is painted.
    if (valid.isEmpty() || offset < 0 || offset >= valid.size())
        return;
    const QList<int> points = valid.mid(offset, kWindowLength);

    const QFontMetrics metrics = painter->fontMetrics();
    const int a = metrics.horizontalAdvance(QStringLiteral("1000"));
    const int labelWidth = a + 2;
    const int lineHeight = metrics.height() + 4;
    // Half a label is kept free on the right, because the label under the last grid line is
    // centred on it and reaches past the plot.
    const int halfLabel = labelWidth / 2;
    const int w = rect.width() - halfLabel;
    const int h = rect.height() - m_headerHeight;
    const int side = std::min(w, h);
    // With a label width of 30, a line height of 20, a rect of 240 by 260 and a header of 20, w is
    // 225 and h is 240, so the plot is min(195, 220) = 195 pixels square.
    const int plotSize = std::min(w - labelWidth, h - lineHeight);
    if (plotSize <= 0)
        return; // too small to hold a plot beside its labels

    const double step = PoincareRange::kStep;
    PoincareRange::Range range = inMs() ? rangeMs() : rangeBpm();
    if (m_autoScale)
        range = PoincareRange::ofPoints(points);
    // Outward to whole steps: points from 612 to 987 give an axis from 610 to 990.
    const double lo = int(std::floor(range.minimum / step)) * step;
    double hi = int(std::ceil(range.maximum / step)) * step;
    // Stores the automatic range, so the boxes show it once auto scale is turned off. Passing
    // false matters: update() from inside a paint would schedule the next one without end.
    if (m_autoScale)
        setRange(int(lo), int(hi), false);
    // Equal points, say all 800, would make the span 0 and the scale a division by zero. One step
    // is added, the same 800 to 810 that setRange() stores.
    if (lo >= hi)
        hi = lo + step;

    const double scale = plotSize / (hi - lo);
    // Moves the square to the bottom of the area when there is height to spare.
    painter->translate(0, h - side);
    // For 610 to 990 on 195 pixels the scale is about 0.51; labels 30 wide then need a step of 80,
    // with lines at 610, 690, 770, 850 and 930.
    const double g = PoincareRange::gridStep(labelWidth, scale, step);

    for (double c = lo; c <= hi; c += g) {
        // Widget y grows downward, so the value is subtracted from the plot's bottom edge.
        const int y = int(plotSize - (c - lo) * scale);
        const int x = int((c - lo) * scale + labelWidth);
        const QString label = QString::number(c, 'g', 6);
        painter->setPen(m_textPen);
        // The lowest value is written only under the horizontal axis, so it does not appear twice
        // at the corner.
        if (c != lo)
            painter->drawText(QRectF(0, y - lineHeight / 2, a, lineHeight), label, textOptionRight());
        painter->drawText(QRectF(x - halfLabel, plotSize + 2, labelWidth, lineHeight), label,
                          textOptionTopCenter());
        painter->setPen(m_gridPen);
        painter->drawLine(labelWidth - 1, y, labelWidth, y);
        painter->drawLine(x, plotSize, x, plotSize + 2);
        painter->setPen(m_subGridPen);
        painter->drawLine(labelWidth, y, int(scale * (hi - lo) + labelWidth), y);
        painter->drawLine(x, 0, x, plotSize);
    }
    painter->setPen(m_gridPen);
    painter->drawLine(labelWidth, 0, labelWidth, plotSize);
    painter->drawLine(labelWidth, plotSize, plotSize + labelWidth, plotSize);

    painter->setPen(m_accentPen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        // Values outside a range set by hand are held at the border instead of being drawn over
        // the labels. On the 610 to 990 axis above, a later interval of 1000 would fall at x 230
        // and is drawn at 225.
        const double x = std::clamp((points.at(i + 1) - lo) * scale + labelWidth, double(labelWidth),
                                    double(plotSize + labelWidth));
        const double y = std::clamp(plotSize - (points.at(i) - lo) * scale, 0.0, double(plotSize));
        painter->drawLine(QPointF(x - 1, y), QPointF(x + 1, y));
        painter->drawLine(QPointF(x, y - 1), QPointF(x, y + 1));
    }
    // Switched off again because the report goes on using this painter for the title.
    painter->setRenderHint(QPainter::Antialiasing, false);
}

void PoincarePlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // paintPlot() subtracts the header height from the rect itself, so the full rect() is passed
    // and only the origin is moved below the header.
    painter.translate(0, m_headerHeight);
    painter.setFont(getFont());
    paintPlot(&painter, rect());
}

void PoincarePlot::paintReport(QPainter *painter)
{
    const int w = painter->device()->width();
    const int h = painter->device()->height();
    // Replaces whatever transform the painter had, so the place on the page does not depend on
    // what was drawn before: second of three columns, second of four rows.
    painter->setWorldTransform(QTransform::fromTranslate(w / 3 + reportMargin, reportMargin + h / 4.0));
    const QRect region(0, 0, w / 3 - 2 * reportMargin, int(h / 4.0 - reportMargin));
    paintPlot(painter, region);
    drawReportTitle(painter, region, textOptionTopCenter());
}
