/*
 * Shows one integer property on a slider and a spin box that are not connected to each other. A
 * change in either goes to the description's setValue, and metaValueChanged then puts the
 * property's value into both with their signals blocked, so showing a value writes nothing.
 * nullifyEditor drops both editors, after which metaValueChanged only updates the default button.
 */
#include "SliderPropertyView.h"

#include "AbstractMetaDescription.h"
#include "StatisticsHelper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QSlider>
#include <QSpinBox>

SliderPropertyView::SliderPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    container = new QWidget;
    auto *row = new QHBoxLayout(container);
    slider = new QSlider(Qt::Horizontal);
    spinBox = new QSpinBox;
    const int minimum = truncateToInt(description->minimum);
    const int maximum = truncateToInt(description->maximum);
    const int step = truncateToInt(description->step);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(step);
    spinBox->setRange(minimum, maximum);
    spinBox->setSingleStep(step);
    // Unlike the other views, no "!-" or leading-blank handling here.
    if (!description->suffix.isEmpty())
        spinBox->setSuffix(QCoreApplication::translate("Generic", description->suffix.toLatin1().constData()));
    if (!description->prefix.isEmpty())
        spinBox->setPrefix(QCoreApplication::translate("Generic", description->prefix.toLatin1().constData()));
    row->addWidget(slider, 0);
    row->addWidget(spinBox, 100, Qt::AlignLeft);

    // Captures the description itself rather than the view, so the description must live as long
    // as either editor can emit.
    const auto write = [description](int value) { description->setValue(value); };
    connections << connect(spinBox, &QSpinBox::valueChanged, spinBox, write);
    connections << connect(slider, &QSlider::valueChanged, slider, write);
    layout->insertWidget(0, container);
    metaValueChanged(description->getValue());
}

QWidget *SliderPropertyView::getEditor()
{
    return container;
}

QSlider *SliderPropertyView::getSlider() const
{
    return slider;
}

QSpinBox *SliderPropertyView::getSpinBox() const
{
    return spinBox;
}

void SliderPropertyView::nullifyEditor()
{
    if (!container)
        return;
    disconnect(slider, nullptr, this, nullptr);
    disconnect(spinBox, nullptr, this, nullptr);
    dropEditor(container);
    // The null pointers make metaValueChanged skip the editors and a second call return at once.
    container = nullptr;
    slider = nullptr;
    spinBox = nullptr;
}

void SliderPropertyView::metaValueChanged(QVariant value)
{
    if (slider && spinBox) {
        const QSignalBlocker blockSlider(slider);
        const QSignalBlocker blockSpinBox(spinBox);
        // A value outside the range is clamped on screen only: with a maximum of 100, 150 shows as
        // 100 while the property keeps 150.
        slider->setValue(value.toInt());
        spinBox->setValue(value.toInt());
    }
    setDefaultButtonChecked(description->defaultText == value.toString());
}
