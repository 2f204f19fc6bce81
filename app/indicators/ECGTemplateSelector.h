#pragma once

#include <QWidget>

class PropertyListControl;

// The editor of the application's ECG template (human or rodent), which
// writes the setting at once. Empty while no application model exists.
class ECGTemplateSelector : public QWidget
{
    Q_OBJECT
public:
    explicit ECGTemplateSelector(QWidget *parent = nullptr);

    PropertyListControl *editor() const { return m_editor; }

private:
    PropertyListControl *m_editor = nullptr;
};
