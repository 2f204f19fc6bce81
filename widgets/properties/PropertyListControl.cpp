/*
 * Builds rows of header and editor from the grouped descriptions and keeps conditional rows in
 * step with the values they depend on. Construction groups the properties, places the inner grid
 * and then adds rows as the view mode asks. In the category modes each conditional row gets an
 * evaluate closure, connected to the properties it names and also called once while building. An
 * evaluation stores its answer in the description's currentlyShown, from which the category
 * label's visibility or the count of visible properties is then worked out.
 */
#include "PropertyListControl.h"

#include "AbstractMetaDescription.h"
#include "AbstractMetaDescriptor.h"
#include "AbstractSettings.h"
#include "BasePropertyView.h"
#include "PropertyGroups.h"
#include "UIHelper.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QScrollArea>

#include <algorithm>

namespace {

// Headers without a limit: the largest width Qt accepts, rounded down.
constexpr int kHeaderWidthUnlimited = 16777200;

} // namespace

PropertyListControl::PropertyListControl(AbstractSettings *settings, const QString &name, ViewMode mode,
                                         QWidget *parent)
    : BasePropertyListWidget(parent)
    , name(name)
    , viewMode(mode)
{
    // Filled before the builders below, which read it. Null settings give empty groups, so the
    // grid gets no property rows.
    groups = new PropertyGroups(groupPropertiesByCategory(settings ? settings->metaDescriptor() : nullptr));

    auto *inner = new QWidget;
    innerGrid = new QGridLayout(inner);
    innerGrid->setContentsMargins(0, 0, 0, 0);
    innerGrid->setSpacing(4);
    // The longest caption would otherwise run into its editor.
    innerGrid->setHorizontalSpacing(12);
    // The rows are made in their place: moving the built grid into the
    // scroll area would style every editor again.
    placeInner(inner);

    switch (viewMode) {
    case SingleCategory:
        buildSingleCategory();
        break;
    case SingleProperty:
        // The lookup does not go through the groups and their filter, and no condition is
        // connected, so in this mode the row does not follow other properties.
        if (settings && settings->metaDescriptor())
            addPropertyToLayout(settings->metaDescriptor()->propertyByName(name), innerGrid);
        break;
    case AllCategories:
    case AllCategoriesEmbedded:
        buildAllCategories(settings);
        break;
    }
    innerGrid->setColumnStretch(2, 100);
    // rowCount() is one past the last row, so the stretch lands on an empty row that pushes the
    // properties up. Setting it also makes that row exist: with rows 0 to 4 it goes to row 5 and
    // rowCount() becomes 6.
    if (viewMode == SingleCategory || viewMode == AllCategories)
        innerGrid->setRowStretch(innerGrid->rowCount(), 100);
    setContentsMargins(0, 0, 0, 0);
}

PropertyListControl::PropertyListControl(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyListWidget(parent)
    , name(description ? description->name : QString())
    , viewMode(SingleProperty)
{
    UIHelper::ChangeBackground(this, Qt::transparent);
    auto *inner = new QWidget;
    innerGrid = new QGridLayout(inner);
    innerGrid->setContentsMargins(0, 0, 0, 0);
    innerGrid->setSpacing(0);
    innerGrid->setColumnStretch(2, 100);
    addPropertyToLayout(description, innerGrid);
    grid->addWidget(inner, 0, 0);
}

PropertyListControl::~PropertyListControl()
{
    // Before anything of this grid goes: a view dying below could still
    // write its value and so reach an evaluation of this half-gone grid.
    connections.clear();
}

// Rows without conditions are counted here, conditional ones by their evaluations. With three
// rows, one of them conditional, unconditionalCount is 2 and visibleProperties() gives 2 or 3 once
// evaluated.
void PropertyListControl::buildSingleCategory()
{
    const auto found = groups->categories.constFind(name);
    if (found == groups->categories.constEnd())
        return;
    const QList<AbstractMetaDescription *> category = found.value();
    for (AbstractMetaDescription *description : category) {
        const int row = addPropertyToLayout(description, innerGrid);
        if (description->visibleBound.isEmpty()) {
            ++unconditionalCount;
            continue;
        }
        // The list is captured by value, which is cheap because QList shares its data, and so the
        // closure does not depend on groups later.
        const auto evaluate = [this, description, row, category]() {
            evaluateCategoryRowVisibility(description, row, category);
        };
        // A change of one named property evaluates the whole row again, since its other conditions
        // may still hide it.
        for (auto it = description->visibleBound.cbegin(); it != description->visibleBound.cend(); ++it) {
            AbstractMetaDescription *named = groups->byName.value(it.key());
            if (!named) {
                qDebug() << "Prop not found" << it.key();
                continue;
            }
            connections << connect(named, &AbstractMetaDescription::valueChanged, this, evaluate);
        }
        // Once per row, whatever its conditions name: a row whose conditions
        // name nothing known is shown and must still be counted, or its tab
        // would vanish.
        connections << connect(this, &PropertyListControl::manageCategoryVisibilityChanged, this, evaluate);
        // Returns at once while manageCategoryVisibility is off, as it is during construction. The
        // rows stay as built until setManageCategoryVisibility(true) emits the signal connected
        // above.
        evaluate();
    }
    reorderTabOrder();
}

void PropertyListControl::buildAllCategories(AbstractSettings *settings)
{
    AbstractMetaDescriptor *descriptor = settings ? settings->metaDescriptor() : nullptr;
    QHash<QString, AbstractMetaDescription *> editableByName;
    bool editableByNameBuilt = false;
    // A lone category gets no label, and categoryRows then stays empty.
    const bool labelled = groups->categoryNames.size() > 1;

    for (const QString &categoryName : std::as_const(groups->categoryNames)) {
        const QList<AbstractMetaDescription *> category = groups->categories.value(categoryName);
        if (labelled) {
            // The label takes the first row past the grid, and its properties follow below. The
            // row is remembered so that evaluateRowVisibility can find the label again.
            const int row = innerGrid->rowCount();
            auto *label = new QLabel(translatedCategoryTitle(categoryName));
            label->setContentsMargins(0, 10, 0, 0);
            label->setObjectName(QStringLiteral("propertyCategoryLabel"));
            label->setStyleSheet(QStringLiteral("font-weight: bold"));
            innerGrid->addWidget(label, row, 0);
            categoryRows.insert(categoryName, row);
        }
        for (AbstractMetaDescription *description : category) {
            const int row = addPropertyToLayout(description, innerGrid);
            if (description->visibleBound.isEmpty())
                continue;
            const auto evaluate = [this, description, row, category]() {
                evaluateRowVisibility(description, row, category);
            };
            for (auto it = description->visibleBound.cbegin(); it != description->visibleBound.cend(); ++it) {
                AbstractMetaDescription *named = groups->byName.value(it.key());
                // A condition may name a property that is editable but not visible, which the
                // groups leave out. The first such miss builds an index over the editable
                // descriptions, and later misses reuse it.
                if (!named && descriptor) {
                    if (!editableByNameBuilt) {
                        for (int i = 0; i < descriptor->count(); ++i) {
                            AbstractMetaDescription *any = descriptor->at(i);
                            if (any && any->editable)
                                editableByName.insert(any->name, any);
                        }
                        // A flag rather than a test for an empty hash, so a descriptor without
                        // editable properties is not scanned again at each miss.
                        editableByNameBuilt = true;
                    }
                    named = editableByName.value(it.key());
                    if (named)
                        qDebug() << "Found extra prop!";
                }
                if (!named) {
                    qDebug() << "Property not found" << it.key();
                    continue;
                }
                connections << connect(named, &AbstractMetaDescription::valueChanged, this, evaluate);
            }
            // Each evaluation works out the label from the whole category, so the last conditional
            // row settles it after the earlier ones have stored their answers.
            evaluate();
        }
    }
    innerGrid->setRowStretch(innerGrid->rowCount(), 100);
}

void PropertyListControl::placeInner(QWidget *inner)
{
    if (viewMode == SingleProperty || viewMode == AllCategoriesEmbedded) {
        inner->setParent(this);
        grid->addWidget(inner, 0, 0);
        grid->setRowStretch(0, 100);
        grid->setColumnStretch(0, 100);
        // Replaces the spacing the constructor set just before this call, the horizontal 12
        // included.
        if (viewMode == SingleProperty)
            innerGrid->setSpacing(0);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setMinimumSize(30, 20);
    // Lets the inner widget grow with the viewport; at a fixed size its row and column stretches
    // would have no spare room to hand out.
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    scroll->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(scroll, 0, 0);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    UIHelper::ChangeBackground(scroll, Qt::transparent);
    // The second level below the scroll area holds the inner widget, but also the scroll bars in
    // their containers, so the last rule gives the bars a background again.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: 0; } "
                                         "QScrollArea > QWidget > QWidget { background: transparent; }")
                          + QString(35, QLatin1Char(' '))
                          + QStringLiteral("QScrollArea > QWidget > QScrollBar { background: palette(base)}"));
}

void PropertyListControl::applyRowVisibility(AbstractMetaDescription *description, int row)
{
    bool shown = description->visible;
    // The conditions are joined by "and": the loop ends at the first one that fails, and a
    // description with visible off is hidden whatever they say.
    for (auto it = description->visibleBound.cbegin(); shown && it != description->visibleBound.cend(); ++it)
        shown = checkVisibility(it.key(), it.value());
    description->currentlyShown = shown;
    // Header and editor cells only; a widget a caller put into another column keeps its own
    // visibility. A cell can be empty or hold a layout, hence the two checks.
    for (int column : {0, 1}) {
        if (QLayoutItem *item = innerGrid->itemAtPosition(row, column)) {
            if (QWidget *widget = item->widget())
                widget->setVisible(shown);
        }
    }
}

void PropertyListControl::evaluateRowVisibility(AbstractMetaDescription *description, int row,
                                                const QList<AbstractMetaDescription *> &category)
{
    applyRowVisibility(description, row);
    if (groups->categoryNames.size() <= 1)
        return;
    const QString key = description->category.isEmpty() ? QString() : description->category;
    const auto labelRow = categoryRows.constFind(key);
    if (labelRow == categoryRows.constEnd())
        return;
    QLayoutItem *item = innerGrid->itemAtPosition(labelRow.value(), 0);
    if (!item || !item->widget())
        return;
    // One shown property is enough to keep the label. This row's currentlyShown must be up to date
    // by now, which is why applyRowVisibility runs first.
    const bool any = std::any_of(category.cbegin(), category.cend(),
                                 [](const AbstractMetaDescription *d) { return d->currentlyShown; });
    item->widget()->setVisible(any);
}

void PropertyListControl::evaluateCategoryRowVisibility(AbstractMetaDescription *description, int row,
                                                        const QList<AbstractMetaDescription *> &category)
{
    if (!manageCategoryVisibility)
        return;
    applyRowVisibility(description, row);
    // Counted afresh over the category instead of adjusted by one, so evaluating a row twice
    // cannot skew it. It must be stored before the signal below, because visibleProperties() reads
    // it.
    shownConditionalCount = int(std::count_if(category.cbegin(), category.cend(), [](const AbstractMetaDescription *d) {
        return !d->visibleBound.isEmpty() && d->currentlyShown;
    }));
    // Hiding or showing a row changes the hint that sizeHint() passes on, so the layouts above
    // have to ask again.
    updateGeometry();
    emit propertyVisibilityChanged(visibleProperties());
    reorderTabOrder();
}

void PropertyListControl::addWidgetToFirstRow(QWidget *widget, int column, Qt::Alignment alignment)
{
    innerGrid->addWidget(widget, 0, column, alignment);
}

void PropertyListControl::addWidgetToLastRow(QWidget *widget, int column, Qt::Alignment alignment)
{
    // In the scrolling modes this is below the empty stretch row: with properties in rows 0 to 4
    // and the stretch in row 5, the widget lands in row 6, at the bottom.
    innerGrid->addWidget(widget, innerGrid->rowCount(), column, alignment);
}

void PropertyListControl::addWidgetToLayout(QWidget *widget, int row, int column, int rowSpan, int columnSpan,
                                            Qt::Alignment alignment)
{
    if (row < 0)
        row = innerGrid->rowCount() - 1;
    innerGrid->addWidget(widget, row, column, rowSpan, columnSpan, alignment);
}

void PropertyListControl::addLayoutToFirstRow(QLayout *layout, int column, Qt::Alignment alignment)
{
    innerGrid->addLayout(layout, 0, column, alignment);
}

void PropertyListControl::addLayoutToLastRow(QLayout *layout, int column, Qt::Alignment alignment)
{
    innerGrid->addLayout(layout, innerGrid->rowCount(), column, alignment);
}

void PropertyListControl::addLayoutToLayout(QLayout *layout, int row, int column, int rowSpan, int columnSpan,
                                            Qt::Alignment alignment)
{
    // Unlike in addWidgetToLayout, a negative row is not mapped to the last one, so row must be 0
    // or more.
    innerGrid->addLayout(layout, row, column, rowSpan, columnSpan, alignment);
}

QGridLayout *PropertyListControl::getLayout() const
{
    return innerGrid;
}

int PropertyListControl::getHeaderColumnWidth() const
{
    if (!innerGrid)
        return 0;
    int widest = 0;
    for (int row = 0; row < innerGrid->rowCount(); ++row) {
        // A hidden widget's layout item reports a zero size, so hidden headers do not widen the
        // result. An item spanning several columns counts with its full width.
        if (QLayoutItem *item = innerGrid->itemAtPosition(row, 0))
            widest = std::max(widest, item->sizeHint().width());
    }
    return widest;
}

void PropertyListControl::setMaximumHeaderColumnWidth(int width)
{
    // Reaches the headers present now; one put in later by substituteHeader is not limited until
    // the next call. Category labels are not in rows and keep their width.
    const int limit = width < 0 ? kHeaderWidthUnlimited : width;
    for (const PropertyWidgetInfo &info : std::as_const(rows)) {
        if (info.header)
            info.header->setMaximumWidth(limit);
    }
}

void PropertyListControl::setMinimumEditorWidth(int width)
{
    for (const PropertyWidgetInfo &info : std::as_const(rows)) {
        if (info.editor)
            info.editor->setMinimumWidth(width);
    }
}

void PropertyListControl::setPadding(int padding)
{
    setPadding(padding, padding, padding, padding);
}

void PropertyListControl::setPadding(int left, int top, int right, int bottom)
{
    innerGrid->setContentsMargins(left, top, right, bottom);
}

// Gives an index into rows, not a grid row: category labels take grid rows too, so the position in
// the grid has to come from the entry's own row field. With equal names the first entry is found.
int PropertyListControl::rowIndex(const QString &name) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool PropertyListControl::showHeader(const QString &name, bool show)
{
    const int index = rowIndex(name);
    if (index < 0 || !rows.at(index).header)
        return false;
    // On a conditional row this lasts until the next evaluation, which sets the header's
    // visibility again.
    rows.at(index).header->setVisible(show);
    return true;
}

bool PropertyListControl::substituteEditor(const QString &name, QWidget *widget)
{
    const int index = rowIndex(name);
    if (index < 0)
        return false;
    auto *view = qobject_cast<BasePropertyView *>(rows.at(index).editor);
    if (!view)
        return false;
    // Going through the view lets it clear its own editor pointer, as IntPropertyView does, so its
    // later updates find null instead of a dropped widget.
    if (view->getEditor())
        view->nullifyEditor();
    // Nothing here connects the new widget to the property, so the caller has to do that. With a
    // null widget the row stays without an input and the call still succeeds.
    if (widget)
        view->getEditingLayout()->insertWidget(0, widget);
    return true;
}

bool PropertyListControl::substituteHeader(const QString &name, QWidget *widget, Qt::Alignment alignment)
{
    const int index = rowIndex(name);
    if (index < 0)
        return false;
    PropertyWidgetInfo &info = rows[index];
    if (QWidget *old = info.header) {
        old->hide();
        innerGrid->removeWidget(old);
        old->setParent(nullptr);
        // Nobody else owns a detached header; deleting it later lets a caller
        // still holding it finish what it is doing.
        old->deleteLater();
    }
    // info refers to the entry inside rows, so showHeader and the width limit work on the new
    // header from here on.
    info.header = widget;
    if (widget)
        innerGrid->addWidget(widget, info.row, 0, alignment);
    return true;
}

void PropertyListControl::setManageCategoryVisibility(bool on)
{
    if (manageCategoryVisibility == on)
        return;
    // Set before the signal, because the evaluations it triggers read the flag. Turning it off
    // emits as well, but each evaluation then returns at once.
    manageCategoryVisibility = on;
    emit manageCategoryVisibilityChanged();
}

int PropertyListControl::visibleProperties() const
{
    // Until the first evaluation conditional rows count as none. PropertyTabWidget hides a tab
    // whose count is 0.
    return unconditionalCount + shownConditionalCount;
}

QSize PropertyListControl::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Taken from the inner grid, not the scroll area, so the parent is asked for room to show the
    // rows without scrolling.
    return innerGrid->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}
