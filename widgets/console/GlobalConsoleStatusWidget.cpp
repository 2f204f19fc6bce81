/*
 * Shows names and values from GlobalConsole in a two-column grid, either averages or statuses
 * depending on the type given at construction. refill() rebuilds the rows from the console's name
 * list and ends in updateAll(), which pulls the current values. Between rebuilds the console's
 * signals push single values into update(), which finds the label by name. Averages pass through
 * formatted() on both paths, so they share one precision.
 */
#include "GlobalConsoleStatusWidget.h"

#include "GlobalConsole.h"
#include "StyleHelper.h"

#include <QGridLayout>
#include <QLabel>

GlobalConsoleStatusWidget::GlobalConsoleStatusWidget(ViewType type, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{
    m_layout = new QGridLayout(this);
    refill();
    // A window left open across a theme switch keeps its names readable.
    StyleHelper::Link(
        this,
        [this] {
            // Names sit at the even positions of m_widgets and values at the odd ones, hence the
            // step of two; refill() has to keep that order.
            for (qsizetype i = 0; i < m_widgets.size(); i += 2)
                m_widgets.at(i)->setStyleSheet(nameStyle());
        },
        false);
    GlobalConsole *console = GlobalConsole::Instance();
    // Queued delivery makes the slots run from this widget's event loop, so labels are touched on
    // its own thread whichever thread emits.
    if (m_type == Averages) {
        m_connections << connect(console, &GlobalConsole::newAverageName, this,
                                 &GlobalConsoleStatusWidget::refill, Qt::QueuedConnection);
        m_connections << connect(console, &GlobalConsole::updatedAverage, this,
                                 qOverload<QString, double>(&GlobalConsoleStatusWidget::update),
                                 Qt::QueuedConnection);
    } else {
        m_connections << connect(console, &GlobalConsole::newStatusName, this,
                                 &GlobalConsoleStatusWidget::refill, Qt::QueuedConnection);
        m_connections << connect(console, &GlobalConsole::updatedStatus, this,
                                 qOverload<QString, QString>(&GlobalConsoleStatusWidget::update),
                                 Qt::QueuedConnection);
    }
}

QString GlobalConsoleStatusWidget::valueText(const QString &name) const
{
    const QLabel *label = m_labels.value(name);
    return label ? label->text() : QString();
}

QString GlobalConsoleStatusWidget::nameStyle()
{
    return QStringLiteral("color: ") + StyleHelper::ThemeValue(QStringLiteral("--n-link-text"), QStringLiteral("#159"));
}

void GlobalConsoleStatusWidget::refill()
{
    // Deleting a label also takes it out of the layout. m_labels points to the same objects, so
    // both containers are emptied before new rows are added.
    qDeleteAll(m_widgets);
    m_widgets.clear();
    m_labels.clear();

    const QList<QString> names =
        m_type == Status ? GlobalConsole::getStatusNames() : GlobalConsole::getAverageNames();
    const QString style = nameStyle();
    int row = 0;
    for (const QString &name : names) {
        auto *nameLabel = new QLabel(name, this);
        nameLabel->setStyleSheet(style);
        auto *valueLabel = new QLabel(this);
        m_layout->addWidget(nameLabel, row, 0);
        m_layout->addWidget(valueLabel, row, 1, 1, 1, Qt::AlignRight);
        m_labels.insert(name, valueLabel);
        m_widgets << nameLabel << valueLabel;
        ++row;
    }
    updateAll();
}

void GlobalConsoleStatusWidget::update(QString name, QString value)
{
    if (QLabel *label = m_labels.value(name))
        label->setText(value);
}

void GlobalConsoleStatusWidget::update(QString name, double value)
{
    update(name, formatted(value));
}

void GlobalConsoleStatusWidget::updateAll()
{
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        // update() only looks labels up and leaves m_labels unchanged, so the iterator stays valid
        // during the loop.
        const QString value = m_type == Status ? GlobalConsole::getStatus(it.key())
                                               : formatted(GlobalConsole::getAverage(it.key()));
        update(it.key(), value);
    }
}

void GlobalConsoleStatusWidget::setPrecision(uchar precision)
{
    m_precision = precision;
}

QString GlobalConsoleStatusWidget::formatted(double value) const
{
    // Fixed notation with m_precision decimals: at the default of 2, 3.14159 gives "3.14" and 5
    // gives "5.00".
    return QString::number(value, 'f', m_precision);
}
