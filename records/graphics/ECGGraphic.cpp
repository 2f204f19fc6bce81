#include "ECGGraphic.h"

#include "EDFDataProvider.h"
#include "Experiment.h"
#include "GeneralDataGraphic.h"
#include "GraphicMenu.h"
#include "ListEdit.h"
#include "RecordsDialogs.h"
#include "SampleTime.h"
#include "StyleHelper.h"
#include "ValueDisposal.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kEditTolerancePx = 4;
// What a thin line and a small label need to stand out from the background.
constexpr double kMarkerContrast = 3.0;

// Index of the stored time nearest to `time`, -1 when none lies within
// `limit`; the time at index `skip` (removed) is not one of them.
qsizetype nearestWithin(const QList<double> &times, double time, double limit, qsizetype skip = -1)
{
    const qsizetype after = std::lower_bound(times.cbegin(), times.cend(), time) - times.cbegin();
    const qsizetype below = after - 1 == skip ? after - 2 : after - 1;
    const qsizetype above = after == skip ? after + 1 : after;
    qsizetype best = -1;
    double bestDistance = limit;
    for (qsizetype at : {below, above}) {
        if (at < 0 || at >= times.size())
            continue;
        const double distance = std::abs(times.at(at) - time);
        if (distance <= bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

ECGGraphic::ECGGraphic(QWidget *parent)
    : QWidget(parent)
{
    m_graph = new GeneralDataGraphic(this);
    m_graph->setGridVisible(true);
    m_graph->setContextMenuPolicy(Qt::CustomContextMenu);
    m_graph->setMinimumHeight(160);
    m_graph->installEventFilter(this);

    StyleHelper::Link(this, [this] { applyTheme(); }, true);

    connect(m_graph, &GeneralDataGraphic::hoverDraw, this, &ECGGraphic::drawHoverHint,
            Qt::DirectConnection);
    connect(m_graph, &GeneralDataGraphic::markerSelected, this, &ECGGraphic::markerSelected);
    connect(m_graph, &GeneralDataGraphic::onMousePressEvent, this, &ECGGraphic::onGraphPressed);
    connect(m_graph, &QWidget::customContextMenuRequested, this, &ECGGraphic::onContextMenu);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graph, 1);
}

void ECGGraphic::applyTheme()
{
    GeneralDataGraphic::Colours c = m_graph->colours();
    c.background = StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white);
    c.secondLine = StyleHelper::ThemeColor(QStringLiteral("--n-grid-time"), QColor(0xbb, 0xbb, 0xbb));
    c.grid = StyleHelper::ThemeColor(QStringLiteral("--n-grid-line"), QColor(0xee, 0xee, 0xee));
    c.minorGrid = StyleHelper::ThemeColor(QStringLiteral("--n-grid-sub-line"), QColor(0xee, 0xee, 0xee));
    c.text = StyleHelper::ThemeColor(QStringLiteral("--n-text"), QColor(0xee, 0xee, 0xee));
    // Channels beside the ECG stay behind it: the light grey that recedes on
    // white would be the brightest trace on a dark background.
    c.dimmedChannel = c.background.lightness() < 128 ? QColor(0x66, 0x66, 0x66)
                                                     : GeneralDataGraphic::Colours().dimmedChannel;
    // The peaks' blue and the selection's purple are dim on a dark
    // background: there they take a lighter shade of their hue.
    c.marker = StyleHelper::ReadableOn(QColor(0x11, 0x55, 0x99), c.background, kMarkerContrast);
    c.selectedMarker = StyleHelper::ReadableOn(GeneralDataGraphic::Colours().selectedMarker, c.background,
                                               kMarkerContrast);
    c.signal = QColor(0xcc, 0x44, 0x44);
    m_graph->setColours(c);
}

void ECGGraphic::setExperiment(Experiment *experiment)
{
    m_spareMaking.abandon();
    // A day's list goes without the window waiting.
    ValueDisposal::dispose(std::exchange(m_spare, QList<double>()));
    m_experiment = experiment;
    m_provider = experiment ? experiment->dataProvider() : nullptr;
    m_graph->setDataProvider(m_provider);
    m_markersShowPeaks = false;
}

void ECGGraphic::updateMarkers()
{
    if (m_experiment && m_provider)
        m_graph->setMarkers(peakMarkers(m_experiment->peaks, m_provider->getSamplingRate()));
    else
        m_graph->setMarkers({});
    m_markersShowPeaks = m_experiment && m_provider;
}

void ECGGraphic::setMarkers(GeneralDataGraphic::Markers markers)
{
    m_graph->setMarkers(m_provider ? std::move(markers) : GeneralDataGraphic::Markers());
    m_markersShowPeaks = m_experiment && m_provider;
    // Markers made ahead are those of a day's peaks, which the user may
    // edit next.
    if (m_markersShowPeaks)
        keepSpare(QList<double>());
}

void ECGGraphic::keepSpare(QList<double> replaced)
{
    if (!m_experiment)
        return;
    const qsizetype needed = m_experiment->peaks.size() + 1;
    if (replaced.isDetached() && replaced.capacity() >= needed) {
        m_spareMaking.abandon();
        replaced.clear();
        ValueDisposal::dispose(std::exchange(m_spare, std::move(replaced)));
        return;
    }
    if (m_spare.capacity() >= needed || m_spareMaking.isRunning())
        return;
    const qsizetype room = ListEdit::roomToGrow(needed);
    m_spareMaking.start(
        this, QStringLiteral("Peak list room"),
        [room](const BackgroundWork::Control &) {
            // Written once, so that its pages are in place.
            QList<double> list(room, 0.0);
            list.clear();
            return list;
        },
        [this](QList<double> list) {
            if (list.capacity() > m_spare.capacity())
                ValueDisposal::dispose(std::exchange(m_spare, std::move(list)));
        });
}

qint64 ECGGraphic::markerSample(double peak, double rate)
{
    return SampleTime::nearestToMs(peak, rate);
}

void ECGGraphic::moveMarkers(std::optional<double> removed, std::optional<double> added)
{
    const double rate = m_provider->getSamplingRate();
    const QList<double> &peaks = m_experiment->peaks;
    if (removed) {
        // Two peaks may share a sample, and so one marker.
        const qint64 sample = markerSample(*removed, rate);
        const auto next = std::lower_bound(peaks.cbegin(), peaks.cend(), *removed);
        const bool shared = (next != peaks.cend() && markerSample(*next, rate) == sample)
                            || (next != peaks.cbegin() && markerSample(*(next - 1), rate) == sample);
        if (!shared) {
            m_graph->removeMarkerAtSample(sample, false);
            m_graph->updateMarkerStrip(sample, QStringLiteral("R"));
        }
    }
    if (added) {
        const qint64 sample = markerSample(*added, rate);
        m_graph->addMarkerAtSample(sample, QStringLiteral("R"), false);
        m_graph->updateMarkerStrip(sample, QStringLiteral("R"));
    }
    m_graph->updateSelection();
}

GeneralDataGraphic::Markers ECGGraphic::peakMarkers(const QList<double> &peaks, double rate)
{
    GeneralDataGraphic::Markers markers;
    markers.reserve(ListEdit::roomToGrow(peaks.size()));
    const QString label = QStringLiteral("R");
    // Peaks in ascending order (as they are stored) each go at the end; two
    // on one sample share its marker.
    for (double peak : peaks)
        GeneralDataGraphic::placeMarker(markers, markerSample(peak, rate), label);
    return markers;
}

void ECGGraphic::clearMarkers()
{
    m_markersShowPeaks = false;
    m_graph->clearMarkers();
}

void ECGGraphic::setChannel(int channel)
{
    m_graph->setHighlightedChannel(channel);
}

void ECGGraphic::setHorizontalScale(float mmPerSecond)
{
    m_graph->setHorizontalScale(mmPerSecond);
}

void ECGGraphic::setVerticalScale(float mmPerMicrovolt)
{
    m_graph->setVerticalScale(mmPerMicrovolt);
}

void ECGGraphic::selectPeak(int index)
{
    if (!m_experiment || index < 0 || index >= m_experiment->peaks.size())
        return;
    m_graph->setSelectedMarker(index);
    m_graph->centerOn(m_experiment->peaks.at(index) / 1000.0);
}

bool ECGGraphic::hasRate() const
{
    return m_provider && m_provider->getSamplingRate() > 0;
}

qint64 ECGGraphic::movedSample(qint64 sample, double rate, int ms)
{
    double step = 0;
    switch (std::abs(ms)) {
    case 1: step = std::max(rate / 1000.0, 1.0); break;
    case 5: step = rate / 200.0; break;
    case 10: step = rate / 100.0; break;
    default: step = rate * std::abs(ms) / 1000.0; break;
    }
    // A partial step (5 ms at 250 Hz is 1.25 samples) is cut towards the
    // start of the record.
    const double moved = double(sample) + (ms < 0 ? -step : step);
    return qint64(std::trunc(moved));
}

void ECGGraphic::replacePeak(qint64 removeSample, qint64 addSample)
{
    if (!m_experiment || !m_provider)
        return;
    const double rate = m_provider->getSamplingRate();
    if (!(rate > 0) || !std::isfinite(rate))
        return;
    // A stored peak belongs to the sample it lies on: peaks of other tools or
    // of rates whose period is no whole millisecond are not whole
    // milliseconds, so they are matched within half a sample, not by equality.
    const double halfSample = 500.0 / rate;
    QList<double> sorted;
    if (!std::is_sorted(m_experiment->peaks.cbegin(), m_experiment->peaks.cend())) {
        sorted = m_experiment->peaks;
        std::sort(sorted.begin(), sorted.end());
    }
    const QList<double> &before = sorted.isEmpty() ? m_experiment->peaks : sorted;

    const double removal = removeSample >= 0 ? SampleTime::ms(removeSample, rate) : -1;
    const qsizetype removedAt = removeSample >= 0 ? nearestWithin(before, removal, halfSample) : -1;
    std::optional<double> removed;
    if (removedAt >= 0)
        removed = before.at(removedAt);
    double added = -1;
    qsizetype insertedAt = -1;
    if (addSample >= 0) {
        // The sample's own time, as the detection stores a peak: rounded to
        // a whole millisecond it would lie on the next sample where a sample
        // lasts less (at 2000 Hz every other one).
        added = SampleTime::ms(addSample, rate);
        const qsizetype same = nearestWithin(before, added, halfSample, removedAt);
        if (same >= 0)
            added = before.at(same); // the sample holds a peak already: the two merge
        else
            insertedAt = std::lower_bound(before.cbegin(), before.cend(), added) - before.cbegin();
    }
    const bool inserted = insertedAt >= 0;
    // The edited list made in one pass: a day's peaks are copied once, not
    // copied and then moved around the edit, into the memory of the list an
    // earlier edit replaced where no one holds that any more (clear() keeps
    // the room of a list held nowhere else).
    QList<double> times = std::exchange(m_spare, QList<double>());
    times.clear();
    if (times.capacity() < before.size() + 1)
        times.reserve(ListEdit::roomToGrow(before.size() + 1));
    const auto copy = [&times, &before, removedAt](qsizetype from, qsizetype to) {
        if (removedAt >= from && removedAt < to) {
            times.append(before.cbegin() + from, before.cbegin() + removedAt);
            from = removedAt + 1;
        }
        times.append(before.cbegin() + from, before.cbegin() + to);
    };
    const qsizetype split = inserted ? insertedAt : before.size();
    copy(0, split);
    if (inserted)
        times.append(added);
    copy(split, before.size());

    QList<double> replaced = m_experiment->peaks;
    m_experiment->setPeaks(times);
    // A day holds a hundred thousand markers: only those of the edit change.
    if (m_markersShowPeaks && times == m_experiment->peaks)
        moveMarkers(removed, inserted ? std::optional<double>(added) : std::nullopt);
    else
        updateMarkers();
    emit changed();

    const QList<double> &now = m_experiment->peaks;
    if (added >= 0) {
        const auto it = std::lower_bound(now.cbegin(), now.cend(), added);
        m_graph->setSelectedMarker(it == now.cend() || *it != added ? -1 : int(it - now.cbegin()));
    } else if (removeSample >= 0) {
        const auto later = std::upper_bound(now.cbegin(), now.cend(), removal);
        if (later != now.cend())
            m_graph->setSelectedMarker(std::max(0, int(later - now.cbegin()) - 1));
    }
    if (m_experiment && replaced.constData() != m_experiment->peaks.constData())
        keepSpare(std::move(replaced));
}

void ECGGraphic::drawHoverHint(QPainter &p, int x, int y)
{
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    QFont font = p.font();
    font.setPixelSize(14);
    if (keys & Qt::AltModifier) {
        p.setFont(font);
        p.setPen(QColor(0x42, 0xa6, 0x1b));
        p.drawLine(x, 0, x, m_graph->height());
        p.drawText(x + 4, y, QStringLiteral("+ ") + tr("Добавить пик"));
        return;
    }
    qint64 sample = -1;
    double seconds = 0;
    QList<float> values;
    QMap<qint64, QString> near;
    m_graph->sampleInfoAt(x, sample, seconds, values, near, kEditTolerancePx);
    if (near.isEmpty())
        return;
    p.setFont(font);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int peakX = m_graph->sampleToX(near.firstKey());
    p.setPen(QColor(0x00, 0xcc, 0xff));
    p.drawLine(peakX, 0, peakX, m_graph->height());
    if (keys & Qt::ControlModifier) {
        p.setPen(QColor(0xcc, 0x33, 0x00));
        p.drawText(x, y, QStringLiteral("- ") + tr("Удалить пик"));
    }
}

void ECGGraphic::onGraphPressed(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !hasRate())
        return;
    qint64 sample = -1;
    double seconds = 0;
    QList<float> values;
    QMap<qint64, QString> near;
    m_graph->sampleInfoAt(int(event->position().x()), sample, seconds, values, near, kEditTolerancePx);
    if (event->modifiers() == Qt::AltModifier)
        replacePeak(-1, sample);
    else if (event->modifiers() == Qt::ControlModifier)
        replacePeak(near.isEmpty() ? sample : near.firstKey(), -1);
}

void ECGGraphic::onContextMenu(const QPoint &pos)
{
    if (!hasRate())
        return;
    if (m_tactilePeak >= 0) {
        qint64 sample = -1;
        double seconds = 0;
        QList<float> values;
        QMap<qint64, QString> near;
        m_graph->sampleInfoAt(pos.x(), sample, seconds, values, near, kEditTolerancePx);
        const qint64 peak = m_tactilePeak;
        m_tactilePeak = -1;
        replacePeak(peak, sample);
        return;
    }
    GraphicMenu menu(pos, m_provider, m_graph, this);
    RecordsDialogs::current().exec(&menu, QCursor::pos());
}

bool ECGGraphic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_graph && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Some platforms turn Alt + wheel into a horizontal turn.
        int d = int(std::lround(wheel->angleDelta().x() / 120.0));
        if (d == 0)
            d = int(std::lround(wheel->angleDelta().y() / 120.0));
        if (wheel->modifiers() == Qt::ControlModifier) {
            emit updateXscale(d);
            wheel->accept();
            return true;
        }
        if (wheel->modifiers() == Qt::AltModifier) {
            emit updateYscale(d);
            wheel->accept();
            return true;
        }
        wheel->ignore();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}
