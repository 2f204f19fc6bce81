/*
 * Shows the latest pulse range on a menu button and the recent ones in its menu, as a list and a
 * chart. Each signal of the calculator sets the button through showRange and then rebuilds the
 * menu from the calculator's whole history in updateHistory, so nothing is accumulated here. A
 * minimum of 0 stands for a period without a range throughout.
 */
#include "PulseRangeViewer.h"

#include "PulseRangeCalculator.h"
#include "PulseRangeStatsViewer.h"

#include <QHBoxLayout>
#include <QLabel>

PulseRangeViewer::PulseRangeViewer(PulseRangeCalculator *calculator, QWidget *parent)
    : MenuButton(QIcon(), QString(), parent)
    , m_calculator(calculator)
    , m_connections(QStringLiteral("PulseRangeViewer"))
{
    // Without a calculator the chart and the history label stay null, which updateHistory checks
    // for.
    if (!calculator)
        return;
    setFlat(true);
    setContentsMargins(0, 0, 0, 0);
    setIconSize(QSize(24, 24));
    setStyleSheet(QStringLiteral("QPushButton { background: transparent } QPushButton::menu-indicator { width: 0; image: none }"));

    auto *container = new QWidget;
    container->setMinimumSize(400, 240);
    container->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chart = new PulseRangeStatsViewer(container);
    m_history = new QLabel(container);
    m_history->setAlignment(Qt::AlignTop);
    m_history->setStyleSheet(QStringLiteral("padding-top: 30px"));
    layout->addWidget(m_chart, 100);
    layout->addWidget(m_history, 0, Qt::AlignTop);
    addWidgetToMenu(container);

    // A viewer made while the calculator runs (a second device window)
    // starts from the last period, not from nothing until the next one.
    const QList<PulseRangeSample> history = calculator->history();
    showRange(history.isEmpty() ? 0 : history.last().min, history.isEmpty() ? 0 : history.last().max);
    updateHistory();
    m_connections.append(connect(calculator, &PulseRangeCalculator::pulseRangeCalculated, this,
                                 [this](int min, int max) {
                                     showRange(min, max);
                                     updateHistory();
                                 }),
                         calculator, this);
}

PulseRangeViewer::~PulseRangeViewer()
{
    // The connected lambda uses this object, so it is cut off before the members go.
    m_connections.clear();
}

QIcon PulseRangeViewer::onIcon()
{
    static const QIcon icon(QStringLiteral(":/Images/pulse-range.svg"));
    return icon;
}

QIcon PulseRangeViewer::offIcon()
{
    static const QIcon icon(QStringLiteral(":/Images/pulse-range-off.svg"));
    return icon;
}

void PulseRangeViewer::showRange(int min, int max)
{
    // Only the minimum decides: 58 and 92 give "92/58", while a minimum of 0 gives "-/-" and the
    // off icon whatever the maximum is.
    m_hasRange = min != 0;
    if (m_hasRange)
        setText(QString::number(max) + QLatin1Char('/') + QString::number(min));
    else
        setText(QStringLiteral("-/-"));
    setIcon(m_hasRange ? onIcon() : offIcon());
}

void PulseRangeViewer::updateHistory()
{
    if (!m_calculator || !m_history)
        return;
    const QList<PulseRangeSample> history = m_calculator->history();
    QString text;
    QList<PulseRangeSample> newest;
    // Walks from the newest sample back until ten usable ones are found. Samples without a range
    // do not count towards the ten: of 12 samples with 3 empty ones, 9 are listed.
    for (qsizetype i = history.size() - 1; i >= 0 && newest.size() < 10; --i) {
        const PulseRangeSample &range = history.at(i);
        if (range.min == 0)
            continue;
        text += QStringLiteral("<i>") + range.time.toString(QStringLiteral("HH:mm")) + QStringLiteral("</i> ")
            + QString::number(range.max) + QLatin1Char('/') + QString::number(range.min) + QStringLiteral("<br/>");
        newest.append(range);
    }
    m_history->setText(text);
    // The chart gets the same samples as the list, newest first, and an empty list when the
    // history was cleared.
    m_chart->setSamples(newest);
}
