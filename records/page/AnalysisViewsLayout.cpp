/*
 * Divides the height of a three-pane splitter, either from stored proportions or from what the
 * signal view needs. The constructor loads the stored heights into m_chosen; a drag of a handle
 * replaces and saves them. The event filter and fit() both lead to apply(), which takes the
 * proportional branch as soon as m_chosen holds anything.
 */
#include "AnalysisViewsLayout.h"

#include "DravisoneSettings.h"
#include "GeneralDataGraphic.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

namespace {

// Lines of text a channel row holds: its name above the baseline and the
// trace's swing below it, with the charts under the view still readable.
constexpr int kChannelLines = 2;

} // namespace

AnalysisViewsLayout::AnalysisViewsLayout(QSplitter *views, DravisoneSettings *settings,
                                         std::function<int()> channels, QObject *parent)
    : QObject(parent), m_views(views), m_settings(settings), m_channels(std::move(channels))
{
    m_chosen = parseHeights(m_settings->getRecordsPageViews());
    m_views->installEventFilter(this);
    // setSizes() does not emit splitterMoved, so the heights apply() sets are not saved as the
    // user's choice.
    connect(m_views, &QSplitter::splitterMoved, this, [this] {
        m_chosen = m_views->sizes();
        m_settings->setRecordsPageViews(heightsText(m_chosen));
    });
}

QList<int> AnalysisViewsLayout::fittedHeights(int height, int channels, int channelRoom, int signalExtra,
                                              int intervallogramMinimum, int panelRowMinimum)
{
    if (height <= 0)
        return {};
    const int need = std::max(1, channels) * channelRoom + signalExtra;
    const int most = height - intervallogramMinimum - panelRowMinimum;
    // The third wins when the minimums leave less than that. With height 900, need 510 and
    // minimums 150 and 200, most is 550 and signal 510; the remaining 390 splits into 156 and 234.
    const int signal = std::max(height / 3, std::min(need, most));
    const int rest = height - signal;
    const int intervallogram = std::max(intervallogramMinimum, rest * 2 / 5);
    return {signal, intervallogram, std::max(0, rest - intervallogram)};
}

QString AnalysisViewsLayout::heightsText(const QList<int> &heights)
{
    QStringList parts;
    for (int h : heights)
        parts << QString::number(h);
    return parts.join(QLatin1Char(','));
}

QList<int> AnalysisViewsLayout::parseHeights(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return {};
    QList<int> heights;
    for (const QString &part : parts) {
        bool ok = false;
        const int h = part.trimmed().toInt(&ok);
        // One unreadable or non-positive part discards the whole text, so stored heights cannot
        // give apply() a zero total to divide by.
        if (!ok || h <= 0)
            return {};
        heights << h;
    }
    return heights;
}

void AnalysisViewsLayout::fit()
{
    apply();
}

bool AnalysisViewsLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_views && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        apply();
    // The event is passed on, so the splitter still handles it itself.
    return QObject::eventFilter(watched, event);
}

void AnalysisViewsLayout::apply()
{
    if (m_views->count() != 3)
        return;
    const int height = m_views->height() - 2 * m_views->handleWidth();
    if (height <= 0)
        return;
    if (!m_chosen.isEmpty()) {
        // The proportions the user chose, at the page's present height.
        const double total = m_chosen.at(0) + m_chosen.at(1) + m_chosen.at(2);
        const int signal = int(height * m_chosen.at(0) / total);
        const int intervallogram = int(height * m_chosen.at(1) / total);
        // The last pane takes what truncation left, so the three sum to height: equal shares of
        // 301 give 100, 100 and 101.
        m_views->setSizes({signal, intervallogram, height - signal - intervallogram});
        return;
    }
    QWidget *signal = m_views->widget(0);
    const int line = signal->fontMetrics().height();
    m_views->setSizes(fittedHeights(height, m_channels(), kChannelLines * line,
                                    line + GeneralDataGraphic::kScrollHeight,
                                    m_views->widget(1)->minimumSizeHint().height() + 3 * line,
                                    m_views->widget(2)->minimumSizeHint().height()));
}
