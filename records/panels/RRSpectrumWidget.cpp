#include "RRSpectrumWidget.h"

#include "Experiment.h"
#include "SpectrumAxes.h"

#include <QCheckBox>
#include <QPainter>

#include <algorithm>

RRSpectrumWidget::RRSpectrumWidget(QWidget *parent) : BaseDataSequenceWidget(parent)
{
    setMinimumSize(200, 100);
    m_smoothing = new QCheckBox(tr("Use Smoothing"));
    m_smoothing->setChecked(true);
    addHeaderWidget(m_smoothing);
    connect(m_smoothing, &QCheckBox::toggled, this, [this](bool on) {
        if (m_experiment)
            m_experiment->setSmoothing(on);
        update();
    });
}

QString RRSpectrumWidget::getTitle() const
{
    return tr("Spectrum");
}

const QList<QColor> &RRSpectrumWidget::bandColours()
{
    static const QList<QColor> colours{QColor(QStringLiteral("#999999")), QColor(QStringLiteral("#B3442B")),
                                       QColor(QStringLiteral("#EE6655")), QColor(QStringLiteral("#CCCCCC"))};
    return colours;
}

void RRSpectrumWidget::onExperimentChanged()
{
    update();
}

void RRSpectrumWidget::paintSpectrum(QPainter *painter, const QRect &rect)
{
    namespace A = SpectrumAxes;
    painter->fillRect(rect, m_backgroundBrush);
    if (!m_experiment)
        return;
    // What the spectrum is computed from is the analysis window, not the
    // whole record.
    if (A::windowIntervals(m_experiment->rrValid.size(), m_experiment->spectrumOffset()) < A::kMinimumIntervals) {
        painter->setPen(QColor(QStringLiteral("#999999")));
        painter->drawText(QRectF(rect), tr("Недостаточно данных"), textOptionCenter());
        return;
    }
    const QList<float> &frequencies = m_experiment->rrSpectrumFrequencies;
    const QList<float> &amplitudes = m_experiment->rrSpectrum;
    if (frequencies.size() < 2 || amplitudes.isEmpty())
        return; // no bin width to lay the bars out by
    const float binWidth = frequencies.at(1);
    const qsizetype n = amplitudes.size();
    const QList<SpectrumBand> &bands = m_experiment->bands;

    int start = 0;
    if (!bands.isEmpty() && binWidth > 0) {
        const int first = int(bands.first().range.x() / binWidth);
        start = first < n ? std::max(0, first) : 0;
    }
    float e = 0;
    for (qsizetype i = start; i < n; ++i)
        e = std::max(e, amplitudes.at(i));
    const float f = float(n) * binWidth;
    const float g = f > 0 ? A::niceCeil(f) : 0;
    const float h = e > 0 ? A::niceCeil(e) : 0;

    const QFontMetrics metrics = painter->fontMetrics();
    const int lw = metrics.horizontalAdvance(QStringLiteral("#####"));
    const int lineHeight = metrics.height() + 1;
    painter->translate(lw, 0);
    const double pw = rect.width() - lw - 18;
    const double ph = rect.height() - m_headerHeight - lineHeight - 4;
    if (pw <= 0 || ph <= 0)
        return;
    const double barWidth = pw / double(n);

    const int frequencyTicks = A::tickCount(int(pw / (lw + 10)));
    for (int i = 1; f > 0 && i <= frequencyTicks; ++i) {
        const double frequency = double(i) * g / frequencyTicks;
        const double x = frequency / f * pw;
        // The rounded-up axis end can lie past the bars: a tick whose label
        // would run over the panel's right edge is left out, not cut.
        if (x + lw / 2.0 > rect.width() - lw)
            break;
        painter->setPen(m_gridPen);
        painter->drawLine(int(x), int(ph), int(x), int(ph + 2));
        painter->setPen(m_textPen);
        painter->drawText(QRectF(int(x - lw / 2), ph, lw, lineHeight), QString::number(frequency, 'f', 2),
                          textOptionCenter());
        painter->setPen(m_subGridPen);
        painter->drawLine(int(x), 0, int(x), int(ph));
    }

    // An all-zero spectrum has no amplitude scale: the axes stay empty.
    const int amplitudeTicks = A::tickCount(int(ph / (lineHeight + 10)));
    for (int i = 1; e > 0 && i < amplitudeTicks; ++i) {
        const double amplitude = double(i) * h / amplitudeTicks;
        const double y = ph - amplitude / e * ph;
        if (y < m_headerHeight)
            continue;
        painter->setPen(m_gridPen);
        painter->drawLine(0, int(y), -2, int(y));
        const QRectF box(-4 - lw, int(y - lineHeight / 2), lw, lineHeight);
        if (box.top() > 0) {
            painter->setPen(m_textPen);
            const QString label = amplitude > 1000 ? QString::number(amplitude / 1000, 'f', 1) + QLatin1Char('K')
                                                   : QString::number(amplitude, 'g', 6);
            painter->drawText(box, label, QTextOption(Qt::AlignRight | Qt::AlignVCenter));
        }
        painter->setPen(m_gridPen);
        painter->drawLine(0, int(y), int(pw + 10), int(y));
    }

    painter->setPen(m_gridPen);
    painter->drawLine(0, int(ph), int(pw + 20), int(ph));
    painter->drawLine(0, 0, 0, int(ph));

    if (e <= 0)
        return;
    painter->setPen(Qt::NoPen);
    const QList<int> colours = A::binBands(n, binWidth, bands);
    for (qsizetype i = 0; i < n; ++i) {
        const int colour = colours.at(i);
        if (colour < 0 || colour >= bandColours().size())
            continue;
        const double height = amplitudes.at(i) / e * ph;
        painter->fillRect(QRectF(double(i) * barWidth, ph - height, barWidth, height), bandColours().at(colour));
    }
}

void RRSpectrumWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(0, m_headerHeight);
    painter.setFont(getFont());
    paintSpectrum(&painter, rect());
}

void RRSpectrumWidget::paintReport(QPainter *painter)
{
    const int w = painter->device()->width();
    const int h = painter->device()->height();
    const int m = reportMargin;
    painter->setWorldTransform(QTransform::fromTranslate(w / 3 + m, 0.75 * h));
    QRect region(0, 0, 2 * (w / 3 - m), int(h / 4.0 - m));
    paintSpectrum(painter, region);
    region.moveLeft(-m);
    drawReportTitle(painter, region, textOptionTopCenter());
}
