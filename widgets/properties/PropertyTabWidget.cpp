#include "PropertyTabWidget.h"

#include "AbstractSettings.h"
#include "PropertyGroups.h"
#include "PropertyListControl.h"

#include <QGridLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

PropertyTabWidget::PropertyTabWidget(AbstractSettings *settings, QWidget *parent)
    : BasePropertyListWidget(parent)
{
    if (!settings)
        return;
    tabWidget = new QTabWidget(this);
    grid->addWidget(tabWidget, 0, 0);
    // Each grid is made on the page stack it is shown in: a built grid moved
    // there would have every editor styled again.
    auto *pages = tabWidget->findChild<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // A disabled tab takes no room in the bar.
    tabWidget->setStyleSheet(QStringLiteral("QTabBar::tab:disabled {width: 0px; color: transparent; background: transparent;}"));
    groups = new PropertyGroups(groupPropertiesByCategory(settings->metaDescriptor()));

    for (const QString &category : std::as_const(groups->categoryNames)) {
        auto *control = new PropertyListControl(settings, category, PropertyListControl::SingleCategory, pages);
        control->setManageCategoryVisibility(true);
        control->setContentsMargins(8, 8, 8, 8);
        const int index = tabWidget->addTab(control, translatedCategoryTitle(category));
        tabWidget->tabBar()->setTabData(index, category);
        controls.append(control);

        // The tab is looked up when the count changes, not remembered: tabs
        // can be moved after they are made.
        QPointer<QTabWidget> tabs(tabWidget);
        const auto follow = [tabs, control]() {
            if (!tabs)
                return;
            const int at = tabs->indexOf(control);
            if (at >= 0)
                tabs->setTabVisible(at, control->visibleProperties() != 0);
        };
        connections << connect(control, &PropertyListControl::propertyVisibilityChanged, this, follow);
        follow();
    }
}

PropertyTabWidget::~PropertyTabWidget()
{
    // Before the grids go: none of their last signals may reach this widget.
    connections.clear();
}

void PropertyTabWidget::addTab(const QString &title, QWidget *widget)
{
    if (tabWidget)
        tabWidget->addTab(widget, title);
}

void PropertyTabWidget::addWidgetToLayout(int tab, QWidget *widget, int row, int column, int rowSpan,
                                          int columnSpan, Qt::Alignment alignment)
{
    if (!tabWidget || !widget || tab < 0 || tab >= controls.size())
        return;
    // The position is the tab's current one, as tabIndex() gives it, so a
    // moved tab still receives what is meant for it.
    auto *control = qobject_cast<PropertyListControl *>(tabWidget->widget(tab));
    if (!control || !controls.contains(control))
        return;
    control->addWidgetToLayout(widget, row, column, rowSpan, columnSpan, alignment);
}

QTabWidget *PropertyTabWidget::getTabWidget() const
{
    return tabWidget;
}

void PropertyTabWidget::moveTab(const QString &category, int to, bool makeCurrent)
{
    if (!tabWidget)
        return;
    QTabBar *bar = tabWidget->tabBar();
    for (int from = 0; from < bar->count(); ++from) {
        if (bar->tabData(from).toString().compare(category, Qt::CaseInsensitive) != 0)
            continue;
        if (from != to)
            bar->moveTab(from, to);
        if (makeCurrent)
            tabWidget->setCurrentIndex(from);
        return;
    }
}

void PropertyTabWidget::setEditorsEnabled(bool enabled)
{
    for (PropertyListControl *control : std::as_const(controls))
        control->setEditorsEnabled(enabled);
}

void PropertyTabWidget::setPadding(int padding)
{
    for (PropertyListControl *control : std::as_const(controls))
        control->setPadding(padding);
}

int PropertyTabWidget::tabCount() const
{
    return int(controls.size());
}

int PropertyTabWidget::tabIndex(const QString &text) const
{
    if (!tabWidget)
        return -1;
    for (int i = 0; i < tabWidget->count(); ++i) {
        if (tabWidget->tabText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
