#pragma once

class AbstractMetaDescription;
class QDoubleSpinBox;
class QSpinBox;

// The range, step and decimals a spin-box view takes from a property
// description: its Minimum, Maximum and Step where declared, else the int
// range and the editor's own step; its Precision when it is a whole number.
struct PropertyViewRange
{
    explicit PropertyViewRange(const AbstractMetaDescription *description);

    double minimum = -2147483648.0;
    double maximum = 2147483647.0;
    double step = 1.0;
    bool hasStep = false;
    int decimals = -1; // -1: the editor's own

    int intMinimum() const;
    int intMaximum() const;
    int intStep() const;

    // Whole-number boxes take the whole parts.
    void applyTo(QSpinBox *box) const;
    void applyTo(QDoubleSpinBox *box) const;
};
