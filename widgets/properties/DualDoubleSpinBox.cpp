/*
 * Edits a size, point or range in two spin boxes that are read and written together. A change in
 * either box runs boxChanged(), which writes both numbers as one value of the mode's type; in the
 * other direction metaValueChanged() fetches the pair with getValueD() and showPair() sets the
 * boxes silently. In Range mode the second box's minimum follows the first box's value on both
 * paths. Once built, the boxes are dropped together, and showPair() needs them both.
 */
#include "DualDoubleSpinBox.h"

#include "AbstractMetaDescription.h"
#include "MetaDescription.h"
#include "PropertyViewRange.h"
#include "StatisticsHelper.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPoint>
#include <QPointF>
#include <QSize>

DualDoubleSpinBox::DualDoubleSpinBox(AbstractMetaDescription *description, DualMode mode, QWidget *parent)
    : BasePropertyView(description, parent)
    , mode(mode)
{
    double first = 0.0;
    double second = 0.0;
    getValueD(first, second);

    container = new QWidget;
    container->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);

    const PropertyViewRange range(description);
    for (QDoubleSpinBox **box : {&firstBox, &secondBox}) {
        *box = new QDoubleSpinBox;
        // The range goes in before the connection, so a box that clamps its start value writes
        // nothing.
        range.applyTo(*box);
        connections << connect(*box, &QDoubleSpinBox::valueChanged, *box, [this] { boxChanged(); });
    }
    showPair(first, second);

    if (!description->prefix.isEmpty())
        row->addWidget(new QLabel(translatedSuffixOrPrefix(description->prefix)));
    row->addWidget(firstBox);
    const bool dash = mode == DualMode_Size || mode == DualMode_Range;
    row->addWidget(new QLabel(dash ? QStringLiteral("\u2014") : QStringLiteral(";")));
    row->addWidget(secondBox);
    if (!description->suffix.isEmpty())
        row->addWidget(new QLabel(translatedSuffixOrPrefix(description->suffix)));

    hasDefaultPair = description->hasDefault;
    if (hasDefaultPair)
        MetaDescription::parsePointOrSize(description->defaultText, defaultFirst, defaultSecond);

    layout->insertWidget(0, container);
    metaValueChanged(description->getValue());
}

QWidget *DualDoubleSpinBox::getEditor()
{
    return container;
}

void DualDoubleSpinBox::nullifyEditor()
{
    for (QDoubleSpinBox **box : {&secondBox, &firstBox}) {
        if (!*box)
            continue;
        // The box is silenced before it is hidden, so nothing it reports on the way out reaches
        // boxChanged(). That connection has the box itself as its receiver, which is why the
        // second call is needed.
        disconnect(*box, nullptr, this, nullptr);
        disconnect(*box, nullptr, *box, nullptr);
        (*box)->hide();
        (*box)->setParent(nullptr);
        (*box)->deleteLater();
        *box = nullptr;
    }
}

QDoubleSpinBox *DualDoubleSpinBox::getFirstBox() const
{
    return firstBox;
}

QDoubleSpinBox *DualDoubleSpinBox::getSecondBox() const
{
    return secondBox;
}

DualDoubleSpinBox::DualMode DualDoubleSpinBox::getMode() const
{
    return mode;
}

void DualDoubleSpinBox::getValueD(double &v1, double &v2)
{
    const QVariant value = description->getValue();
    switch (mode) {
    case DualMode_Size: {
        const QSize size = value.toSize();
        v1 = size.width();
        v2 = size.height();
        break;
    }
    case DualMode_Point: {
        const QPoint point = value.toPoint();
        v1 = point.x();
        v2 = point.y();
        break;
    }
    case DualMode_PointF:
    case DualMode_Range: {
        const QPointF point = value.toPointF();
        v1 = point.x();
        v2 = point.y();
        break;
    }
    }
}

// The argument is unused: the pair is read from the property itself, in the form the mode asks
// for.
void DualDoubleSpinBox::metaValueChanged(QVariant)
{
    double first = 0.0;
    double second = 0.0;
    getValueD(first, second);
    // Set only when it differs: setting a spin box rewrites the text being
    // typed in its own format.
    if (firstBox && secondBox && (firstBox->value() != first || secondBox->value() != second))
        showPair(first, second);
    if (hasDefaultPair)
        setDefaultButtonChecked(first == defaultFirst && second == defaultSecond);
}

void DualDoubleSpinBox::showPair(double first, double second)
{
    const QSignalBlocker blockFirst(firstBox);
    const QSignalBlocker blockSecond(secondBox);
    firstBox->setValue(first);
    // The floor is what the first box accepted, which may be clamped or rounded. Going from 5 and
    // 9 to 1 and 3, the floor drops to 1 before 3 is set; under the old floor of 5 the second box
    // would show 5.
    if (mode == DualMode_Range)
        secondBox->setMinimum(firstBox->value());
    secondBox->setValue(second);
}

void DualDoubleSpinBox::boxChanged()
{
    if (!firstBox || !secondBox)
        return;
    const double a = firstBox->value();
    const double b = secondBox->value();
    if (mode == DualMode_Range) {
        // Raising the floor above b makes the second box report a; that
        // report writes the pair, so this one writes nothing.
        secondBox->setMinimum(a);
        // For 6 and 4, the new minimum lifts the second box to 6, and its nested call has already
        // written 6 and 6. Here b is still the old 4, so going on would write a reversed pair.
        if (a > b)
            return;
    }
    switch (mode) {
    case DualMode_Size:
        description->setValue(QSize(truncateToInt(a), truncateToInt(b)));
        break;
    case DualMode_Point:
        description->setValue(QPoint(truncateToInt(a), truncateToInt(b)));
        break;
    case DualMode_PointF:
    case DualMode_Range:
        description->setValue(QPointF(a, b));
        break;
    }
}
