/*
 * Gives a panel its frame: the header and body layout, the pens and brush, the analysis and unit
 * shown, and the swap to print colours for a report. The setters store the new value before they
 * call the derived panel's hook, so a hook reads the new state from the members. Theme changes
 * rewrite the pens, and a report borrows them for the length of one call.
 */
#include "BaseDataSequenceWidget.h"

#include "ElidedLabel.h"
#include "KavrolinthCommon.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaEnum>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kAccent(QStringLiteral("#CC4444"));
const QColor kReportTitle(QStringLiteral("#115599"));

// What the panels look like on paper, and on a theme that leaves a colour out.
BaseDataSequenceWidget::Colours printColours()
{
    // The values follow the field order of Colours; two swapped ones would still compile.
    return {QColor(Qt::black), QColor(QStringLiteral("#CCCCCC")), QColor(Qt::black),
            QColor(Qt::black), QColor(Qt::white), kAccent};
}

} // namespace

BaseDataSequenceWidget::BaseDataSequenceWidget(QWidget *parent) : FontableWidget(parent)
{
    // Styles are set once here, since applyColours touches colours alone. A QBrush starts without
    // a pattern and would fill nothing.
    m_subTextPen.setStyle(Qt::DashLine);
    m_accentPen.setColor(kAccent);
    m_backgroundBrush.setStyle(Qt::SolidPattern);
    StyleHelper::Link(this, [this] { applyThemeColours(); }, true);
    updateUnitText();
    setFontSize(10);

    m_titleLabel = new ElidedLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("subtext"));
    m_titleLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_headerLayout = new QHBoxLayout;
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(1);
    m_headerLayout->addWidget(m_titleLabel, 100);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->addLayout(m_headerLayout, 0, 0);
    m_gridLayout->setRowStretch(1, 100);
}

void BaseDataSequenceWidget::setExperiment(Experiment *experiment)
{
    // The old handlers go before the pointer changes, and the pointer is set before the hook,
    // which reads m_experiment. The same analysis given again still runs the hook.
    connections.clear();
    m_experiment = experiment;
    onExperimentChanged();
}

void BaseDataSequenceWidget::setDimension(int dimension)
{
    if (dimension == m_dimension)
        return;
    m_dimension = dimension;
    updateUnitText();
    onDimensionChanged();
}

void BaseDataSequenceWidget::updateUnitText()
{
    // valueToKey gives null for a number outside the enum, which leaves the unit text empty. The
    // text is translated at the moment of the call, so a change of language needs a new call:
    // setDimension returns early for an equal value.
    const QMetaEnum units = QMetaEnum::fromType<KavrolinthCommon::DimensionRR>();
    m_unitText = QCoreApplication::translate("DimensionRR", units.valueToKey(m_dimension));
}

BaseDataSequenceWidget::Colours BaseDataSequenceWidget::colours() const
{
    return {m_gridPen.color(), m_subGridPen.color(), m_textPen.color(),
            m_subTextPen.color(), m_backgroundBrush.color(), m_accentPen.color()};
}

void BaseDataSequenceWidget::applyColours(const Colours &colours)
{
    m_gridPen.setColor(colours.grid);
    m_subGridPen.setColor(colours.subGrid);
    m_textPen.setColor(colours.text);
    m_subTextPen.setColor(colours.subText);
    m_backgroundBrush.setColor(colours.background);
    m_accentPen.setColor(colours.accent);
}

void BaseDataSequenceWidget::applyThemeColours()
{
    const Colours print = printColours();
    applyColours({StyleHelper::ThemeColor(QStringLiteral("--n-grid-line"), print.grid),
                  StyleHelper::ThemeColor(QStringLiteral("--n-grid-sub-line"), print.subGrid),
                  StyleHelper::ThemeColor(QStringLiteral("--n-text"), print.text),
                  StyleHelper::ThemeColor(QStringLiteral("--n-sub-text"), print.subText),
                  StyleHelper::ThemeColor(QStringLiteral("--n-bg"), print.background), kAccent});
    // The repaint is asked for here and not in applyColours, so the colour swap of a report
    // schedules none.
    update();
}

void BaseDataSequenceWidget::addHeaderWidget(QWidget *widget)
{
    m_headerLayout->addWidget(widget);
}

void BaseDataSequenceWidget::addBottomWidget(QWidget *widget, Qt::Alignment alignment)
{
    // Row 1 takes the spare height and is a single cell: a second widget added here would share it
    // with the first.
    m_gridLayout->addWidget(widget, 1, 0, 1, 1, alignment);
}

void BaseDataSequenceWidget::renderForReport(QPainter *painter)
{
    // The report device counts in pixels of its own resolution: a size-10
    // panel writes 10-pixel text there, whatever the printer's dots per inch.
    QFont font = getFont();
    font.setPixelSize(qMax(1, font.pointSize()));
    painter->setFont(font);

    const Colours screen = colours();
    applyColours(printColours());
    paintReport(painter);
    applyColours(screen);
}

void BaseDataSequenceWidget::drawReportTitle(QPainter *painter, QRect region, const QTextOption &option)
{
    painter->setPen(kReportTitle);
    // Moves the by-value copy and keeps its size. Charts start at y 0, so with a margin of 20 a
    // top-aligned title begins at -20, clear of the chart.
    region.moveTop(-reportMargin);
    painter->drawText(QRectF(region), getTitle(), option);
}

void BaseDataSequenceWidget::resizeEvent(QResizeEvent *event)
{
    FontableWidget::resizeEvent(event);
    onResized();
}

void BaseDataSequenceWidget::showEvent(QShowEvent *event)
{
    FontableWidget::showEvent(event);
    // The title is fetched at show time because getTitle is pure virtual and cannot be called from
    // the base constructor.
    m_titleLabel->setFullText(getTitle());
    // Measured in the bold face its style sheet gives it.
    m_titleLabel->ensurePolished();
    // Never narrower than the whole title and the header's controls, in any
    // language: a host too narrow for its panels scrolls them instead.
    m_headerLayout->invalidate();
    // The minimum only grows: 100 with a header that needs 140 becomes 140, and a shorter title
    // later keeps 140.
    setMinimumWidth(std::max(minimumWidth(), m_headerLayout->sizeHint().width()));
}
