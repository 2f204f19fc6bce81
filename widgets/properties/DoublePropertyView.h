#pragma once

#include "BasePropertyView.h"

class DoubleSpinBoxWithSuggestions;

// Floating-point numbers in a spin box with the property's range, step,
// prefix and suffix, its Precision as decimals and its Suggestions as the
// values the arrows step through. A value within 0.00001 of the default
// counts as the default.
class DoublePropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    DoublePropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    void nullifyEditor() override;
    void up() override;
    void down() override;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    DoubleSpinBoxWithSuggestions *editor = nullptr;
};
