#pragma once

#include <QPushButton>

class AbstractSettings;

// A flat gear button whose menu holds the ECG view's scale editors, for
// when the page has no room to show them beside the view.
class ECGGraphicSettingsButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ECGGraphicSettingsButton(AbstractSettings *settings, QWidget *parent = nullptr);
};
