#pragma once

#include "DeviceHeaderedWidget.h"

#include <QList>
#include <QPointer>

class DataFiltersWidget;
class MenuButton;
class PropertyListControl;
class QKeyEvent;
class RecordLabelsWidget;
class SignalGraphic;

// The live tab: the frame around the sweep display, with the annotation
// presets, a "Scale" menu (horizontal and vertical scale, the filter panel,
// the view toggles) and the pause button in its header. Ctrl or Alt with the
// mouse wheel, and Ctrl with the arrow keys released in the main window,
// step the scales through the settings' own editors, so the setting, the
// editor and the display move together.
//
// The device page gives it the channel names, rate and scales and forwards
// every filtered block to addData. GUI thread only.
class SignalViewerWidget : public DeviceHeaderedWidget
{
    Q_OBJECT
public:
    // Without a model the scale menu and the presets are left out.
    SignalViewerWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent = nullptr);
    ~SignalViewerWidget() override;

    // One list of µV per channel. Ends the waiting notice; a block whose
    // channel count is not that of the channel names is dropped (it comes
    // from the montage before a change).
    void addData(const QList<QList<float>> &block);
    void setSamplingRate(float hz);
    void setSpeed(float mmPerSecond);
    void setVerticalScale(float microvoltsPerMm);
    // Each visible channel's own gain from the hub's montage.
    void applyChannelScales();

    SignalGraphic *graphic() const { return m_graphic; }
    PropertyListControl *horizontalScaleEditor() const;
    PropertyListControl *verticalScaleEditor() const;
    PropertyListControl *antialiasingToggle() const;
    PropertyListControl *rawGraphicToggle() const;
    DataFiltersWidget *filtersWidget() const;
    MenuButton *annotationsButton() const;
    RecordLabelsWidget *recordLabelsWidget() const;

signals:
    void applyFilters();

protected:
    void visualPaused() override;
    void visualResumed() override;
    void channelsUpdated() override;
    void visibleChannelsUpdated() override;

private:
    PropertyListControl *makeIconEditor(const QString &property, const QString &iconPath, const QString &toolTip,
                                        int bottomMargin);
    void onSettingChanged(const QString &name);
    void applyViewToggles();
    void applyThemeColors();
    void stepScale(int delta, bool ctrl, bool alt);
    void onMainWindowKey(Qt::Key key, bool ctrl, bool alt, bool &decline);

    SignalGraphic *m_graphic = nullptr;
    QPointer<PropertyListControl> m_horizontalScale;
    QPointer<PropertyListControl> m_verticalScale;
    QPointer<PropertyListControl> m_antialiasing;
    QPointer<PropertyListControl> m_rawGraphic;
    QPointer<DataFiltersWidget> m_filters;
    QPointer<MenuButton> m_annotationsButton;
    QPointer<RecordLabelsWidget> m_recordLabels;
};
