/*
 * Shows figures for each channel and rhythm over a chosen time range, one table row per channel. A
 * new data provider rebuilds the rows and creates one analyzer per channel; row, channel and
 * analyzer share the same index. A change of range or setting leads to calculate(), which hands
 * each analyzer its channel's samples. The analyzers answer through a queued signal, and fillRow()
 * turns the last spectrum into cell texts with rhythmValue(). The range lives in the base class in
 * milliseconds, and the time edits are kept in step with it.
 */
#include "SpectrumAnalysisWidget.h"

#include "GeneralDataProvider.h"
#include "NScrollViewer.h"
#include "PropertyListControl.h"
#include "SpectrumAnalyzer.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "TimeEdit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace {

// Gives the milliseconds since midnight, so 00:01:30 is 90000; an invalid time counts as 0.
int timeMs(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

// Each value is widened to double before it is squared, so large floats neither overflow nor lose
// digits. {3, 4} gives 25 with squares and 7 without; an empty list gives 0.
double sumOf(const QList<float> &values, bool squares)
{
    double total = 0;
    for (float value : values)
        total += squares ? double(value) * value : double(value);
    return total;
}

// Without a translation Qt returns the key itself. explanationText() relies on this to tell a
// missing text from a present one.
QString calcVarText(const QByteArray &key)
{
    return QCoreApplication::translate("SpectrumCalcVar", key.constData());
}

} // namespace

// The order here is the order of the table's columns, and the names are the keys under which the
// analyzer's results are looked up. rhythmValue() reads the key "sum" as the total, so no rhythm
// may take that name.
const QList<SpectrumAnalysisWidget::RhythmColumn> &SpectrumAnalysisWidget::rhythmColumns()
{
    static const QList<RhythmColumn> columns{{"alpha", 8, 14, "#7C2"},
                                             {"beta", 14, 35, "#C21"},
                                             {"theta", 4, 8, "#28D"},
                                             {"delta", 0.5f, 4, "#657"},
                                             {"gamma", 35, 50, "#EB0"}};
    return columns;
}

SpectrumAnalysisWidget::SpectrumAnalysisWidget(QWidget *parent)
    : ViewRecordPanel(parent)
{
    auto *grid = new QGridLayout(this);
    m_settings = new SpectrumAnalisysSettings(this);
    // Loaded before the signals are connected, so the initial values start no calculation.
    m_settings->reload();
    m_fromEdit = new TimeEdit(this);
    m_toEdit = new TimeEdit(this);
    m_fromEdit->setWrapping(true);
    m_toEdit->setWrapping(true);

    // Queued, so that calculate() runs from the event loop after the setter has returned, and not
    // while this constructor still has no table.
    connect(m_settings, &SpectrumAnalisysSettings::changedCalcType, this, &SpectrumAnalysisWidget::calculate,
            Qt::QueuedConnection);
    connect(m_settings, &SpectrumAnalisysSettings::changedHannWindowSize, this,
            &SpectrumAnalysisWidget::calculate, Qt::QueuedConnection);

    auto *info = new QPushButton(this);
    info->setFlat(true);
    // The line icon is drawn in the ink colour; the dark theme needs it light.
    StyleHelper::SetButtonIcon(info, QStringLiteral(":/Images/information-outline.svg"), QStringLiteral("#FFF"));
    info->setText(QString());
    info->setToolTip(tr("Расшифровка и математика"));
    info->setCursor(Qt::PointingHandCursor);
    connect(info, &QPushButton::clicked, this, [this] { showExplanation(); });

    auto *range = new QHBoxLayout;
    range->setContentsMargins(0, 0, 0, 0);
    range->addWidget(new QLabel(tr("from"), this));
    range->addWidget(m_fromEdit);
    range->addWidget(new QLabel(tr("to"), this));
    range->addWidget(m_toEdit);
    range->addWidget(info, 100, Qt::AlignRight);
    grid->addLayout(range, 0, 0);
    grid->addWidget(new PropertyListControl(m_settings, QString(), PropertyListControl::AllCategories, nullptr),
                    1, 0);
    m_table = new QTableWidget(this);
    grid->addWidget(m_table, 3, 0);
    grid->setRowStretch(3, 100);

    // An edit's change goes through the base class setter, which stores it and calls
    // onRangeChanged(). Connected last, when the table that calculate() writes to exists.
    connect(m_fromEdit, &QTimeEdit::timeChanged, this, [this](QTime time) { setStartMs(timeMs(time)); });
    connect(m_toEdit, &QTimeEdit::timeChanged, this, [this](QTime time) { setEndMs(timeMs(time)); });
}

QString SpectrumAnalysisWidget::panelTitle() const
{
    return tr("SpectrumTable");
}

QString SpectrumAnalysisWidget::panelIconPath() const
{
    return QStringLiteral(":/Images/spectrum-table.svg");
}

// Rebuilds everything that depends on the record. Without a provider the table stays empty and the
// rate 0, which also stops calculate().
void SpectrumAnalysisWidget::onDataProviderChanged()
{
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    qDeleteAll(m_analyzers);
    m_analyzers.clear();
    m_channelNames.clear();
    m_rate = 0;
    if (!m_provider)
        return;

    m_channelNames = m_provider->getChannelNames();
    m_rate = m_provider->getSamplingRate();
    // The limit is applied while the value is still a double, so a very long record cannot
    // overflow the int. 90.5 s gives 90500.
    const int durationMs = int(std::min<double>(m_provider->getDurationSeconds() * 1000.0, TimeEdit::maximumMs()));
    // If a new limit changes an edit's time, onRangeChanged() runs right here. The analyzer list
    // is still empty then, so calculate() has no channel to go through.
    m_fromEdit->setMaxMsAndAutoFormat(durationMs, true);
    m_toEdit->setMaxMsAndAutoFormat(durationMs, true);

    const QList<RhythmColumn> &rhythms = rhythmColumns();
    m_table->setRowCount(int(m_channelNames.size()));
    m_table->setVerticalHeaderLabels(m_channelNames);
    m_table->verticalHeader()->setSectionsMovable(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // At least 32 px, and wider for a channel name that would be cut off
    // ("Swing" showing as "Swi"): the table sizes the header to its names.
    m_table->verticalHeader()->setMinimumWidth(32);
    QStringList columns;
    for (const RhythmColumn &rhythm : rhythms)
        columns.append(QString::fromLatin1(rhythm.name));
    // Stays the last column: fillRow() writes only the rhythm columns before it, and calculate()
    // finds it as columnCount() - 1.
    columns.append(tr("Amplitude"));
    m_table->setColumnCount(int(columns.size()));
    m_table->setHorizontalHeaderLabels(columns);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            // Every cell gets its item now, because later updates only change the text of existing
            // items and skip a cell without one.
            auto *item = new QTableWidgetItem(QStringLiteral("-"));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setBackground(column < rhythms.size() ? QColor(rhythms.at(column).colour).lighter(200)
                                                        : QColor(0xCC, 0xCC, 0xCC));
            // The cells are light in either theme: their text stays dark.
            item->setForeground(QColor(0x20, 0x20, 0x20));
            m_table->setItem(row, column, item);
        }
    }

    for (int i = 0; i < m_channelNames.size(); ++i) {
        auto *analyzer = new SpectrumAnalyzer(this);
        for (const RhythmColumn &rhythm : rhythms)
            analyzer->addRhythm(QString::fromLatin1(rhythm.name), rhythm.from, rhythm.to);
        analyzer->setDataFrequency(m_rate);
        analyzer->setSmoothingWindowPercent(float(m_settings->getHannWindowSize()));
        // Provisional: calculate() sets the real window before it adds samples.
        analyzer->setWindowSize(1);
        analyzer->setWindowStep(0);
        analyzer->setChannelName(m_channelNames.at(i));
        // The row number is captured with the analyzer, so the result finds its row. Being queued,
        // it arrives after calculate() has returned and replaces the dashes set there.
        connect(analyzer, &SpectrumAnalyzer::spectrumRhythmsCalculated, this,
                [this, i, analyzer] { fillRow(i, analyzer); }, Qt::QueuedConnection);
        m_analyzers.append(analyzer);
    }
}

// Runs after either end has been stored, whether by an edit or by a direct call of a setter, and
// brings the edits in line with the stored values.
void SpectrumAnalysisWidget::onRangeChanged()
{
    if (timeMs(m_fromEdit->time()) != m_startMs) {
        // Without the blocker setTime() would emit timeChanged, enter the setter again and
        // calculate a second time.
        const QSignalBlocker block(m_fromEdit);
        m_fromEdit->setTime(QTime::fromMSecsSinceStartOfDay(m_startMs));
    }
    if (timeMs(m_toEdit->time()) != m_endMs) {
        const QSignalBlocker block(m_toEdit);
        m_toEdit->setTime(QTime::fromMSecsSinceStartOfDay(m_endMs));
    }
    // The amplitudes are already written when listeners hear of the range. An empty or reversed
    // range is announced too, with dashes in the table.
    calculate();
    emit dataRangeSelected(m_startMs, m_endMs);
}

void SpectrumAnalysisWidget::setAllCells(const QString &text)
{
    for (int row = 0; row < m_table->rowCount(); ++row)
        for (int column = 0; column < m_table->columnCount(); ++column)
            if (QTableWidgetItem *item = m_table->item(row, column))
                item->setText(text);
}

// Restarts the figures of all channels for the current range. Amplitudes are written directly,
// while rhythm cells follow through the analyzers' queued signal.
void SpectrumAnalysisWidget::calculate()
{
    // A calculation that completes no spectrum (too few samples) must not
    // leave the previous range's figures standing.
    setAllCells(QStringLiteral("-"));
    const double length = (m_endMs - m_startMs) / 1000.0;
    // Written as a negation so that a rate of NaN is turned away as well as zero or a negative
    // one.
    if (length <= 0 || !m_provider || !(m_rate > 0))
        return;
    for (int i = 0; i < m_analyzers.size(); ++i) {
        const QList<float> samples =
            m_provider->getSingleChannelDataSeconds(uint(i), m_startMs / 1000.0, m_endMs / 1000.0);
        SpectrumAnalyzer *analyzer = m_analyzers.at(i);
        analyzer->setOutputRhythmsValues(true);
        // The window is the samples the provider delivers for the range:
        // seconds rounded to samples by the analyzer and truncated by the
        // provider can differ by one, which would leave the window unfilled.
        // Each setter empties the analyzer's buffer, so no calculation mixes
        // in samples of an earlier one.
        analyzer->setWindowSize(samples.isEmpty() ? float(length) : float(samples.size()) / m_rate);
        analyzer->setSmoothingWindowPercent(float(m_settings->getHannWindowSize()));
        // Has to come after the setters above, since they would throw the samples away again.
        analyzer->addDataSample(samples);
        if (!samples.isEmpty()) {
            // The amplitude is half the distance between the extremes: samples from -30 to 50 give
            // ±40. The check for an empty list comes first, as there would be no extremes to
            // dereference.
            const auto [low, high] = std::minmax_element(samples.cbegin(), samples.cend());
            if (QTableWidgetItem *item = m_table->item(i, m_table->columnCount() - 1))
                item->setText(QStringLiteral("±") + TextHelper::numToStr((double(*high) - *low) / 2.0, 1, false));
        }
    }
}

// NaN stands for "no value" and becomes a dash in fillRow(). A rhythm missing from the results has
// an empty list, so its plain sums are 0 and its maximum is NaN.
double SpectrumAnalysisWidget::rhythmValue(SpectrumAnalyzer *analyzer, const QString &rhythm,
                                           SpectrumAnalisysSettings::SpectrumCalcVar type)
{
    const QMap<QString, QList<float>> values = analyzer->getLastRhythmsValues();
    const QList<float> bins = values.value(rhythm);
    const double step = analyzer->getFrequencyStep();
    switch (type) {
    case SpectrumAnalisysSettings::PowerIndex: {
        // Share of the squares in percent: bins {3, 4} give 25, and with a total of 100 the result
        // is 25. A total of zero, as from a flat signal, has no share.
        const double all = sumOf(values.value(QStringLiteral("sum")), true);
        return all > 0 ? sumOf(bins, true) * 100.0 / all : std::nan("");
    }
    case SpectrumAnalisysSettings::Power:
        return sumOf(bins, true);
    case SpectrumAnalisysSettings::PowerSum:
        // Divides by the bin width, so squares of 25 at a step of 0.5 give 50.
        return step > 0 ? sumOf(bins, true) / step : std::nan("");
    case SpectrumAnalisysSettings::Sum:
        return sumOf(bins, false);
    case SpectrumAnalisysSettings::Percentage:
        return analyzer->getLastRhythms().value(rhythm, std::nanf(""));
    case SpectrumAnalisysSettings::Integral:
        // Takes each bin as a rectangle one step wide: {3, 4} at a step of 0.5 gives 3.5.
        return sumOf(bins, false) * step;
    case SpectrumAnalisysSettings::Maximum:
        return bins.isEmpty() ? std::nan("") : double(*std::max_element(bins.cbegin(), bins.cend()));
    case SpectrumAnalisysSettings::Dominant:
        return analyzer->calcMaximumDominantFrequency(rhythm, 0);
    case SpectrumAnalisysSettings::DominantCoarse:
        return analyzer->calcMaximumDominantFrequency(rhythm, 0.05);
    case SpectrumAnalisysSettings::WeightedAverage:
        return analyzer->calcWeightedAverageFrequency(rhythm);
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn about
    // an enumerator the switch leaves out.
    return std::nan("");
}

// The calculation type is read when the queued call runs, so the row follows the setting as it is
// then.
void SpectrumAnalysisWidget::fillRow(int row, SpectrumAnalyzer *analyzer)
{
    const auto type = m_settings->getCalcType();
    const QList<RhythmColumn> &rhythms = rhythmColumns();
    for (int column = 0; column < rhythms.size(); ++column) {
        const double value = rhythmValue(analyzer, QString::fromLatin1(rhythms.at(column).name), type);
        if (QTableWidgetItem *item = m_table->item(row, column))
            item->setText(std::isfinite(value) ? TextHelper::numToStr(value, 2, false) : QStringLiteral("-"));
    }
}

// Builds the numbers of the current range first, then one section per calculation type. Without
// analyzers the numbers are left out.
QString SpectrumAnalysisWidget::explanationText() const
{
    QString text = QStringLiteral("<div style=\"margin: 20px\"><p>")
        + QCoreApplication::translate("SpectrumAnalisysSettings", "Introduction");
    if (!m_analyzers.isEmpty()) {
        const double lengthMs = m_endMs - m_startMs;
        // The fraction is cut off: 10010 ms at 250 Hz is 2502.5, shown as 2502. A reversed range
        // gives a negative count and skips the spectrum lines.
        const int count = int(lengthMs * m_rate / 1000.0);
        const auto line = [&text](const QString &formula, const QString &meaning) {
            text += QStringLiteral("<br><b>") + formula + QStringLiteral("</b> - ") + meaning;
        };
        line(QStringLiteral("f = ") + TextHelper::numToStr(m_rate, 2, false) + QLatin1Char(' ') + tr("Гц"),
             tr("частота дискретизации"));
        line(QStringLiteral("t = ") + TextHelper::numToStr(lengthMs / 1000.0, 2, false) + QLatin1Char(' ') + tr("c"),
             tr("выбранное время"));
        line(QStringLiteral("n = (f*t) = ") + QString::number(count), tr("отсчётов данных"));
        if (count >= 1) {
            // The first analyzer speaks for all, since they share rate and range. For n = 2502 the
            // transform has 4096 samples and 2049 frequencies, and 2049 * 2 - 2 leads back to
            // 4096.
            const SpectrumAnalyzer *first = m_analyzers.first();
            const int frequencies = int(first->getFrequencies().size());
            // The transform takes the next power of two at or above n.
            line(QStringLiteral("n' = 2^ceil(log(n)/log(2)) = ") + QString::number(frequencies * 2 - 2),
                 tr("отсчётов данных для Фурье преобразований (степень двойки)"));
            line(QStringLiteral("s = n'/2 + 1 = ") + QString::number(frequencies),
                 tr("размер спектра (количество столбцов)"));
            line(QStringLiteral("Δ = (f/n') = ") + TextHelper::numToStr(first->getFrequencyStep(), 2, false)
                     + QLatin1Char(' ') + tr("Гц"),
                 tr("дискрет спектра (величина x одного столбца)"));
        }
    }
    text += QStringLiteral("</p>");
    // The enumerator names serve as translation keys, for example "Power", "PowerFull" and
    // "PowerDescription". Renaming an enumerator therefore loses its texts, and a new one gets a
    // section by itself.
    const QMetaEnum calcVars = QMetaEnum::fromType<SpectrumAnalisysSettings::SpectrumCalcVar>();
    for (int i = 0; i < calcVars.keyCount(); ++i) {
        const QByteArray key(calcVars.key(i));
        const QString title = calcVarText(key);
        text += QStringLiteral("<p><br/><b>") + title + QStringLiteral("</b><br/>");
        const QByteArray fullKey = key + "Full";
        const QString full = calcVarText(fullKey);
        // Left out when it has no translation or would only repeat the title.
        if (full != QString::fromLatin1(fullKey) && full != title)
            text += QStringLiteral("<i>") + full + QStringLiteral("</i><br/>");
        const QByteArray descriptionKey = key + "Description";
        const QString description = calcVarText(descriptionKey);
        if (description != QString::fromLatin1(descriptionKey)) {
            QString html = description;
            // Rich text folds plain line breaks into spaces, so they are turned into tags.
            html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
            text += html;
        }
        text += QStringLiteral("<br/></p>");
    }
    text += QStringLiteral("</div>");
    return text;
}

// The text is fixed when the dialog opens and does not follow later changes. The returned dialog
// deletes itself on closing, so callers must not keep a plain pointer to it.
QDialog *SpectrumAnalysisWidget::showExplanation()
{
    // The guarded pointer is null once a closed dialog has been deleted, so only one that still
    // exists is replaced.
    if (m_explanation)
        m_explanation->deleteLater();
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Расшифровка и математика"));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/Images/information-outline.svg")));
    auto *grid = new QGridLayout(dialog);
    auto *viewer = new NScrollViewer(Qt::Vertical, dialog);
    auto *label = new QLabel(explanationText(), viewer);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setMinimumSize(800, 600);
    label->setContentsMargins(20, 20, 20, 20);
    viewer->addWidget(label);
    grid->addWidget(viewer, 0, 0);
    // Modality has to be set before the window is shown; show() then returns at once, unlike
    // exec().
    dialog->setModal(true);
    dialog->show();
    m_explanation = dialog;
    return dialog;
}
