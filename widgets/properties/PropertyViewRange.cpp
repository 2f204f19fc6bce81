/*
 * Copies the limits a property description declares into plain numbers and sets them on a spin
 * box. Fields the description leaves out keep their header defaults, and both applyTo overloads
 * read only these fields, not the description.
 */
#include "PropertyViewRange.h"

#include "AbstractMetaDescription.h"
#include "StatisticsHelper.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

PropertyViewRange::PropertyViewRange(const AbstractMetaDescription *description)
{
    if (!description)
        return;
    if (description->hasMinimum)
        minimum = description->minimum;
    if (description->hasMaximum)
        maximum = description->maximum;
    if (description->hasStep) {
        step = description->step;
        hasStep = true;
    }
    bool ok = false;
    // A missing entry or a text such as "2.5" leaves ok false, so decimals stays -1 and the box
    // keeps its own.
    const int precision = description->extras.value(QStringLiteral("Precision")).toInt(&ok, 10);
    if (ok)
        decimals = precision;
}

int PropertyViewRange::intMinimum() const
{
    return truncateToInt(minimum);
}

int PropertyViewRange::intMaximum() const
{
    return truncateToInt(maximum);
}

int PropertyViewRange::intStep() const
{
    return truncateToInt(step);
}

void PropertyViewRange::applyTo(QSpinBox *box) const
{
    box->setRange(intMinimum(), intMaximum());
    if (hasStep)
        box->setSingleStep(intStep());
}

void PropertyViewRange::applyTo(QDoubleSpinBox *box) const
{
    // Decimals first: the range and values are rounded to them.
    if (decimals >= 0)
        box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    if (hasStep)
        box->setSingleStep(step);
}
