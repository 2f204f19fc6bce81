#pragma once

#include <QDoubleSpinBox>
#include <QList>

// A double spin box that, given suggested values, steps from one suggestion
// to the next (arrow keys, arrow buttons, wheel, Page Up/Down) instead of by
// its single step. Stepping starts from the suggestion nearest to the current
// value, so from a value above the last suggestion a step up goes to the last
// suggestion. Without suggestions it steps as usual.
class DoubleSpinBoxWithSuggestions : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DoubleSpinBoxWithSuggestions(QWidget *parent = nullptr);

    // Replaces the suggestions; expected in ascending order.
    void setSuggestions(QList<double> values);
    QList<double> getSuggestions() const;

    void stepBy(int steps) override;

private:
    QList<double> suggestions;
};
