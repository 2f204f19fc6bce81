#include "GeneralDataGraphic.h"

#include "EDFDataProvider.h"
#include "EDFReader.h"
#include "GeneralDataProvider.h"
#include "RecordFileSamples.h"
#include "SampleTime.h"
#include "TextHelper.h"
#include "ValueDisposal.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kMmPerInch = 25.4;

bool usable(double v)
{
    return std::isfinite(v) && v > 0;
}

int rateOf(const GeneralDataProvider *provider)
{
    if (!provider)
        return 0;
    const double rate = provider->getSamplingRate();
    return std::isfinite(rate) && rate >= 1 ? int(rate) : 0;
}

// Joins the samples of one channel. Where several samples share a pixel
// column only the first, lowest, highest and last of the column are kept, in
// their order, which draws the same picture as every segment at a fraction of
// the cost. The first sample is `offset` samples into the window.
QPolygonF tracePoints(const QList<float> &samples, double pixelsPerSample, double baseline,
                      double factor, qint64 offset = 0)
{
    QPolygonF points;
    const qsizetype n = samples.size();
    if (pixelsPerSample >= 0.5) {
        points.reserve(n);
        for (qsizetype j = 0; j < n; ++j)
            points.append(QPointF((j + offset) * pixelsPerSample, baseline - samples.at(j) * factor));
        return points;
    }
    points.reserve(qsizetype(n * pixelsPerSample * 4) + 8);
    qsizetype j = 0;
    while (j < n) {
        const long column = long((j + offset) * pixelsPerSample);
        const qsizetype first = j;
        qsizetype lo = j, hi = j;
        while (j < n && long((j + offset) * pixelsPerSample) == column) {
            if (samples.at(j) < samples.at(lo))
                lo = j;
            if (samples.at(j) > samples.at(hi))
                hi = j;
            ++j;
        }
        const qsizetype last = j - 1;
        qsizetype order[4] = {first, std::min(lo, hi), std::max(lo, hi), last};
        for (qsizetype k : order)
            points.append(QPointF(column, baseline - samples.at(k) * factor));
    }
    return points;
}

// The samples a read of the provider from start to end seconds delivers, first
// and end: seconds at or before a sample, an end past the record at its end.
std::pair<qint64, qint64> samplesOf(const GeneralDataProvider &provider, double start, double end)
{
    const double rate = provider.getSamplingRate();
    if (!(start >= 0) || !(end > 0) || !usable(rate))
        return {0, 0};
    const qint64 length = provider.getDurationSamples();
    return {SampleTime::atOrBefore(start, rate), std::min(SampleTime::atOrBefore(end, rate), length)};
}

} // namespace

GeneralDataGraphic::GeneralDataGraphic(QWidget *parent)
    : QWidget(parent)
{
    m_overlay = new QLabel(this);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay->setAttribute(Qt::WA_TranslucentBackground);
    m_overlay->setStyleSheet(QStringLiteral("background: transparent;"));

    m_hoverTimer = new QTimer;
    m_hoverTimer->setInterval(100);
    connect(m_hoverTimer, &QTimer::timeout, this, &GeneralDataGraphic::drawHover);

    installEventFilter(this);

    m_scroll = new QScrollBar(Qt::Horizontal, this);
    m_scroll->setObjectName(QStringLiteral("scrollWithButtons"));
    connect(m_scroll, &QScrollBar::valueChanged, this,
            [this](int value) { setPosition(value / 1000.0); });
}

GeneralDataGraphic::~GeneralDataGraphic()
{
    dropReader();
    m_hoverTimer->stop();
    m_hoverTimer->deleteLater();
}

void GeneralDataGraphic::setDataProvider(GeneralDataProvider *provider)
{
    m_provider = provider;
    dropReader();
    QObject::disconnect(m_sourceChanges);
    m_fileProvider = qobject_cast<EDFDataProvider *>(provider);
    if (m_fileProvider) {
        // The filtered copy in place, or gone: the samples come from another
        // file now, perhaps under the name of the one before.
        m_sourceChanges = connect(m_fileProvider, &EDFDataProvider::filtersApplied, this, [this] {
            m_renewReader = true;
            readWindow();
            update();
        });
    }
    clearMarkers();
    // A marker chosen in the record before is no marker of this one: its
    // index would light up whatever peak of the new record has it.
    if (m_selectedMarker != -1) {
        m_selectedMarker = -1;
        emit markerSelected(-1);
    }
    if (m_provider) {
        const double rate = m_provider->getSamplingRate();
        const QMap<double, QString> annotations = m_provider->getMarkers();
        for (auto it = annotations.cbegin(); it != annotations.cend(); ++it)
            placeMarker(m_markers, SampleTime::atOrBefore(it.key(), rate), it.value());
    }
    m_shownSelection = selectedSample();
    computeScale();
}

void GeneralDataGraphic::setHorizontalScale(float mmPerSecond)
{
    m_horizontalScale = mmPerSecond;
    computeScale();
}

void GeneralDataGraphic::setVerticalScale(float mmPerMicrovolt)
{
    m_verticalScale = mmPerMicrovolt;
    computeScale();
}

void GeneralDataGraphic::setGridVisible(bool visible)
{
    if (m_gridVisible == visible)
        return;
    m_gridVisible = visible;
    update();
}

void GeneralDataGraphic::setHighlightedChannel(int channel)
{
    m_highlightedChannel = channel;
    update();
}

void GeneralDataGraphic::setDotsPerMillimetre(double dots)
{
    m_fixedDotsPerMm = usable(dots) ? dots : 0;
    computeScale();
}

void GeneralDataGraphic::setColours(const Colours &colours)
{
    m_colours = colours;
    update();
}

// --- Markers -------------------------------------------------------------------------

void GeneralDataGraphic::addMarker(double ms, const QString &label, bool update)
{
    if (!m_provider)
        return;
    addMarkerAtSample(SampleTime::nearestToMs(ms, m_provider->getSamplingRate()), label, update);
}

void GeneralDataGraphic::addMarkerAtSample(qint64 sample, const QString &label, bool update)
{
    if (!m_provider)
        return;
    placeMarker(m_markers, sample, label);
    if (update)
        updateMarkers();
}

void GeneralDataGraphic::removeMarkerAtSample(qint64 sample, bool update)
{
    const qsizetype at = markerFrom(m_markers, sample);
    if (at < m_markers.size() && m_markers.at(at).sample == sample)
        m_markers.removeAt(at);
    if (update)
        updateMarkers();
}

qsizetype GeneralDataGraphic::markerFrom(const Markers &markers, qint64 sample)
{
    return std::lower_bound(markers.cbegin(), markers.cend(), sample,
                            [](const Marker &marker, qint64 s) { return marker.sample < s; })
           - markers.cbegin();
}

void GeneralDataGraphic::placeMarker(Markers &markers, qint64 sample, const QString &label)
{
    // Markers mostly come in order, each after the last.
    if (markers.isEmpty() || markers.last().sample < sample) {
        markers.append({sample, label});
        return;
    }
    const qsizetype at = markerFrom(markers, sample);
    if (markers.at(at).sample == sample)
        markers[at].label = label;
    else
        markers.insert(at, {sample, label});
}

void GeneralDataGraphic::clearMarkers()
{
    // A day's markers, each with its label, go without the window waiting.
    ValueDisposal::dispose(std::exchange(m_markers, {}));
}

void GeneralDataGraphic::setMarkers(Markers markers)
{
    ValueDisposal::dispose(std::exchange(m_markers, std::move(markers)));
    updateMarkers();
}

void GeneralDataGraphic::setSelectedMarker(int index)
{
    if (index == m_selectedMarker) {
        // The markers may have moved under the same position.
        updateSelection();
        return;
    }
    if (index < 0 || index >= m_markers.size())
        index = -1;
    m_selectedMarker = index;
    emit markerSelected(index);
    updateSelection();
}

std::optional<qint64> GeneralDataGraphic::selectedSample() const
{
    if (m_selectedMarker < 0 || m_selectedMarker >= m_markers.size())
        return std::nullopt;
    return m_markers.at(m_selectedMarker).sample;
}

void GeneralDataGraphic::updateSelection()
{
    const std::optional<qint64> now = selectedSample();
    if (now == m_shownSelection)
        return;
    const auto labelAt = [this](qint64 sample) {
        const qsizetype at = markerFrom(m_markers, sample);
        return at < m_markers.size() && m_markers.at(at).sample == sample ? m_markers.at(at).label : QString();
    };
    if (m_shownSelection)
        updateMarkerStrip(*m_shownSelection, labelAt(*m_shownSelection));
    if (now)
        updateMarkerStrip(*now, labelAt(*now));
    m_shownSelection = now;
}

void GeneralDataGraphic::updateMarkers()
{
    m_shownSelection = selectedSample();
    update();
}

void GeneralDataGraphic::updateMarkerStrip(qint64 sample, const QString &label)
{
    const int rate = rateOf(m_provider);
    if (rate == 0 || !usable(m_pixelsPerSecond)) {
        update();
        return;
    }
    const double r = m_provider->getSamplingRate();
    const double x = (double(sample) - r * m_start) * (m_pixelsPerSecond / rate);
    // A marker gone with its label still leaves room for an "R".
    const QFontMetrics metrics = fontMetrics();
    const int labelWidth = metrics.horizontalAdvance(label.isEmpty() ? QStringLiteral("R") : label);
    const double left = x - 2;
    const double right = x + labelWidth + 6;
    if (right < 0 || left > width() || !std::isfinite(x))
        return;
    // Above the scroll bar, where markers are drawn: a strip through the
    // scroll bar would have it painted again as well, which the style does
    // in pieces on other threads while the window waits for them.
    update(QRect(int(std::floor(left)), 0, int(std::ceil(right - left)), std::max(0, height() - kScrollHeight)));
}

// --- View ------------------------------------------------------------------------------

double GeneralDataGraphic::screenDotsPerMm() const
{
    if (m_fixedDotsPerMm > 0)
        return m_fixedDotsPerMm;
    const QScreen *s = screen();
    return s ? s->physicalDotsPerInch() / kMmPerInch : 0;
}

void GeneralDataGraphic::computeScale()
{
    m_dotsPerMm = screenDotsPerMm();
    m_pixelsPerSecond = m_dotsPerMm * m_horizontalScale;
    if (!usable(m_pixelsPerSecond))
        m_pixelsPerSecond = 0;
    m_scroll->setGeometry(0, height() - kScrollHeight, width(), kScrollHeight);
    // A zero scale shows no time at all rather than an endless window.
    m_window = m_pixelsPerSecond > 0 ? width() / m_pixelsPerSecond : 0;
    if (m_provider) {
        const double duration = std::max(0.0, m_provider->getDurationSeconds());
        const int page = int(m_window * 1000);
        const QSignalBlocker block(m_scroll);
        m_scroll->setSingleStep(1000);
        m_scroll->setPageStep(page);
        m_scroll->setMaximum(std::max(0, int(std::max(duration, m_window) * 1000 - page)));
    }
    readWindow();
    update();
}

std::pair<qint64, qint64> GeneralDataGraphic::windowSamples() const
{
    if (!m_provider || !usable(m_window))
        return {0, 0};
    return samplesOf(*m_provider, m_start, m_start + m_window);
}

bool GeneralDataGraphic::stretchHolds(qint64 from, qint64 to) const
{
    return m_stretchCurrent && m_stretch && m_stretch->first <= from && m_stretch->reach >= to;
}

bool GeneralDataGraphic::hasWindowSamples() const
{
    if (!m_fileProvider || !m_reader || !m_reader->isValid())
        return true;
    const auto [from, to] = windowSamples();
    return from >= to || stretchHolds(from, to);
}

void GeneralDataGraphic::dropReader()
{
    // The read goes on with the reader it holds and ends on its own; what
    // it brings is not wanted any more. A thread of a read handed over is
    // not waited for on its way out either.
    m_read.abandon();
    m_reading = false;
    m_reader.reset();
    m_readerSource = nullptr;
    m_readerPath.clear();
    m_renewReader = false;
    m_stretchCurrent = false;
    ValueDisposal::dispose(std::exchange(m_stretch, {}));
}

void GeneralDataGraphic::readWindow()
{
    if (!m_fileProvider)
        return;
    const EDFReader *source = m_fileProvider->sampleSource();
    const QString path = source ? source->getPath() : QString();
    if (m_renewReader || !m_reader || source != m_readerSource || path != m_readerPath) {
        // What was read stays drawn until the samples of the new file come:
        // the same stretch of the record, not yet filtered as it is now.
        m_read.abandon();
        m_reading = false;
        m_renewReader = false;
        m_readerSource = source;
        m_readerPath = path;
        m_reader = source ? std::make_shared<RecordFileSamples>(*m_fileProvider) : nullptr;
        m_stretchCurrent = false;
    }
    if (!m_reader || !m_reader->isValid())
        return;
    const auto [from, to] = windowSamples();
    if (from >= to)
        return;
    // Read again once the view comes within half a window of the end of
    // what was read, so that a scroll by a second finds its samples there.
    const qint64 n = to - from;
    const qint64 length = m_reader->getDurationSamples();
    const qint64 keepFrom = std::max<qint64>(0, from - n / 2);
    const qint64 keepTo = std::min(length, to + n / 2);
    if (stretchHolds(keepFrom, keepTo))
        return;
    if (m_reading) {
        // The read on its way ends early; the next starts once it has.
        if (m_readingFrom > keepFrom || m_readingTo < keepTo)
            m_wanted->store(++m_requests);
        return;
    }
    const qint64 first = std::max<qint64>(0, from - n);
    const qint64 end = std::min(length, to + n);
    // The read before has handed its samples over, but its thread may still
    // be on its way out: a start would wait for it, on a busy machine for a
    // while. Let go of, it ends on its own.
    m_read.abandon();
    const quint64 request = ++m_requests;
    m_wanted->store(request);
    m_reading = true;
    m_readingFrom = first;
    m_readingTo = end;
    m_read.start(
        this, QStringLiteral("Record view"),
        [reader = m_reader, wanted = m_wanted, request, first, end](const BackgroundWork::Control &control) {
            auto stretch = std::make_shared<Stretch>();
            stretch->first = first;
            stretch->reach = end;
            const int channels = reader->getChannelCount();
            stretch->channels.reserve(channels);
            for (int c = 0; c < channels; ++c) {
                if (control.stopped() || wanted->load() != request)
                    return std::shared_ptr<const Stretch>();
                stretch->channels.append(reader->getSingleChannelDataSamples(uint(c), uint(first), int(end)));
            }
            return std::shared_ptr<const Stretch>(std::move(stretch));
        },
        [this](std::shared_ptr<const Stretch> stretch) {
            m_reading = false;
            // Of a window the view has left: dropped.
            const auto [from, to] = windowSamples();
            if (stretch && stretch->first <= from && stretch->reach >= to) {
                ValueDisposal::dispose(std::exchange(m_stretch, std::move(stretch)));
                m_stretchCurrent = true;
                update();
                emit windowSamplesIn();
            }
            readWindow();
        });
}

void GeneralDataGraphic::setPosition(double seconds)
{
    if (!m_provider || !std::isfinite(seconds))
        return;
    const double s = std::floor(seconds);
    if (s < 0 || s > m_provider->getDurationSeconds() - m_window || s == m_start)
        return;
    {
        const QSignalBlocker block(m_scroll);
        m_scroll->setValue(int(s * 1000));
    }
    m_start = s;
    readWindow();
    update();
}

void GeneralDataGraphic::centerOn(double seconds)
{
    if (!m_provider || rateOf(m_provider) == 0)
        return;
    const double duration = m_provider->getDurationSeconds();
    double target = std::max(0.0, double(std::lround(seconds - m_window / 2)));
    if (seconds > duration - m_window / 2)
        target = duration - m_window;
    setPosition(target);
}

// --- Queries -----------------------------------------------------------------------------

double GeneralDataGraphic::secondsAt(int x) const
{
    const double perSecond = double(m_horizontalScale) * m_dotsPerMm;
    return usable(perSecond) ? x / perSecond + m_start : 0;
}

QMap<qint64, QString> GeneralDataGraphic::markersNear(int x, int tolerancePx) const
{
    QMap<qint64, QString> near;
    if (!m_provider || !usable(m_dotsPerMm) || !usable(m_horizontalScale))
        return near;
    const double rate = m_provider->getSamplingRate();
    if (!usable(rate))
        return near;
    const qint64 sample = SampleTime::atOrBefore(secondsAt(x), rate);
    const double tolerance = std::max(1.0, tolerancePx / m_dotsPerMm / m_horizontalScale * rate);
    // Positions are clamped far inside 64 bits (SampleTime), and so is the span.
    const qint64 span = qint64(std::min(tolerance, 1e15));
    const qint64 from = sample - span;
    const qint64 to = sample + span;
    for (qsizetype i = markerFrom(m_markers, from); i < m_markers.size() && m_markers.at(i).sample <= to; ++i)
        near.insert(m_markers.at(i).sample, m_markers.at(i).label);
    return near;
}

void GeneralDataGraphic::sampleInfoAt(int x, qint64 &sample, double &seconds, QList<float> &values,
                                      QMap<qint64, QString> &nearMarkers, int tolerancePx) const
{
    sample = -1;
    values.clear();
    nearMarkers.clear();
    seconds = secondsAt(x);
    if (!m_provider)
        return;
    const double rate = m_provider->getSamplingRate();
    if (!usable(rate))
        return;
    // The sample the provider's values below begin with.
    sample = SampleTime::atOrBefore(seconds, rate);
    nearMarkers = markersNear(x, tolerancePx);
    if (m_fileProvider) {
        // What was read: the window's thread never waits for the file.
        // Past the end of the record, or of its file, every channel reads 0.
        if (!m_stretchCurrent || !m_stretch)
            return;
        const bool past = sample >= m_provider->getDurationSamples();
        if (!past && (sample < m_stretch->first || sample >= m_stretch->reach))
            return;
        const bool held = !past && sample < m_stretch->end();
        for (qsizetype c = 0; c < m_stretch->channels.size(); ++c)
            values.append(held ? float(m_stretch->channels.at(c).at(sample - m_stretch->first)
                                       * m_provider->microvoltFactor(int(c)))
                               : 0.0f);
        return;
    }
    const QList<QList<float>> data = m_provider->getDataSeconds(seconds, seconds + 0.1);
    for (qsizetype c = 0; c < data.size(); ++c) {
        const QList<float> &channel = data.at(c);
        values.append(channel.isEmpty() ? 0.0f : float(channel.first() * m_provider->microvoltFactor(int(c))));
    }
}

int GeneralDataGraphic::sampleToX(qint64 sample) const
{
    const int rate = rateOf(m_provider);
    if (rate == 0)
        return -1;
    const double r = m_provider->getSamplingRate();
    return int((sample - r * m_start) * m_pixelsPerSecond / r);
}

// --- Events ---------------------------------------------------------------------------------

bool GeneralDataGraphic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter)
            m_hoverTimer->start();
        else if (event->type() == QEvent::Leave)
            m_hoverTimer->stop();
    }
    return QWidget::eventFilter(watched, event);
}

void GeneralDataGraphic::mousePressEvent(QMouseEvent *event)
{
    const QMap<qint64, QString> near = markersNear(int(event->position().x()), 2);
    setSelectedMarker(near.isEmpty() ? -1 : int(markerFrom(m_markers, near.firstKey())));
    emit onMousePressEvent(event);
}

void GeneralDataGraphic::wheelEvent(QWheelEvent *event)
{
    const int steps = int(std::lround(event->angleDelta().y() / 120.0));
    m_scroll->setValue(m_scroll->value() - m_scroll->singleStep() * steps);
    event->accept();
}

void GeneralDataGraphic::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    computeScale();
}

void GeneralDataGraphic::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    computeScale();
}

void GeneralDataGraphic::drawHover()
{
    m_overlay->setGeometry(rect());
    QPixmap picture(size());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        const QPoint p = mapFromGlobal(QCursor::pos());
        painter.setPen(QPen(m_colours.hover, 1));
        painter.drawLine(p.x() - 1, 0, p.x() - 1, height());
        emit hoverDraw(painter, p.x() - 1, p.y());
    }
    m_overlay->setPixmap(picture);
    m_overlay->raise();
    m_scroll->raise();
    m_overlay->update();
}

// --- Painting -------------------------------------------------------------------------------

void GeneralDataGraphic::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_colours.background);
    if (!m_provider)
        return;
    Scene content = scene();
    if (m_fileProvider) {
        readWindow();
        // Only what was read: the file is never read here.
        static const auto nothingRead = std::make_shared<const Stretch>();
        content.m_stretch = m_stretch ? m_stretch : nothingRead;
    }
    content.drawContent(p, width(), height() - kScrollHeight, m_start, m_window, m_dotsPerMm, m_pixelsPerSecond);
}

GeneralDataGraphic::Scene GeneralDataGraphic::scene() const
{
    return {m_provider,           m_markers,       m_colours,     m_selectedMarker,
            m_highlightedChannel, m_verticalScale, m_gridVisible, {}};
}

void GeneralDataGraphic::Scene::drawContent(QPainter &p, int width, int height, double start, double window,
                                            double dotsPerMm, double pixelsPerSecond, int lineWidth) const
{
    const int channels = m_provider->getChannelCount();
    const int rate = rateOf(m_provider);
    // A zero window must not reach the provider: an end of 0 means "to the end".
    if (channels <= 0 || rate == 0 || height <= 0 || !usable(pixelsPerSecond) || !usable(window))
        return;
    const double pixelsPerSample = pixelsPerSecond / rate;
    const int rowHeight = height / channels;
    auto baseline = [rowHeight](int i) { return rowHeight / 2 + i * rowHeight; };

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const double spacing = dotsPerMm * 10;
    if (m_gridVisible && usable(spacing)) {
        QPen minor(m_colours.minorGrid, 1);
        minor.setDashPattern({2, 2});
        const QPen major(m_colours.grid, 1);
        for (int k = 0; k <= width / spacing; ++k) {
            p.setPen(major);
            p.drawLine(int(k * spacing), 0, int(k * spacing), height);
            p.setPen(minor);
            p.drawLine(int(k * spacing + spacing / 2), 0, int(k * spacing + spacing / 2), height);
        }
        for (int k = 0; k <= height / spacing; ++k) {
            p.setPen(major);
            p.drawLine(0, int(k * spacing), width, int(k * spacing));
            p.setPen(minor);
            p.drawLine(0, int(k * spacing + spacing / 2), width, int(k * spacing + spacing / 2));
        }
    }

    const QFontMetrics metrics(p.font());
    const int fontHeight = metrics.height();
    const QPen secondPen(m_colours.secondLine, 1);
    const QPen textPen(m_colours.text, 1);
    for (int s = 0; s <= window; ++s) {
        const int x = int(s * pixelsPerSecond);
        p.setPen(secondPen);
        p.drawLine(x, 0, x, height);
        p.setPen(textPen);
        p.drawText(QRect(x + 2, height - fontHeight, int(pixelsPerSecond), fontHeight),
                   Qt::AlignLeft | Qt::AlignBottom, TextHelper::TimeToText(start + s, false));
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    // Centred on the pixels, so a level trace stays one sharp pixel high.
    p.translate(0.5, 0.5);
    const double factor = dotsPerMm * m_verticalScale;
    const bool highlight = m_highlightedChannel >= 0 && m_highlightedChannel < channels;
    const std::pair<qint64, qint64> windowSamples = samplesOf(*m_provider, start, start + window);
    const qint64 windowFirst = windowSamples.first;
    const qint64 windowEnd = windowSamples.second;
    auto drawChannel = [&](int i, const QColor &colour) {
        QList<float> samples;
        qint64 offset = 0;
        if (!m_stretch) {
            samples = m_provider->getSingleChannelDataSeconds(uint(i), start, start + window);
        } else if (i < m_stretch->channels.size()) {
            // The part of the window that was read, at its place in it.
            const qint64 from = std::max(windowFirst, m_stretch->first);
            const qint64 to = std::min(windowEnd, m_stretch->end());
            if (from >= to)
                return;
            samples = m_stretch->channels.at(i).mid(from - m_stretch->first, to - from);
            offset = from - windowFirst;
        }
        if (samples.isEmpty())
            return;
        // Drawn in microvolts, whatever unit the record stores.
        const double scale = factor * m_provider->microvoltFactor(i);
        p.setPen(QPen(colour, lineWidth));
        p.drawPolyline(
            tracePoints(samples, pixelsPerSample, baseline(i), std::isfinite(scale) ? scale : 0, offset));
    };
    for (int i = 0; i < channels; ++i)
        if (i != m_highlightedChannel)
            drawChannel(i, highlight ? m_colours.dimmedChannel : m_colours.signal);
    if (highlight)
        drawChannel(m_highlightedChannel, m_colours.signal);

    p.translate(-0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double r = m_provider->getSamplingRate();
    const double firstSample = std::floor(start * r), lastSample = std::ceil((start + window) * r);
    if (std::isfinite(firstSample) && std::isfinite(lastSample)) {
        const bool anySelected = m_selectedMarker >= 0 && m_selectedMarker < m_markers.size();
        const qint64 selectedSample = anySelected ? m_markers.at(m_selectedMarker).sample : 0;
        for (qsizetype i = markerFrom(m_markers, qint64(firstSample));
             i < m_markers.size() && m_markers.at(i).sample <= lastSample; ++i) {
            const Marker &marker = m_markers.at(i);
            const double t = double(marker.sample) / r;
            if (t < start || t > start + window)
                continue;
            const bool selected = anySelected && marker.sample == selectedSample;
            p.setPen(QPen(selected ? m_colours.selectedMarker : m_colours.marker, lineWidth));
            const int x = int((marker.sample - r * start) * pixelsPerSample);
            p.drawLine(x, 0, x, height);
            p.drawText(QRect(x + 2, 0, metrics.horizontalAdvance(marker.label), fontHeight),
                       Qt::AlignLeft | Qt::AlignTop, marker.label);
        }
    }

    // Names last, on a veil of the background: a trace that runs through its
    // row's baseline would otherwise cross out the name standing on it.
    const QList<QString> names = m_provider->getChannelNames();
    QColor veil = m_colours.background;
    veil.setAlpha(200);
    p.setPen(textPen);
    for (int i = 0; i < channels && i < names.size(); ++i) {
        // Above the baseline, yet inside its own row: in a low row the
        // first name would otherwise stand half above the view.
        const int nameBaseline = std::max(baseline(i) - 2, i * rowHeight + metrics.ascent() + 1);
        const QRect box(1, nameBaseline - metrics.ascent(), metrics.horizontalAdvance(names.at(i)) + 2,
                        metrics.ascent() + metrics.descent());
        p.fillRect(box, veil);
        p.drawText(2, nameBaseline, names.at(i));
    }
    p.restore();
}
