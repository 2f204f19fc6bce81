/*
 * Moves a double spin box along a list of suggested values, counting from the nearest one, and
 * leaves stepping to the base class when the list is empty.
 */
#include "DoubleSpinBoxWithSuggestions.h"

#include <algorithm>
#include <cmath>

DoubleSpinBoxWithSuggestions::DoubleSpinBoxWithSuggestions(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

void DoubleSpinBoxWithSuggestions::setSuggestions(QList<double> values)
{
    suggestions = values;
}

QList<double> DoubleSpinBoxWithSuggestions::getSuggestions() const
{
    return suggestions;
}

void DoubleSpinBoxWithSuggestions::stepBy(int steps)
{
    if (suggestions.isEmpty()) {
        QAbstractSpinBox::stepBy(steps);
        return;
    }
    const double current = value();
    qsizetype nearest = 0;
    for (qsizetype i = 1; i < suggestions.size(); ++i) {
        // Strictly smaller: on a tie the lower index stays.
        if (std::abs(suggestions.at(i) - current) < std::abs(suggestions.at(nearest) - current))
            nearest = i;
    }
    const qsizetype last = suggestions.size() - 1;
    // With suggestions 1, 2, 5 and a value of 3, the nearest is 2: one step up gives 5, one down
    // gives 1, and ten up stop at 5.
    const qsizetype target = std::clamp<qsizetype>(nearest + steps, 0, last);
    setValue(suggestions.at(target));
}
