/*
 * Builds both editors through one local helper, which binds a list control to a single settings
 * property and swaps its header for an icon label.
 */
#include "GraphicScaleSettingsWidget.h"

#include "PropertyListControl.h"
#include "StyleHelper.h"

#include <QLabel>

GraphicScaleSettingsWidget::GraphicScaleSettingsWidget(AbstractSettings *settings,
                                                       const QString &horizontalProperty,
                                                       const QString &verticalProperty,
                                                       QBoxLayout::Direction direction, QWidget *parent)
    : QWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    // Given this widget as parent, the layout installs itself here, so the controls added to it
    // become children and are deleted with the widget.
    auto *layout = new QBoxLayout(direction, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto addRow = [&](const QString &property, const QString &icon) {
        auto *control = new PropertyListControl(settings, property, PropertyListControl::SingleProperty);
        auto *label = new QLabel;
        label->setFixedSize(24, 24);
        StyleHelper::SetLabelIcon(label, icon, QStringLiteral("#FFF"));
        control->substituteHeader(property, label);
        control->setMinimumSize(0, 0);
        control->setContentsMargins(0, 0, 0, 0);
        // Must follow setMinimumSize(0, 0), which would put the minimum height back to 0.
        control->setMinimumHeight(30);
        layout->addWidget(control);
    };
    addRow(horizontalProperty, QStringLiteral(":/icons/arrow-left-right.svg"));
    addRow(verticalProperty, QStringLiteral(":/icons/arrow-up-down.svg"));
}
