/*
 * Turns property descriptions into rows of a grid and runs operations over those rows.
 * addPropertyToLayout() builds the header, lets getPropertyView() choose the editor by special
 * type and type name, and records both in the list of rows; lookups, focus, visibility and
 * enabling work from that list, in the order the properties were added. Names are matched against
 * the rows without regard to case. The tab order is rebuilt on each show, because only visible
 * views take part in it.
 */
#include "BasePropertyListWidget.h"

#include "AbstractMetaDescription.h"
#include "AbstractMetaDescriptor.h"
#include "BasePropertyView.h"
#include "BoolPropertyView.h"
#include "ColorPropertyView.h"
#include "DatePropertyView.h"
#include "DoublePropertyView.h"
#include "DualDoubleSpinBox.h"
#include "EnumPropertyView.h"
#include "EnumStringListPropertyView.h"
#include "IntPropertyView.h"
#include "MultilinePropertyView.h"
#include "PropertyGroups.h"
#include "SliderPropertyView.h"
#include "SpecialPropertyView.h"
#include "StringListPropertyView.h"
#include "StringPropertyView.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

BasePropertyListWidget::BasePropertyListWidget(QWidget *parent)
    : QWidget(parent)
    , connections(QString(""))
{
    setContentsMargins(0, 0, 0, 0);
    grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
}

BasePropertyListWidget::~BasePropertyListWidget()
{
    // Cut every link first so nothing reaches a view being torn down.
    connections.clear();
    delete groups;
    groups = nullptr;
}

int BasePropertyListWidget::addPropertyToLayout(AbstractMetaDescription *description, QGridLayout *targetGrid)
{
    if (!description || !targetGrid)
        return -1;

    // The display name itself is the translation key; without a translation in the "Generic"
    // context it is shown as it stands.
    auto *label = new QLabel(QCoreApplication::translate("Generic", description->displayName.toLocal8Bit().constData()));
    label->setContentsMargins(0, 0, 0, 0);
    label->setObjectName(QStringLiteral("propertyHeaderLabel"));
    QWidget *header = label;
    if (!description->icon.isEmpty()) {
        // With an icon, a container takes the label's place as the header, so hiding or showing
        // the header covers icon and text together.
        header = new QWidget;
        header->setContentsMargins(0, 0, 0, 0);
        auto *box = new QHBoxLayout(header);
        box->setContentsMargins(0, 0, 0, 0);
        auto *iconLabel = new QLabel(header);
        iconLabel->setFixedSize(16, 16);
        StyleHelper::SetLabelIcon(iconLabel, description->icon, QStringLiteral("#FFF"));
        box->addWidget(iconLabel, 0);
        box->addWidget(label, 100, Qt::AlignLeft);
    }

    int span = 1;
    BasePropertyView *view = getPropertyView(description, span);
    view->setContentsMargins(0, 0, 5, 0);

    const QString tip = description->extras.value(QStringLiteral("Description"));
    if (!tip.isEmpty()) {
        const QString translated = QCoreApplication::translate("Generic", tip.toUtf8().constData());
        label->setToolTip(translated);
        view->setToolTip(translated);
    }
    if (description->readOnly)
        view->setEnabled(false);

    // A QGridLayout reports one row even when empty, so the first property of an empty grid lands
    // in row 1, not 0. The grid row is therefore not the index that getWidgetInfo() takes.
    const int row = targetGrid->rowCount();
    targetGrid->addWidget(header, row, 0);
    targetGrid->addWidget(view, row, 1, 1, span, Qt::AlignLeft);
    rows.append({description->name, header, view, row});
    return row;
}

BasePropertyView *BasePropertyListWidget::getPropertyView(AbstractMetaDescription *description, int &columnSpan)
{
    columnSpan = 1;
    // Empty without a special type, which makes every is() and has() below false. A special type
    // that matches none of them falls through to the tests on the type name.
    const QString special = description->hasSpecialType ? description->specialType : QString();
    const QString &type = description->typeName;
    const auto is = [&special](const char *text) {
        return special.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    const auto has = [&special](const char *text) {
        return special.contains(QLatin1String(text), Qt::CaseInsensitive);
    };

    if (description->hasSpecialType && (has("PickFile") || has("PickFolder"))) {
        columnSpan = 2;
        return new SpecialPropertyView(description, this);
    }
    if (has("Multiline")) {
        columnSpan = 2;
        return new MultilinePropertyView(description, this);
    }
    if (is("Slider"))
        return new SliderPropertyView(description, this);
    // A QString marked "StringList" is taken here; a QStringList with the same mark goes on to the
    // StringListPropertyView below.
    if (is("EnumStringList")
        || (type.compare(QLatin1String("QString"), Qt::CaseInsensitive) == 0 && is("StringList")))
        return new EnumStringListPropertyView(description, this);
    if (is("Range"))
        return new DualDoubleSpinBox(description, DualDoubleSpinBox::DualMode_Range, this);
    // Has to come before the substring tests, since an enum's name may contain one of their
    // fragments: "PrintMode" holds "int".
    if (description->isEnumType())
        return new EnumPropertyView(description, this);
    // Substring tests on purpose: "QPointF" before "QPoint", uint and qint64
    // take the int view, QDateTime the date view.
    if (type.contains(QLatin1String("QPointF")))
        return new DualDoubleSpinBox(description, DualDoubleSpinBox::DualMode_PointF, this);
    // "QPoint" also contains "int", so this test has to stay above the int one.
    if (type.contains(QLatin1String("QPoint")))
        return new DualDoubleSpinBox(description, DualDoubleSpinBox::DualMode_Point, this);
    if (type.contains(QLatin1String("bool")))
        return new BoolPropertyView(description, this);
    if (type.contains(QLatin1String("int")))
        return new IntPropertyView(description, this);
    if (type.contains(QLatin1String("QDate")))
        return new DatePropertyView(description, this);
    if (type.contains(QLatin1String("double")) || type.contains(QLatin1String("float")))
        return new DoublePropertyView(description, this);
    if (type.contains(QLatin1String("QColor")))
        return new ColorPropertyView(description, this);
    if (type.contains(QLatin1String("QStringList")))
        return new StringListPropertyView(description, this);
    // Whatever matched nothing above, a plain QString included, gets the text view.
    columnSpan = 2;
    return new StringPropertyView(description, this);
}

bool BasePropertyListWidget::checkVisibility(const QString &propertyName, const QString &condition) const
{
    AbstractMetaDescription *target = groups ? groups->byName.value(propertyName) : nullptr;
    if (!target)
        return true;
    // The value is compared as text, so a condition sees a bool as "true" or "false".
    return AbstractMetaDescriptor::conditionHolds(condition, target->getValue().toString());
}

void BasePropertyListWidget::reorderTabOrder()
{
    QList<QWidget *> editors;
    for (const PropertyWidgetInfo &info : std::as_const(rows)) {
        auto *view = qobject_cast<BasePropertyView *>(info.editor);
        // isVisible() is false while a parent is not shown, so a call before the widget is on show
        // finds no editor and changes nothing.
        if (!view || !view->isVisible())
            continue;
        QWidget *editor = view->getEditor();
        if (!editor)
            continue;
        // The Tab key would skip an editor that takes focus by click only.
        if (editor->focusPolicy() == Qt::ClickFocus)
            editor->setFocusPolicy(Qt::StrongFocus);
        editors.append(editor);
    }
    // Links neighbours pair by pair: for A, B, C it sets B after A, then C after B.
    for (int i = 0; i + 1 < editors.size(); ++i)
        QWidget::setTabOrder(editors[i], editors[i + 1]);
    if (!editors.isEmpty() && autoFocus)
        editors.first()->setFocus(Qt::OtherFocusReason);
}

void BasePropertyListWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reorderTabOrder();
}

BasePropertyListWidget::PropertyWidgetInfo BasePropertyListWidget::getWidgetInfo(int index) const
{
    // An index out of range gives a blank entry with null header and editor, which setFocusAt()
    // ignores.
    return rows.value(index);
}

BasePropertyListWidget::PropertyWidgetInfo BasePropertyListWidget::getWidgetInfo(const QString &name) const
{
    for (const PropertyWidgetInfo &info : rows) {
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return info;
    }
    return {};
}

void BasePropertyListWidget::hideItems(const QList<QString> &names)
{
    showItems(names, false);
}

void BasePropertyListWidget::showItems(const QList<QString> &names, bool show)
{
    for (const PropertyWidgetInfo &info : std::as_const(rows)) {
        const bool named = std::any_of(names.cbegin(), names.cend(), [&info](const QString &name) {
            return name.compare(info.name, Qt::CaseInsensitive) == 0;
        });
        if (!named)
            continue;
        if (info.editor)
            info.editor->setVisible(show);
        if (info.header)
            info.header->setVisible(show);
    }
}

void BasePropertyListWidget::setAutoFocus(bool on)
{
    // Read by the next reorderTabOrder(); switching it on does not move the focus by itself.
    autoFocus = on;
}

void BasePropertyListWidget::setEditorsEnabled(bool enabled)
{
    // The view is switched as a whole, so its default button follows the editor.
    for (const PropertyWidgetInfo &info : std::as_const(rows)) {
        if (info.editor)
            info.editor->setEnabled(enabled);
    }
}

void BasePropertyListWidget::setFocusAt(int index)
{
    setFocusAt(getWidgetInfo(index));
}

void BasePropertyListWidget::setFocusAt(const PropertyWidgetInfo &info)
{
    auto *view = qobject_cast<BasePropertyView *>(info.editor);
    QWidget *editor = view ? view->getEditor() : nullptr;
    if (!editor)
        return;
    // The focus is set from the event loop, by which time the editor may have been dropped; the
    // guard is null then. With the list as context, the timer does nothing once the list is gone.
    // A call made just before show() thus takes effect after the automatic focus on the first
    // editor.
    QPointer<QWidget> guard(editor);
    QTimer::singleShot(0, this, [guard]() {
        if (guard)
            guard->setFocus();
    });
}

void BasePropertyListWidget::setFocusAt(const QString &name)
{
    setFocusAt(getWidgetInfo(name));
}

void BasePropertyListWidget::setFocusAtFirst()
{
    // With no rows, entry 0 is blank and the focus stays where it is.
    setFocusAt(0);
}

void BasePropertyListWidget::showDefaultButtons(bool show)
{
    for (const PropertyWidgetInfo &info : std::as_const(rows)) {
        if (auto *view = qobject_cast<BasePropertyView *>(info.editor))
            view->showDefaultButton(show);
    }
}

void BasePropertyListWidget::showHeaders(bool show)
{
    // Covers each row, so with true a header hidden by hideItems() appears again while its editor
    // stays hidden.
    for (const PropertyWidgetInfo &info : std::as_const(rows)) {
        if (info.header)
            info.header->setVisible(show);
    }
}
