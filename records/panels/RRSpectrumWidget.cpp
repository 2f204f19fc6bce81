#include "RRSpectrumWidget.h"

#include "Experiment.h"
#include "SpectrumAxes.h"
#include "StyleHelper.h"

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
        paintNotice(painter, rect, tr("Недостаточно данных"));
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
    const float h = e > 0 ? A::niceCeil(e) : 0;

    const QFontMetrics metrics = painter->fontMetrics();
    const QString frequencyUnit = tr("Hz");
    const QString amplitudeUnit = tr("ms²/Hz");
    const int lineHeight = metrics.height() + 1;
    const int frequencyUnitWidth = metrics.horizontalAdvance(frequencyUnit) + 4;
    // The plot starts a text line down: its unit stands above it, and the
    // tallest bar ends at the top value's grid line.
    const double top = lineHeight;
    const double ph = rect.height() - m_headerHeight - lineHeight - 4;
    // The amplitude axis ends at the rounded-up largest amplitude; an
    // all-zero spectrum has no amplitude scale and its axes stay empty.
    const double plotHeight = ph - top;
    const int amplitudeTicks = A::tickCount(int(plotHeight / (lineHeight + 10)));
    QStringList amplitudeLabels;
    for (int i = 1; h > 0 && i <= amplitudeTicks; ++i)
        amplitudeLabels << A::amplitudeLabel(double(i) * h / amplitudeTicks);
    // The labels' column as wide as the widest of them ("100.0K" is wider
    // than five digits), right-aligned 4 pixels left of the axis.
    int lw = metrics.horizontalAdvance(QStringLiteral("#####"));
    for (const QString &label : std::as_const(amplitudeLabels))
        lw = std::max(lw, metrics.horizontalAdvance(label) + 5);
    painter->translate(lw, 0);
    const double pw = rect.width() - lw - 18 - frequencyUnitWidth;
    if (pw <= 0 || ph <= top)
        return;
    const double barWidth = pw / double(n);

    // Round frequencies inside the spectrum's span, as many as their labels
    // leave room for; the unit closes the axis.
    // A frequency label is four characters ("0.25"): its own width, not the
    // amplitude column's, sets how many fit (a narrow panel kept one).
    const int frequencyLabelWidth = metrics.horizontalAdvance(QStringLiteral("0.00")) + 10;
    const double frequencyStep = A::tickStep(f, int(pw / frequencyLabelWidth));
    for (int i = 1; frequencyStep > 0 && i * frequencyStep <= f * (1 + 1e-6); ++i) {
        const double frequency = i * frequencyStep;
        const double x = frequency / f * pw;
        painter->setPen(m_gridPen);
        painter->drawLine(int(x), int(ph), int(x), int(ph + 2));
        painter->setPen(m_textPen);
        painter->drawText(QRectF(int(x - lw / 2), ph, lw, lineHeight), QString::number(frequency, 'f', 2),
                          textOptionCenter());
        painter->setPen(m_subGridPen);
        painter->drawLine(int(x), int(top), int(x), int(ph));
    }
    painter->setPen(m_textPen);
    painter->drawText(QRectF(pw + 18, ph, frequencyUnitWidth - 2, lineHeight), frequencyUnit,
                      QTextOption(Qt::AlignRight | Qt::AlignVCenter));
    painter->drawText(QRectF(4, 0, pw, lineHeight), amplitudeUnit, QTextOption(Qt::AlignLeft | Qt::AlignVCenter));

    for (int i = 1; i <= amplitudeLabels.size(); ++i) {
        const double amplitude = double(i) * h / amplitudeTicks;
        const double y = ph - amplitude / h * plotHeight;
        painter->setPen(m_gridPen);
        painter->drawLine(0, int(y), -2, int(y));
        painter->setPen(m_textPen);
        painter->drawText(QRectF(-4 - lw, int(y - lineHeight / 2), lw, lineHeight), amplitudeLabels.at(i - 1),
                          QTextOption(Qt::AlignRight | Qt::AlignVCenter));
        painter->setPen(m_gridPen);
        painter->drawLine(0, int(y), int(pw + 10), int(y));
    }

    painter->setPen(m_gridPen);
    painter->drawLine(0, int(ph), int(pw + 10), int(ph));
    painter->drawLine(0, int(top), 0, int(ph));

    if (h <= 0)
        return;
    painter->setPen(Qt::NoPen);
    const QList<int> colours = A::binBands(n, binWidth, bands);
    for (qsizetype i = 0; i < n; ++i) {
        const int colour = colours.at(i);
        if (colour < 0 || colour >= bandColours().size())
            continue;
        // A bin below the first band may stand higher than the scale; it
        // is cut at the plot's top, not drawn over the header.
        const double height = std::min(double(amplitudes.at(i)) / h, 1.0) * plotHeight;
        painter->fillRect(QRectF(double(i) * barWidth, ph - height, barWidth, height), bandColours().at(colour));
    }
}

void RRSpectrumWidget::paintNotice(QPainter *painter, const QRect &rect, const QString &text)
{
    // Read as a message, not as a faint grid label: the size of the text
    // around it and a readable shade of grey on the panel's background.
    painter->save();
    // On screen the labels around are the check box's and the title's; a
    // report keeps its own font.
    if (painter->device() == this
        && QFontMetrics(m_smoothing->font()).height() > QFontMetrics(painter->font()).height())
        painter->setFont(m_smoothing->font());
    painter->setPen(StyleHelper::ReadableOn(QColor(QStringLiteral("#999999")), m_backgroundBrush.color(), 4.5));
    painter->drawText(QRectF(rect), text, textOptionCenter());
    painter->restore();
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
