#pragma once

#include <QPointer>
#include <QWidget>

class AbstractSettings;
class MontageEditor;
class PropertyListControl;
class QPushButton;
class VorbexCore;

// The filter panel of the live tab: editors for the HPF, LPF and BSF
// settings (saved at once by the settings object), "Apply", which asks the
// live view to hand them to the hub, and the per-channel montage editor, one
// open at a time across all panels.
class DataFiltersWidget : public QWidget
{
    Q_OBJECT
public:
    DataFiltersWidget(AbstractSettings *settings, VorbexCore *hub, QWidget *parent = nullptr);

    // The editor open now, from any panel; null when none is.
    static MontageEditor *openMontageEditor();

    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *montageButton() const { return m_montageButton; }
    PropertyListControl *filterEditor(int index) const;

signals:
    void apply();

private:
    void openEditor();

    QPointer<VorbexCore> m_hub;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_montageButton = nullptr;
    QList<PropertyListControl *> m_editors;
};
