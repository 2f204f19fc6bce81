#include "RRStatTable.h"

#include "Experiment.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int kNarrowest = 200;
// A cell's room beside its text: the style's margins each side.
constexpr int kCellPadding = 12;
// The smallest text the rows take to fit the table's height; below it the
// table scrolls.
constexpr int kSmallestPixels = 12;

} // namespace

RRStatTable::RRStatTable(QWidget *parent) : BaseDataSequenceWidget(parent)
{
    m_table = new QTableWidget(this);
    m_table->setFrameStyle(0);
    m_table->setObjectName(QStringLiteral("transparentTable"));
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFixedWidth(kNarrowest);
    addBottomWidget(m_table, Qt::AlignLeft);
    m_table->installEventFilter(this);
}

bool RRStatTable::eventFilter(QObject *watched, QEvent *event)
{
    // A new style sheet (a switch of theme) sets the table's font again to
    // the sheet's own size: the rows take their fitted one back.
    if (watched == m_table && event->type() == QEvent::FontChange)
        fitRows();
    return BaseDataSequenceWidget::eventFilter(watched, event);
}

QString RRStatTable::getTitle() const
{
    return tr("Показатели");
}

void RRStatTable::onExperimentChanged()
{
    if (m_experiment) {
        // A refresh already queued when the page moved to another analysis
        // (or deleted this one) has nothing left to show.
        const QPointer<Experiment> experiment = m_experiment;
        const auto refresh = [this, experiment] {
            if (experiment && experiment == m_experiment)
                setExperiment(experiment);
        };
        connections << connect(experiment, &Experiment::changedSpectrumOffset, this, refresh,
                               Qt::QueuedConnection);
        connections << connect(experiment, &Experiment::statsUpdated, this, refresh, Qt::QueuedConnection);
        if (experiment == m_shown && showValuesInPlace(experiment->calcResults)) {
            fitWidth();
            return;
        }
    }
    m_shown = m_experiment;
    m_table->clear();
    m_table->setRowCount(0);
    if (m_experiment) {
        const QList<CalcResult> &results = m_experiment->calcResults;
        m_table->setRowCount(int(results.size()));
        m_table->setColumnCount(3);
        QStringList names;
        for (const CalcResult &result : results)
            names << result.name;
        m_table->setVerticalHeaderLabels(names);
        m_table->horizontalHeader()->hide();
        m_table->verticalHeader()->hide();
        m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
        for (int row = 0; row < results.size(); ++row) {
            const CalcResult &result = results.at(row);
            const QString cells[] = {result.name, result.valueText(1), result.unit};
            const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
            for (int column = 0; column < 3; ++column) {
                auto *item = new QTableWidgetItem(cells[column]);
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setTextAlignment(alignments[column] | Qt::AlignVCenter);
                if (!result.description.isEmpty())
                    item->setToolTip(result.description);
                m_table->setItem(row, column, item);
            }
            if (!result.description.isEmpty())
                m_table->verticalHeaderItem(row)->setToolTip(result.description);
        }
        fitWidth();
    }
    fitRows();
    update();
}

bool RRStatTable::showValuesInPlace(const QList<CalcResult> &results)
{
    if (m_table->rowCount() != results.size() || m_table->columnCount() != 3)
        return false;
    for (int row = 0; row < results.size(); ++row) {
        const CalcResult &result = results.at(row);
        const QTableWidgetItem *name = m_table->item(row, 0);
        const QTableWidgetItem *unit = m_table->item(row, 2);
        if (!name || !unit || !m_table->item(row, 1) || name->text() != result.name
            || unit->text() != result.unit || name->toolTip() != result.description)
            return false;
    }
    // Only values that changed are set, and only their cells are painted
    // again: after an edit of a peak outside the analysis window none.
    for (int row = 0; row < results.size(); ++row) {
        QTableWidgetItem *value = m_table->item(row, 1);
        const QString text = results.at(row).valueText(1);
        if (value->text() != text)
            value->setText(text);
    }
    return true;
}

void RRStatTable::fitWidth()
{
    // As wide as the longest name, value and unit need (longer in some
    // languages), so none is cut; never narrower than before. Measured
    // in the panel's own font, the largest the rows take.
    const QFontMetrics metrics = fontMetrics();
    int needed = 2 * m_table->frameWidth();
    for (int column = 0; column < 3; ++column) {
        int widest = 0;
        for (int row = 0; row < m_table->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(m_table->item(row, column)->text()));
        needed += widest + kCellPadding;
    }
    setFixedWidth(std::max(kNarrowest, needed));
}

void RRStatTable::fitRows()
{
    // Rows a text line high and a little more (set after the style has given
    // the header its own), in the panel's font where every indicator fits
    // the table's height, else in a smaller one down to a still readable
    // size: the whole list reads at once on a laptop's screen too.
    const int rows = m_table->rowCount();
    QFont font = this->font();
    const int largest = QFontInfo(font).pixelSize();
    const int room = height() - m_table->y();
    for (int pixels = largest;; --pixels) {
        font.setPixelSize(pixels);
        if (rows == 0 || room <= 0 || pixels <= kSmallestPixels || (QFontMetrics(font).height() + 2) * rows <= room)
            break;
    }
    if (m_table->font() != font)
        m_table->setFont(font);
    const int rowHeight = QFontMetrics(font).height() + 2;
    QHeaderView *header = m_table->verticalHeader();
    header->setMinimumSectionSize(rowHeight);
    header->setDefaultSectionSize(rowHeight);
    header->setSectionResizeMode(QHeaderView::Fixed);
}

void RRStatTable::resizeEvent(QResizeEvent *event)
{
    // The table takes the panel's whole width; the base's resize hook has
    // nothing to do here.
    QWidget::resizeEvent(event);
    m_table->setFixedWidth(width());
    fitRows();
}

void RRStatTable::paintReport(QPainter *painter)
{
    const int w = painter->device()->width();
    const int h = painter->device()->height();
    const int m = reportMargin;
    painter->setWorldTransform(QTransform::fromTranslate(2 * m, h / 4.0 + m));
    const double tableHeight = 0.75 * h - 3 * m;
    const int tableWidth = w / 3 - 2 * m;
    const int column = tableWidth / 3;

    painter->setPen(QColor(Qt::gray));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(0, 0, tableWidth, int(tableHeight));
    painter->drawLine(column, 0, column, int(tableHeight));
    painter->drawLine(2 * column, 0, 2 * column, int(tableHeight));

    const int rows = m_table->rowCount();
    if (rows <= 0)
        return;
    const int rowHeight = int(tableHeight / rows);
    const QTextOption right(Qt::AlignRight | Qt::AlignVCenter);
    const QTextOption left(Qt::AlignLeft | Qt::AlignVCenter);
    const auto text = [this](int row, int column) {
        const QTableWidgetItem *item = m_table->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    for (int row = 0; row < rows; ++row) {
        const int y = int(tableHeight / rows * row);
        painter->setPen(QColor(Qt::gray));
        painter->drawLine(0, y, tableWidth, y);
        painter->setPen(QColor(Qt::black));
        const QTableWidgetItem *header = m_table->verticalHeaderItem(row);
        const QString name = header ? header->text().trimmed() : QString();
        painter->drawText(QRectF(0, y, column, rowHeight), name + QLatin1Char(' '), right);
        painter->drawText(QRectF(column, y, column, rowHeight), text(row, 1) + QLatin1Char(' '), right);
        painter->drawText(QRectF(2 * column, y, column, rowHeight), QLatin1Char(' ') + text(row, 2), left);
    }
}
