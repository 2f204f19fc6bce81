#pragma once

#include "BasePropertyView.h"

class QSlider;
class QSpinBox;

// A whole number on a slider beside a spin box. Both write; each follows
// the other through the property. The property must declare Minimum,
// Maximum and Step.
class SliderPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    SliderPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    // The container of slider and spin box.
    QWidget *getEditor() override;
    void nullifyEditor() override;

    QSlider *getSlider() const;
    QSpinBox *getSpinBox() const;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    QWidget *container = nullptr;
    QSpinBox *spinBox = nullptr;
    QSlider *slider = nullptr;
};
