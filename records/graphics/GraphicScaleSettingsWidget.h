#pragma once

#include <QBoxLayout>
#include <QWidget>

class AbstractSettings;

// The two scale settings of the ECG view side by side (or one above the
// other), each editor headed by an arrow icon. Edits go to the settings
// object; whoever follows those settings moves the view.
class GraphicScaleSettingsWidget : public QWidget
{
    Q_OBJECT
public:
    GraphicScaleSettingsWidget(AbstractSettings *settings, const QString &horizontalProperty,
                               const QString &verticalProperty,
                               QBoxLayout::Direction direction = QBoxLayout::LeftToRight,
                               QWidget *parent = nullptr);
};
