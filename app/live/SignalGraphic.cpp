/*
 * Turns blocks of samples into a sweeping trace on an off-screen picture. addData only queues
 * samples and asks for a repaint; paintEvent then has drawStrips erase, draw and empty the queue
 * before the sweep and the overlay go to the screen. The scales from recomputeSampleScale and
 * setVerticalScale decide whether samples are accepted at all. renderBackground builds the grid
 * and text layers and the baselines that drawStrips and renderOverlay rely on, so a change of
 * size, scale or channels has to pass through it. The cursor, the buffers and the last heights are
 * shared by these steps and carry the trace from one paint to the next.
 */
#include "SignalGraphic.h"

#include "StatisticsHelper.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "UpdateTimer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextOption>
#include <QTime>
#include <QVarLengthArray>
#include <QWheelEvent>

#include <cmath>

namespace {

// Falls back to 96 dpi, about 3.78 pixels per mm, when there is no screen or it reports no
// physical size, so the result is above zero and can be divided by.
double screenPixelsPerMm()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->physicalDotsPerInch() : 0.0;
    return dpi > 0.0 ? dpi / 25.4 : 96.0 / 25.4;
}

double screenPixelRatio()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Above the 4.5:1 text needs: the glyphs' antialiased edges never reach
// their pen's full ink.
constexpr double kLabelContrast = 5.0;

// A cosmetic pen keeps its width in device pixels whatever the painter's scale, so grid lines stay
// thin on high-density screens.
QPen cosmeticPen(const QColor &color)
{
    QPen pen(color);
    pen.setCosmetic(true);
    return pen;
}

// The texts are looked up in the "Generic" translation context, so the units are translated under
// that context and not under this class.
QString generic(const char *text)
{
    return QCoreApplication::translate("Generic", text);
}

// The part of a layer under a logical rectangle, in the layer's own pixels.
QRectF sourceRect(const QRectF &logical, double ratio)
{
    // drawPixmap takes its source rectangle in the pixmap's real pixels but its target in logical
    // ones. At ratio 2 a strip at x 10, 5 wide, is read from x 20, 10 wide.
    return QRectF(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                  logical.height() * ratio);
}

} // namespace

SignalGraphic::SignalGraphic(QWidget *parent)
    : QWidget(parent)
    , m_pixelsPerMm(screenPixelsPerMm())
    , m_secondPen(cosmeticPen(QColor(0xB9, 0xB9, 0xB9)))
    , m_channelTextPen(cosmeticPen(QColor(0x33, 0x33, 0x33)))
    , m_gridPen(cosmeticPen(QColor(0xE0, 0xE0, 0xE0)))
    , m_gridSubPen(cosmeticPen(QColor(0xE0, 0xE0, 0xE0)))
    , m_annotationPen(QColor(0xCC, 0x33, 0x00), 2)
    , m_cursorPen(cosmeticPen(QColor(0x11, 0x55, 0x99)))
    , m_rulerPen(QColor(0x11, 0x55, 0x99), 2)
{
    m_gridSubPen.setDashPattern({2, 2});
    // Both timers must exist before renderBackground runs, because it ends by starting them.
    m_overlayTimer = new UpdateTimer(25, 8, this);
    m_repaintTimer = new UpdateTimer(25, 4, this);
    connect(m_overlayTimer, &UpdateTimer::update, this, &SignalGraphic::renderOverlay);
    connect(m_repaintTimer, &UpdateTimer::update, this, qOverload<>(&QWidget::update));
    renderBackground();
}

SignalGraphic::~SignalGraphic() = default;

// Starts over for a new set of channels: gains return to 1, value channels are forgotten and
// pending samples dropped. setChannelScale and addValueChannel therefore have to be called after
// this. Styles, buffers and names share one index, which drawStrips relies on.
void SignalGraphic::setChannelNames(const QStringList &names)
{
    QList<SignalChannelStyle> styles;
    int otherIndex = 0;
    for (const QString &name : names)
        styles.append(SignalChannelStyle(name, SignalChannelStyle::defaultColor(name, otherIndex)));
    m_valueChannels.clear();
    m_buffers.clear();
    m_styles = styles;
    m_allNames = names;
    m_visibleNames = names;
    for (int i = 0; i < names.size(); ++i)
        m_buffers.append(QList<float>());
    recreatePixmaps();
}

// Names are matched against the full channel list when drawing. One that is not in that list still
// gets a baseline and a label, but no trace.
void SignalGraphic::setVisibleChannels(const QStringList &names)
{
    m_visibleNames = names;
    renderBackground();
    recreatePixmaps();
    m_repaintTimer->start();
}

// The gain is read when a strip is drawn, so it changes the samples still to come and leaves the
// trace already on the picture as it is.
void SignalGraphic::setChannelScale(int index, double scale)
{
    if (index >= 0 && index < m_styles.size())
        m_styles[index].scale = scale;
}

// The name is not checked here; renderOverlay skips one that is not both known and visible.
void SignalGraphic::addValueChannel(const QString &name)
{
    if (!m_valueChannels.contains(name))
        m_valueChannels.append(name);
}

bool SignalGraphic::canDrawTraces() const
{
    return m_pixelsPerSample > 0.0 && std::isfinite(m_pixelsPerSample) && m_pixelsPerMicrovolt > 0.0
        && std::isfinite(m_pixelsPerMicrovolt);
}

// Queues samples without drawing. Blocks arriving while the scales give no picture are dropped
// rather than kept for later.
void SignalGraphic::addData(const QList<QList<float>> &block)
{
    if (!canDrawTraces())
        return;
    // While no paint takes place the buffers would grow without end, so each keeps at most its
    // newest two screens of samples. The product is taken in qsizetype so that it cannot overflow
    // an int.
    const qsizetype keep = 2 * qsizetype(m_visibleSamples);
    // Lists beyond the known channels are ignored, and channels the block does not cover receive
    // nothing.
    const qsizetype count = std::min(block.size(), m_buffers.size());
    for (qsizetype i = 0; i < count; ++i) {
        QList<float> &buffer = m_buffers[i];
        buffer.append(block.at(i));
        if (buffer.size() > keep)
            buffer.remove(0, buffer.size() - keep);
    }
    // The first channel stands for all of them: its length decides here, in paintEvent and in the
    // strip width, so blocks are expected to bring equally many samples per channel.
    if (!m_buffers.isEmpty() && m_buffers.first().size() > m_minPending)
        m_repaintTimer->start();
}

// Derives the horizontal scale from speed, rate and screen. At 25 mm/s, 4 pixels per mm and 250 Hz
// a sample takes 25 * 0.1 * 40 / 250 = 0.4 pixels; a paint then waits for more than 5 samples,
// about 2 pixels of trace, and a widget 800 wide holds 2000 samples.
void SignalGraphic::recomputeSampleScale()
{
    if (m_samplingRate > 0.0 && m_speed > 0.0 && std::isfinite(m_samplingRate) && std::isfinite(m_speed)) {
        m_pixelsPerSample = m_speed * 0.1 * (m_pixelsPerMm * 10.0) / m_samplingRate;
        m_minPending = std::max(2, int(std::ceil(2.0 / m_pixelsPerSample)));
        m_visibleSamples = int(width() / m_pixelsPerSample);
    } else {
        // No device yet (rate 0) or a stopped sweep: nothing to draw, and no
        // division that would give an infinite sample count.
        m_pixelsPerSample = 0.0;
        m_minPending = 2;
        m_visibleSamples = 0;
    }
}

// A new scale does not fit the trace already drawn, so the layers are made anew and the sweep
// restarts at the left edge. setSpeed, setVerticalScale and setPixelsPerMm do the same.
void SignalGraphic::setSamplingRate(double hz)
{
    m_samplingRate = hz;
    recomputeSampleScale();
    recreatePixmaps();
}

void SignalGraphic::setSpeed(double mmPerSecond)
{
    m_speed = mmPerSecond;
    recomputeSampleScale();
    recreatePixmaps();
}

void SignalGraphic::setVerticalScale(double microvoltsPerMm)
{
    m_microvoltsPerMm = microvoltsPerMm;
    // The factors of ten cancel: at 4 pixels per mm and 100 µV/mm, one µV is 0.04 pixels and 1 mV
    // is 40. Zero marks the scale as unusable for canDrawTraces.
    m_pixelsPerMicrovolt = microvoltsPerMm > 0.0 ? (m_pixelsPerMm * 10.0) / (microvoltsPerMm * 10.0) : 0.0;
    recreatePixmaps();
}

void SignalGraphic::setPixelsPerMm(double pixelsPerMm)
{
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(pixelsPerMm > 0.0))
        return;
    m_pixelsPerMm = pixelsPerMm;
    recomputeSampleScale();
    if (m_microvoltsPerMm > 0.0)
        m_pixelsPerMicrovolt = m_pixelsPerMm / m_microvoltsPerMm;
    recreatePixmaps();
}

// Time for one sweep across the widget: 800 pixels at 4 pixels per mm are 200 mm, which at 25 mm/s
// last 8 s. It does not depend on the sampling rate.
double SignalGraphic::visibleSeconds() const
{
    if (!(m_speed > 0.0))
        return 0.0;
    return width() * 10.0 / (m_pixelsPerMm * 10.0) / m_speed;
}

QList<int> SignalGraphic::pendingSamples() const
{
    QList<int> sizes;
    for (const QList<float> &buffer : m_buffers)
        sizes.append(int(buffer.size()));
    return sizes;
}

// Freezing only changes which picture is shown. paintEvent goes on drawing samples into the sweep,
// so unfreezing shows the current trace and not the one left behind.
void SignalGraphic::setFrozen(bool frozen)
{
    if (m_frozen == frozen)
        return;
    m_frozen = frozen;
    if (frozen)
        m_frozenCopy = m_sweep.copy();
    update();
}

void SignalGraphic::setAntialiasing(bool on)
{
    m_antialiasing = on;
    update();
}

// Takes effect with the next strip, and only while antialiasing is off and a sample is wider than
// one pixel.
void SignalGraphic::setStepMode(bool on)
{
    m_stepMode = on;
}

void SignalGraphic::setSecondsLabels(bool on)
{
    m_secondsLabels = on;
    renderBackground();
}

void SignalGraphic::setColor(ColorRole role, const QColor &color)
{
    switch (role) {
    case Background:
        m_backgroundColor = color;
        break;
    case SecondLines:
        m_secondPen.setColor(color);
        break;
    case ChannelText:
        m_channelTextPen.setColor(color);
        break;
    case GridLine:
        m_gridPen.setColor(color);
        break;
    case GridSubLine:
        m_gridSubPen.setColor(color);
        break;
    case AnnotationMark:
        // Marks are drawn straight into the sweep and are in no layer, so the new colour needs no
        // render and the current trace is kept.
        m_annotationPen.setColor(color);
        return;
    }
    // The other colours are baked into the layers. Rendering them repaints the whole sweep, which
    // also wipes the trace drawn so far, while the cursor stays where it is.
    renderBackground();
}

QPixmap SignalGraphic::makeLayerPixmap() const
{
    // Layers are sized in real pixels and then given the ratio, so painters on them work in the
    // widget's logical coordinates. A widget without width or height gives a null pixmap.
    const double ratio = screenPixelRatio();
    QPixmap pixmap(int(width() * ratio), int(height() * ratio));
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void SignalGraphic::recreatePixmaps()
{
    // The labels vanish with the old sweep, so their boxes must go too, or new marks would dodge
    // texts that are no longer there.
    m_labelBoxes.clear();
    m_cursor = 0.0;
    m_lastY = m_baselines;
    m_sweep = makeLayerPixmap();
    m_background = makeLayerPixmap();
    m_text = makeLayerPixmap();
    m_frozenCopy = makeLayerPixmap();
    m_overlay = makeLayerPixmap();
    renderBackground();
}

void SignalGraphic::renderBackground()
{
    const int w = width();
    const int h = height();
    // A pixmap without area cannot be painted on. The old baselines stay until a render with a
    // real size.
    if (w < 1 || h < 1)
        return;
    // The constructor calls this before any layer exists, so missing ones are made here.
    if (m_background.width() == 0)
        m_background = makeLayerPixmap();
    if (m_text.width() == 0)
        m_text = makeLayerPixmap();
    if (m_sweep.width() == 0)
        m_sweep = makeLayerPixmap();

    const double pxPerCm = m_pixelsPerMm * 10.0;
    const double halfCm = m_pixelsPerMm * 5.0;

    m_background.fill(m_backgroundColor);
    m_text.fill(Qt::transparent);
    QPainter back(&m_background);
    QPainter text(&m_text);
    QFont font = text.font();
    font.setPixelSize(16);
    text.setFont(font);
    text.setRenderHint(QPainter::TextAntialiasing, true);

    for (int k = 0; k <= w / pxPerCm; ++k) {
        const double x = k * pxPerCm;
        back.setPen(m_gridPen);
        back.drawLine(QLineF(x, 0, x, h));
        back.setPen(m_gridSubPen);
        back.drawLine(QLineF(x + halfCm, 0, x + halfCm, h));
    }
    // Horizontal lines are counted from the bottom edge, the same origin the baselines are snapped
    // from further down, so that a snapped baseline falls on a grid line.
    for (int k = 0; k <= h / pxPerCm; ++k) {
        const double y = h - k * pxPerCm;
        back.setPen(m_gridPen);
        back.drawLine(QLineF(0, y, w, y));
        back.setPen(m_gridSubPen);
        back.drawLine(QLineF(0, y + halfCm, w, y + halfCm));
    }

    // Pixels per second of sweep, 100 at 4 pixels per mm and 25 mm/s. The loop below ends only
    // when x passes the right edge, so a step of zero would never leave it; hence the check.
    const double step = pxPerCm * m_speed / 10.0;
    if (step > 0.0 && std::isfinite(step)) {
        const int labelWidth = text.fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 1;
        int lastLabel = 0;
        back.setPen(m_secondPen);
        // The second lines stay faint behind the trace; their labels are text
        // and take the nearest shade of that grey that reads on the page.
        text.setPen(StyleHelper::ReadableOn(m_secondPen.color(), m_backgroundColor, kLabelContrast));
        for (int n = 1;; ++n) {
            const double x = n * step;
            if (x > w)
                break;
            back.drawLine(QLineF(x, 0, x, h));
            // A label is skipped when it would run into the one before. With 20 pixels per second
            // and a label width of 45, the labels stand at 3 s (x 60) and 6 s (x 120), while each
            // second keeps its line.
            if (x >= lastLabel + labelWidth) {
                const QString label = m_secondsLabels ? QString::number(n) + QLatin1Char(' ') + generic("s")
                                                      : QTime(0, 0, 0).addSecs(n).toString(QStringLiteral("mm:ss"));
                text.drawText(QPoint(int(x) + 3, int(h - 3)), label);
                lastLabel = int(x);
            }
        }
    }

    m_baselines.clear();
    m_lastY.clear();
    const int c = int(m_visibleNames.size());
    if (c > 0) {
        // Spreads the baselines with less room above the first and below the last than between
        // two. At height 450 with four channels d is 100 and they lie at 75, 175, 275 and 375; a
        // single channel lies in the middle.
        const double d = c > 1 ? h / (c + 0.5) : h / 2.0;
        double f = c > 1 ? 0.75 * d : d;
        text.setPen(m_channelTextPen);
        // Each name on a veil of the background: the text layer goes over
        // every strip, and the trace running under a name would cross it out.
        QColor veil = m_backgroundColor;
        veil.setAlpha(210);
        const QFontMetrics metrics = text.fontMetrics();
        for (const QString &name : std::as_const(m_visibleNames)) {
            double y = f;
            // With more than 2 cm per channel the baseline moves down to the next half-centimetre
            // line. At 4 pixels per mm and height 450, 75 becomes 450 - floor(375 / 20) * 20 = 90.
            if (d > 2.0 * pxPerCm)
                y = std::round(h - std::floor((h - f) / halfCm) * halfCm);
            text.drawLine(QLineF(0, y, 2.5 * m_pixelsPerMm, y));
            text.drawLine(QLineF(0, y - 1, 2.5 * m_pixelsPerMm, y - 1));
            text.fillRect(QRectF(1, y - 3 - metrics.ascent(), metrics.horizontalAdvance(name) + 4,
                                 metrics.ascent() + metrics.descent()),
                          veil);
            text.drawText(QPointF(3, y - 3), name);
            m_baselines.append(y);
            m_lastY.append(y);
            f += d;
        }
    }
    // Both painters must let go of their layers before these are drawn into the sweep.
    back.end();
    text.end();

    QPainter sweep(&m_sweep);
    sweep.drawPixmap(0, 0, m_background);
    sweep.drawPixmap(0, 0, m_text);
    sweep.end();
    m_repaintTimer->start();
    // The overlay places its values by the baselines, which may just have moved.
    m_overlayTimer->start();
}

// Draws all pending samples into the sweep and empties the buffers. The caller makes sure that
// there is a buffer, that the sweep exists and that canDrawTraces holds.
void SignalGraphic::drawStrips()
{
    const int w = width();
    const int h = height();
    const double ratio = m_sweep.devicePixelRatio();
    const qsizetype m = m_buffers.first().size();
    const int u = int(std::ceil(m * m_pixelsPerSample));

    QPainter painter(&m_sweep);
    QList<QRectF> dirty;
    // Erases just ahead of the cursor, as wide as the new samples. Where that passes the right
    // edge, the rest is erased from the left: at width 800, cursor 798 and 3 pixels of samples,
    // one pixel there.
    dirty.append(QRectF(m_cursor + 1, 0, u, h));
    if (m_cursor + u > w)
        dirty.append(QRectF(0, 0, m_cursor + u - w, h));
    for (const QRectF &strip : std::as_const(dirty))
        painter.drawPixmap(strip, m_background, sourceRect(strip, ratio));

    painter.setRenderHint(QPainter::Antialiasing, m_antialiasing);
    const bool steps = !m_antialiasing && m_pixelsPerSample > 1.0 && m_stepMode;
    const qsizetype visible = m_visibleSamples;
    double reached = m_cursor;
    bool drewAny = false;
    QVarLengthArray<QLine, 512> lines;
    for (qsizetype i = 0; i < m_buffers.size() && i < m_allNames.size(); ++i) {
        // Buffers and styles go by the index among all channels, baselines and last heights by the
        // position among the visible ones; hidden channels are skipped.
        const qsizetype p = m_visibleNames.indexOf(m_allNames.at(i));
        if (p < 0 || p >= m_baselines.size())
            continue;
        const QList<float> &buffer = m_buffers.at(i);
        const SignalChannelStyle &style = m_styles.at(i);
        qsizetype first = 0;
        // More samples than one sweep holds would overwrite themselves, so only the newest
        // screenful is drawn, starting at the left edge.
        if (buffer.size() > visible) {
            first = buffer.size() - visible;
            m_cursor = 0.0;
            m_labelBoxes.clear();
        }
        double x = m_cursor;
        double previousY = m_lastY.at(p);
        const double baseline = m_baselines.at(p);
        const double gain = m_pixelsPerMicrovolt * style.scale;
        lines.clear();
        for (qsizetype s = first; s < buffer.size(); ++s) {
            // A signal that leaves the widget runs flat along its edge. Larger values give smaller
            // y, so positive goes up.
            const double y = std::clamp(baseline - buffer.at(s) * gain, 1.0, double(h - 1));
            const double x2 = x + m_pixelsPerSample;
            // A step holds the old height for the whole sample and then jumps; otherwise a slanted
            // line joins the two.
            if (steps) {
                lines.append(QLine(int(x), int(previousY), int(x2), int(previousY)));
                lines.append(QLine(int(x2), int(previousY), int(x2), int(y)));
            } else {
                lines.append(QLine(int(x), int(previousY), int(x2), int(y)));
            }
            x = x2;
            previousY = y;
            // Past the right edge the trace goes on from the left, where it will overwrite the old
            // marks, so their boxes no longer count.
            if (x2 > w) {
                x = 0.0;
                m_labelBoxes.clear();
            }
        }
        painter.setPen(style.pen);
        painter.drawLines(lines.constData(), int(lines.size()));
        // The next strip starts from this height, which joins it to this one without a gap.
        m_lastY[p] = previousY;
        reached = x;
        drewAny = true;
    }
    // Moved only after the loop, because each channel has to start from the same cursor. With no
    // visible channel it stands still.
    if (drewAny)
        m_cursor = reached;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(m_cursorPen);
    // The cursor line lies ahead of the trace, in the area the next strip erases first, so it
    // needs no removal of its own.
    const int cursorX = int(std::ceil(m_cursor)) + 1;
    painter.drawLine(cursorX, 0, cursorX, h);
    while (m_cursor > w)
        m_cursor -= w;

    // Hidden channels are emptied as well, so that no stale samples appear when one is shown
    // again.
    for (QList<float> &buffer : m_buffers)
        buffer.clear();

    // The labels stay above the traces: the text layer goes back over every
    // strip that was drawn into.
    for (QRectF strip : std::as_const(dirty)) {
        // The text goes back one pixel wider on either side where there is room. setX moves only
        // the left edge and leaves the right one in place.
        if (strip.x() >= 1) {
            strip.setX(strip.x() - 1);
        }
        if (strip.right() < w)
            strip.setWidth(strip.width() + 1);
        painter.drawPixmap(strip, m_text, sourceRect(strip, ratio));
    }
}

// Pending samples are used up here, frozen or not. The strips are finished before the painter on
// the widget is opened.
void SignalGraphic::paintEvent(QPaintEvent *)
{
    if (!m_buffers.isEmpty() && m_buffers.first().size() > m_minPending && !m_sweep.isNull()) {
        if (canDrawTraces())
            drawStrips();
        else
            for (QList<float> &buffer : m_buffers)
                buffer.clear();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_frozen ? m_frozenCopy : m_sweep);
    painter.drawPixmap(0, 0, m_overlay);
}

bool SignalGraphic::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        // Some platforms report a wheel turned with Alt held on the horizontal axis, so the sum of
        // both axes gives the turn either way.
        emit onWheelEvent(wheel->angleDelta().x() + wheel->angleDelta().y(),
                          modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::AltModifier));
        break;
    }
    case QEvent::MouseButtonPress:
        m_pressed = true;
        m_pressPoint = static_cast<QMouseEvent *>(event)->position().toPoint();
        m_movePoint = m_pressPoint;
        break;
    case QEvent::MouseMove:
        if (m_pressed) {
            m_movePoint = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_overlayTimer->start();
        }
        event->ignore();
        break;
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        // Without a further render the ruler would stay on the picture until
        // the next geometry change.
        m_overlayTimer->start();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Redraws the overlay from nothing on each run. The sweep is not touched, so values and ruler can
// change without harming the trace.
void SignalGraphic::renderOverlay()
{
    if (m_overlay.isNull())
        return;
    if (!m_pressed && m_valueChannels.isEmpty()) {
        m_overlay.fill(Qt::transparent);
        m_repaintTimer->start();
        return;
    }
    QPainter painter(&m_overlay);
    // Painting transparent colour in the normal mode would leave the old pixels standing; the
    // clear mode really removes them.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRectF(QPointF(0, 0), m_overlay.deviceIndependentSize()), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    for (const QString &name : std::as_const(m_valueChannels)) {
        const qsizetype p = m_visibleNames.indexOf(name);
        const qsizetype s = m_allNames.indexOf(name);
        if (p < 0 || p >= m_baselines.size() || s < 0 || s >= m_buffers.size())
            continue;
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(32);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        // The value is taken from the samples still waiting to be drawn, not from the visible
        // trace, since drawStrips empties the buffers.
        painter.drawText(QRectF(2, int(m_baselines.at(p)), 200, 40),
                         formatAmplitude(int(average(m_buffers.at(s)))), QTextOption());
    }

    if (m_pressed) {
        const QPoint p0 = m_pressPoint;
        const QPoint p1 = m_movePoint;
        const int dx = p1.x() - p0.x();
        const int dy = p1.y() - p0.y();
        // Movements of up to 2 pixels count as a click and show no ruler.
        if (std::abs(dx) > 2 || std::abs(dy) > 2) {
            painter.setPen(m_rulerPen);
            QFont font = painter.font();
            font.setPixelSize(14);
            font.setWeight(QFont::Bold);
            painter.setFont(font);
            const int boxHeight = painter.fontMetrics().height() + 2;
            QStringList texts;
            if (std::abs(dy) > 2) {
                // The ruler is an L: a vertical leg from the pressed point for the amplitude, then
                // a horizontal leg to the pointer for the time.
                painter.drawLine(p0, QPoint(p0.x(), p1.y()));
                if (m_pixelsPerMicrovolt > 0.0)
                    texts.append(formatAmplitude(int(std::abs(dy) / m_pixelsPerMicrovolt)));
            }
            // The time is counted in whole samples: 50 pixels at 0.4 pixels per sample are 125
            // samples, at 250 Hz 500 ms.
            if (std::abs(dx) > 2) {
                painter.drawLine(QPoint(p0.x(), p1.y()), p1);
                // On an empty display (no rate yet) there is no time to tell.
                if (m_pixelsPerSample > 0.0 && m_samplingRate > 0.0)
                    texts.append(formatTime(int(int(std::abs(dx) / m_pixelsPerSample) * 1000 / m_samplingRate)));
            }
            const QString joined = texts.join(QStringLiteral("; "));
            const int boxWidth = painter.fontMetrics().horizontalAdvance(joined) + 4;
            const int minX = std::min(p0.x(), p1.x());
            const int maxX = std::max(p0.x(), p1.x());
            const int minY = std::min(p0.y(), p1.y());
            const int maxY = std::max(p0.y(), p1.y());
            QPoint corner;
            // Dragging up puts the text above the ruler. Dragging down puts it to the right, or to
            // the left when the drag went left and the text fits there.
            if (dy < 0)
                corner = QPoint(minX, minY - boxHeight);
            else if (dx >= 0)
                corner = QPoint(maxX, maxY - boxHeight);
            else if (minX - boxWidth >= 0)
                corner = QPoint(minX - boxWidth, maxY - boxHeight);
            else
                corner = QPoint(maxX, minY);
            const QRect box(corner, QSize(boxWidth, boxHeight));
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setRenderHint(QPainter::Antialiasing, true);
            const QTextOption centred(Qt::AlignCenter);
            // A halo in the background colour keeps the text readable over
            // the traces.
            static const int halo[9][2] = {{-2, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1},
                                           {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            painter.setPen(m_backgroundColor);
            for (const auto &offset : halo)
                painter.drawText(QRectF(box.adjusted(offset[0], offset[1], 1, 1)), joined, centred);
            painter.setPen(m_rulerPen);
            painter.drawText(QRectF(box), joined, centred);
            m_repaintTimer->start();
        }
    }
}

// Draws the mark into the sweep behind the cursor, where the next strip does not erase it. It
// scrolls with nothing: it stays until the sweep comes round or the layers are rendered again.
void SignalGraphic::addAnnotationMark(const QString &text)
{
    if (m_sweep.isNull())
        return;
    QPainter painter(&m_sweep);
    painter.setPen(m_annotationPen);
    const double x = m_cursor;
    const int w = painter.fontMetrics().horizontalAdvance(text);
    const int h = painter.fontMetrics().height();
    QRect box(int(x - w - 4), 5, w, h);
    // Each shift down restarts the search, since the new place may hit a box already passed. With
    // a text height of 15, marks close together get tops at 5, 20 and 35. The box only moves down,
    // so the search ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRect &other : std::as_const(m_labelBoxes)) {
            QRect compared = other;
            if (compared.y() < 0)
                compared.moveTop(0);
            if (box.intersects(compared)) {
                box.translate(0, h);
                moved = true;
                break;
            }
        }
    }
    m_labelBoxes.append(box);
    painter.drawText(box, Qt::AlignRight, text);
    painter.drawLine(QLineF(x - 2, 0, x - 2, height()));
}

// The sign is set apart so that the unit is chosen by size alone: -999 stays in µV, -1500 is given
// in mV.
QString SignalGraphic::formatAmplitude(int microvolts)
{
    QString text = microvolts < 0 ? QStringLiteral("-") : QString();
    const int magnitude = std::abs(microvolts);
    if (magnitude < 1000)
        text += QString::number(magnitude) + QLatin1Char(' ') + generic("uV");
    else
        text += TextHelper::numToStr(magnitude / 1000.0, 2, false) + QLatin1Char(' ') + generic("mV");
    return text;
}

// Up to and including 1000 the value stays in ms, up to 60 s it is given in seconds with decimals.
// Beyond that the fraction is dropped: 90500 gives 1 m 30 s.
QString SignalGraphic::formatTime(int milliseconds)
{
    if (milliseconds <= 1000)
        return QString::number(milliseconds) + QLatin1Char(' ') + generic("ms");
    const double seconds = milliseconds / 1000.0;
    if (seconds > 60.0)
        return QString::number(int(std::floor(seconds / 60.0))) + QLatin1Char(' ') + generic("m")
            + QLatin1Char(' ') + QString::number(int(seconds) % 60) + QLatin1Char(' ') + generic("s");
    return TextHelper::numToStr(seconds, 2, false) + QLatin1Char(' ') + generic("s");
}

// The new layers include an empty frozen copy, so the freeze ends here. onResized goes out last,
// when the sample count and the freeze state already fit the new size.
void SignalGraphic::resizeEvent(QResizeEvent *)
{
    recreatePixmaps();
    emit visibleSecondsChanged(visibleSeconds());
    m_visibleSamples = m_pixelsPerSample > 0.0 ? int(width() / m_pixelsPerSample) : 0;
    m_frozen = false;
    emit onResized();
}
