#pragma once

#include "BasePropertyView.h"

class QSpinBox;

// Whole numbers in a spin box with the property's range, step, prefix and
// suffix. Without a Minimum or Maximum the box spans the whole int range.
class IntPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    IntPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    void nullifyEditor() override;
    // One step, only when the property declares a Step.
    void up() override;
    void down() override;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    QSpinBox *editor = nullptr;
};
