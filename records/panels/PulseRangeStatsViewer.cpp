#include "PulseRangeStatsViewer.h"

#include "Experiment.h"
#include "PulseRangeCalculator.h"
#include "PulseRangeFile.h"
#include "PulseRangeLayout.h"
#include "StyleHelper.h"

#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QColor kMaxFill(QStringLiteral("#CC3300"));
const QColor kMaxLine(QStringLiteral("#A32900"));
const QColor kMinFill(QStringLiteral("#881144"));
const QColor kMinLine(QStringLiteral("#6D0E36"));
// What text needs against what is behind it to be read with ease.
constexpr double kValueContrast = 4.5;

// The bar's outline and fill on exactly the pixels of rect.
void paintBar(QPainter *painter, const QRect &rect, const QColor &line, const QColor &fill)
{
    painter->fillRect(rect, line);
    if (rect.width() > 2 && rect.height() > 2)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), fill);
}

} // namespace

PulseRangeStatsViewer::PulseRangeStatsViewer(QWidget *parent) : BaseDataSequenceWidget(parent)
{
    setMinimumSize(100, 80);
}

QString PulseRangeStatsViewer::getTitle() const
{
    return PulseRangeCalculator::bloodPressureMode ? tr("Blood pressure") : tr("Pulse range");
}

void PulseRangeStatsViewer::setSamples(const QList<PulseRangeSample> &samples)
{
    // Whatever file they come from, if any, is read again for an analysis.
    m_readFile = FileState();
    // The analysis handed over again after an edit of a peak reads the same
    // file: a day's bars are not painted again for nothing.
    const auto same = [](const PulseRangeSample &a, const PulseRangeSample &b) {
        return a.time == b.time && a.min == b.min && a.max == b.max;
    };
    if (std::equal(samples.cbegin(), samples.cend(), m_samples.cbegin(), m_samples.cend(), same))
        return;
    m_samples = samples;
    update();
    updateToolTip();
}

void PulseRangeStatsViewer::onExperimentChanged()
{
    const QString failure = m_failure;
    m_failure.clear();
    if (!m_experiment) {
        setSamples({});
        return;
    }
    // After a rewrite the file is only read: a file that could not be written
    // must not start the calculation again (and again).
    connections << connect(m_experiment, &Experiment::pulseRangeCalculated, this,
                           &PulseRangeStatsViewer::reloadFromFile, Qt::QueuedConnection);
    // The analysis handed over again after an edit of a peak has the file
    // read already: a day has thousands of ranges, and the edit changes none.
    const FileState before = m_readFile;
    const FileState now = fileState();
    const bool read = !(now.exists && now == before);
    if (read) {
        setSamples(m_experiment->pulseRanges());
        m_readFile = fileState();
    }
    if (m_experiment->pulseRangeWriteFailed() && !QFileInfo::exists(m_experiment->pulseRangeFilePath()))
        m_failure = tr("Cannot write %1").arg(QFileInfo(m_experiment->pulseRangeFilePath()).fileName());
    if (read || m_failure != failure)
        updateToolTip();
}

PulseRangeStatsViewer::FileState PulseRangeStatsViewer::fileState() const
{
    if (!m_experiment)
        return {};
    const QFileInfo file(m_experiment->pulseRangeFilePath());
    return {m_experiment, file.absoluteFilePath(), file.exists(), file.size(), file.lastModified()};
}

void PulseRangeStatsViewer::reloadFromFile()
{
    if (!m_experiment)
        return;
    const QString path = m_experiment->pulseRangeFilePath();
    m_failure = QFileInfo::exists(path) || !m_experiment->pulseRangeWriteFailed()
                    ? QString()
                    : tr("Cannot write %1").arg(QFileInfo(path).fileName());
    setSamples(PulseRangeFile::readFile(path));
    m_readFile = fileState();
    updateToolTip();
}

void PulseRangeStatsViewer::updateToolTip()
{
    if (m_tableOf.constData() != m_samples.constData() || m_tableOf.size() != m_samples.size()) {
        m_table = PulseRangeLayout::toolTip(m_samples);
        m_tableOf = m_samples;
    }
    setToolTip(m_failure.isEmpty() ? m_table : m_failure);
}

void PulseRangeStatsViewer::enableRecalcMenu(QWidget *viewer)
{
    viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(viewer, &QWidget::customContextMenuRequested, viewer, [viewer](const QPoint &pos) {
        auto *panel = qobject_cast<PulseRangeStatsViewer *>(viewer);
        if (!panel)
            return;
        QMenu *menu = recalcMenu(panel);
        if (!menu)
            return;
        menu->exec(viewer->mapToGlobal(pos));
        delete menu;
    });
}

QMenu *PulseRangeStatsViewer::recalcMenu(PulseRangeStatsViewer *viewer)
{
    if (!viewer || !viewer->experiment())
        return nullptr;
    auto *menu = new QMenu(viewer);
    const QPointer<Experiment> experiment = viewer->experiment();
    QObject::connect(menu->addAction(tr("Recalc")), &QAction::triggered, viewer, [experiment] {
        if (experiment)
            experiment->calculatePulseRanges();
    });
    return menu;
}

void PulseRangeStatsViewer::paintChart(QPainter *painter, const QRect &rect)
{
    namespace L = PulseRangeLayout;
    const double width = rect.width();
    const double height = rect.height();
    painter->fillRect(rect, Qt::transparent);

    const QFontMetrics metrics = painter->fontMetrics();
    const int advance = metrics.horizontalAdvance(QStringLiteral("XXX"));
    const int axisWidth = advance + 2;
    const int lineHeight = metrics.height();
    const double plotHeight = height - m_headerHeight - lineHeight;

    const qsizetype n = m_samples.size();
    const int top = L::topValue(m_samples);
    const double scale = plotHeight / top;
    const double step = L::barStep(width, axisWidth, n);
    const int barWidth = L::barWidth(step);

    painter->setPen(m_gridPen);
    painter->drawLine(QPointF(axisWidth - 1, 0), QPointF(axisWidth - 1, plotHeight));
    painter->drawLine(QPointF(axisWidth - 1, plotHeight), QPointF(width, plotHeight));
    if (plotHeight <= 0)
        return;

    const int valueStep = L::valueStep(scale, lineHeight);
    int k = 0;
    for (int v = 0; v <= top; v += valueStep, ++k) {
        const double y = plotHeight - k * valueStep * scale;
        if (y < 0)
            continue;
        if (v != 0) {
            painter->setPen(m_textPen);
            painter->drawText(QRectF(0, y - lineHeight / 2, axisWidth - 3, lineHeight), QString::number(v),
                              QTextOption(Qt::AlignRight | Qt::AlignVCenter));
        }
        painter->setPen(m_gridPen);
        painter->drawLine(QPointF(advance, y), QPointF(width, y));
    }

    painter->setPen(m_subGridPen);
    // Periods narrower than a pixel put several lines on one.
    int lastLine = INT_MIN;
    for (qsizetype i = 1; i <= n; ++i) {
        const int x = int(axisWidth + 1 + double(i) * step);
        if (x == lastLine)
            continue;
        lastLine = x;
        painter->drawLine(QPointF(x, 0), QPointF(x, plotHeight + 2));
    }

    // Values on the bars in the background's colour where it reads on them
    // (light themes), else in a readable shade; a maximum above its bar in
    // the bar's outline colour, lightened where the background is dark.
    const QColor background = m_backgroundBrush.color();
    const QColor onMinBar = StyleHelper::ReadableOn(background, kMinFill, kValueContrast);
    const QColor onMaxBar = StyleHelper::ReadableOn(background, kMaxFill, kValueContrast);
    const QColor aboveBar = StyleHelper::ReadableOn(kMaxLine, background, kValueContrast);
    const QList<L::Bar> bars = L::bars(m_samples, axisWidth + 1, step);
    // Whole pixels from the axis up, so that a bar covers its own columns
    // and no more: an outlined rectangle a pixel wide would be painted two
    // wide, over the next period's column.
    const int base = int(plotHeight);
    const auto barRect = [&](int x, int value) {
        return QRect(QPoint(x, std::min(base, int(std::lround(plotHeight - value * scale)))),
                     QPoint(x + barWidth - 1, base));
    };
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const L::Bar &bar = bars.at(i);
        const double x = bar.x;
        const QRect maxRect = barRect(bar.x, bar.max);
        const QRect minRect = barRect(bar.x, bar.min);
        paintBar(painter, maxRect, kMaxLine, kMaxFill);
        paintBar(painter, minRect, kMinLine, kMinFill);
        if (barWidth < axisWidth)
            continue;
        const QRectF maxBar(maxRect);
        const QRectF minBar(minRect);
        painter->setPen(onMinBar);
        painter->drawText(minBar, QString::number(bar.min), textOptionTopCenter());
        if (minBar.top() - maxBar.top() < lineHeight) {
            painter->setPen(aboveBar);
            painter->drawText(QRectF(x, -m_headerHeight, barWidth, maxBar.top() + m_headerHeight),
                              QString::number(bar.max), QTextOption(Qt::AlignHCenter | Qt::AlignBottom));
        } else {
            painter->setPen(onMaxBar);
            painter->drawText(maxBar, QString::number(bar.max), textOptionTopCenter());
        }
        painter->setPen(m_textPen);
        painter->drawText(QRectF(x, plotHeight, barWidth, lineHeight), QString::number(i + 1),
                          textOptionTopCenter());
    }

    if (!m_failure.isEmpty()) {
        painter->setPen(QColor(QStringLiteral("#999999")));
        painter->drawText(QRectF(axisWidth, 0, width - axisWidth, plotHeight), m_failure, textOptionCenter());
    }
}

void PulseRangeStatsViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(0, m_headerHeight);
    painter.setFont(getFont());
    paintChart(&painter, rect());
}

void PulseRangeStatsViewer::paintReport(QPainter *painter)
{
    const int w = painter->device()->width();
    const int h = painter->device()->height();
    const int m = reportMargin;
    painter->setWorldTransform(QTransform::fromTranslate(m + (w / 3) * 2, m * 1.5 + h * 0.25));
    const QRect region(0, 0, w / 3 - 2 * m, int(h * 0.23 - m));
    paintChart(painter, region);
    drawReportTitle(painter, region, textOptionTopCenter());
}
