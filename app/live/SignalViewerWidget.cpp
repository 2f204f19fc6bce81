/*
 * Wraps a SignalGraphic in the device tab's frame and passes it data blocks, channel lists, the
 * hub's annotations and gains, the settings and the theme colours. A scale step runs from the
 * wheel or a main window key through stepScale() to an editor; the settings' change signal then
 * reaches onSettingChanged(), which hands the new value to the graphic. Without a model no editors
 * are made and the pointers to them stay null, which stepScale() and applyViewToggles() test for.
 */
#include "SignalViewerWidget.h"

#include "BaseDravisoneMainWindow.h"
#include "BasePropertyView.h"
#include "DataFiltersWidget.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "MediaHelper.h"
#include "MenuButton.h"
#include "PropertyListControl.h"
#include "RecordLabelsWidget.h"
#include "SignalGraphic.h"
#include "SignalQualityWidget.h"
#include "StyleHelper.h"
#include "UIHelper.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Compared with the channel names exactly, case included; channelsUpdated() registers a match with
// the graphic as a value channel.
const QString OmegaChannel = QStringLiteral("Omega");

// The label has no parent here; whatever takes it in has to own it.
QLabel *captionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 400"));
    label->setMinimumHeight(30);
    label->setContentsMargins(8, 0, 0, 0);
    return label;
}

} // namespace

// The order matters: the graphic has to exist before the scales are set on it and before the theme
// and view toggles are applied, and the filter panel before the settings menu that lists it.
SignalViewerWidget::SignalViewerWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent)
    : DeviceHeaderedWidget(model, hub, parent)
{
    DravisoneSettings *settings = model ? model->settings() : nullptr;
    QWidget *toggleRow = nullptr;
    if (settings) {
        m_horizontalScale = makeIconEditor(QStringLiteral("VisualXSeconds"), QStringLiteral(":/icons/arrow-left-right.svg"),
                                           tr("Horizontal scale"), 8);
        m_verticalScale = makeIconEditor(QStringLiteral("VisualYScale"), QStringLiteral(":/icons/arrow-up-down.svg"),
                                         tr("Vertical scale"), 4);
        m_antialiasing = makeIconEditor(QStringLiteral("VisualAntialiasing"), QStringLiteral(":/Images/antialiasing.svg"),
                                        QCoreApplication::translate("Generic", "VisualAntialiasing"), 4);
        m_rawGraphic = makeIconEditor(QStringLiteral("VisualRawGraphicMode"), QStringLiteral(":/Images/raw-graphic.svg"),
                                      QCoreApplication::translate("Generic", "VisualRawGraphicMode"), 4);
        // Both toggles share one menu row, so hiding the raw toggle in applyViewToggles() leaves
        // the antialiasing toggle in place.
        toggleRow = new QWidget(this);
        auto *toggleLayout = new QHBoxLayout(toggleRow);
        toggleLayout->setContentsMargins(0, 0, 0, 0);
        toggleLayout->addWidget(m_antialiasing);
        toggleLayout->addWidget(m_rawGraphic);

        // Queued, so the graphic changes from the event loop after the setter has returned, not in
        // the middle of it.
        m_connections << connect(settings, &AbstractSettings::propertyChanged, this,
                                 [this](const QString &name) { onSettingChanged(name); }, Qt::QueuedConnection);
    }

    m_graphic = new SignalGraphic(nullptr);
    m_graphic->setSecondsLabels(true);
    if (settings) {
        // Before a device starts the grid already shows the user's scales,
        // not one of a second per millimetre.
        m_graphic->setSpeed(settings->getVisualXSeconds());
        m_graphic->setVerticalScale(settings->getVisualYScale());
    }
    // The graphic only reports the wheel movement and the modifier keys; stepScale() decides which
    // scale, if any, they move.
    m_connections << connect(m_graphic, &SignalGraphic::onWheelEvent, this,
                             [this](int delta, bool ctrl, bool alt) { stepScale(delta, ctrl, alt); });
    // Any resize starts the picture afresh, so a frozen one would be empty.
    m_connections << connect(m_graphic, &SignalGraphic::onResized, this, [this] { setPaused(false); });
    if (hub) {
        // Queued, so the mark is added in this widget's thread even if the hub emits from another
        // one. The signal's second argument is not used.
        m_hubConnections << connect(hub, &VorbexCore::newAnnotation, this,
                                    [this](const QString &annotation, int) { m_graphic->addAnnotationMark(annotation); },
                                    Qt::QueuedConnection);
        m_hubConnections << connect(hub, &VorbexCore::channelVisualScaleChanged, this,
                                    [this] { applyChannelScales(); }, Qt::QueuedConnection);
    }

    if (settings) {
        // Made without a parent and handed to the settings menu further down, where it stands
        // between the scales and the view toggles.
        m_filters = new DataFiltersWidget(settings, hub, nullptr);
        m_filters->setContentsMargins(8, 16, 8, 8);
        m_connections << connect(m_filters, &DataFiltersWidget::apply, this, [this] { emit applyFilters(); },
                                 Qt::QueuedConnection);

        m_annotationsButton = createHeaderMenuButton(QStringLiteral(":/Images/label.svg"), tr("Annotations"));
        // The model needs no test of its own: settings are only non-null here when there is a
        // model.
        m_recordLabels = new RecordLabelsWidget(model->recordLabels(), hub);
        m_annotationsButton->addWidgetToMenu(m_recordLabels);
        addHeaderWidget(m_annotationsButton, 0);
    }

    setPausable(true);
    qualityWidget()->hide();

    if (settings) {
        addSettingsMenu({m_horizontalScale, m_verticalScale, m_filters, captionLabel(tr("View")), toggleRow},
                        tr("Scale"), QStringLiteral(":/icons/settings.svg"));
    }

    setContent(m_graphic);
    setWaitingForData(true);

    if (BaseDravisoneMainWindow *window = BaseDravisoneMainWindow::instance()) {
        // Direct because decline is a reference: the slot must write it before the emitter goes
        // on, so that the other receivers and the emitter see that the key was taken.
        m_connections << connect(window, &BaseDravisoneMainWindow::keyPressed, this,
                                 [this](Qt::Key key, bool ctrl, bool alt, bool &decline) {
                                     onMainWindowKey(key, ctrl, alt, decline);
                                 },
                                 Qt::DirectConnection);
    }
    StyleHelper::Link(this, [this] { applyThemeColors(); });
    applyViewToggles();
}

SignalViewerWidget::~SignalViewerWidget()
{
    // Both sets are cleared while this object is still whole, before the base destructors delete
    // the child widgets whose signals the lambdas handle.
    m_connections.clear();
    m_hubConnections.clear();
}

// Makes the editor of one setting with an icon in place of its text header; the tool tip then
// carries the name. It uses the model's settings unchecked, so call it only when they exist, as
// the constructor does.
PropertyListControl *SignalViewerWidget::makeIconEditor(const QString &property, const QString &iconPath,
                                                        const QString &toolTip, int bottomMargin)
{
    auto *editor = new PropertyListControl(model()->settings(), property, PropertyListControl::SingleProperty, this);
    QLabel *icon = UIHelper::GenerateIconWidget(MediaHelper::icon(iconPath), 24, 24);
    StyleHelper::SetLabelIcon(icon, iconPath, QStringLiteral("#FFF"));
    icon->setToolTip(toolTip);
    editor->substituteHeader(property, icon);
    editor->setMinimumSize(0, 30);
    editor->setContentsMargins(8, 0, 0, bottomMargin);
    return editor;
}

void SignalViewerWidget::addData(const QList<QList<float>> &block)
{
    // Done before the size test, so even a block that is then dropped ends the notice.
    setWaitingForData(false);
    if (block.size() == channels().size())
        m_graphic->addData(block);
}

void SignalViewerWidget::setSamplingRate(float hz)
{
    m_graphic->setSamplingRate(hz);
}

void SignalViewerWidget::setSpeed(float mmPerSecond)
{
    m_graphic->setSpeed(mmPerSecond);
}

void SignalViewerWidget::setVerticalScale(float microvoltsPerMm)
{
    m_graphic->setVerticalScale(microvoltsPerMm);
}

// Looks up each visible channel by name in the hub's montage and skips names the montage lacks (a
// negative index). The same index addresses the hub's gain and the graphic's channel, so the
// graphic's channel names must follow the montage order. It reads the graphic's visible channels,
// so call it after they are set.
void SignalViewerWidget::applyChannelScales()
{
    if (!m_graphic || !model() || !hub())
        return;
    for (const QString &name : m_graphic->visibleChannels()) {
        const int index = hub()->getMontageChannelIndex(name);
        if (index >= 0)
            m_graphic->setChannelScale(index, hub()->getChannelVisualScale(index));
    }
}

// The signal carries only the name, and the value is read on delivery: if a scale changes twice
// before the queue is served, both calls apply the latest value. The model is not tested because
// the connection is made only when settings exist.
void SignalViewerWidget::onSettingChanged(const QString &name)
{
    DravisoneSettings *settings = model()->settings();
    if (name == QLatin1String("VisualXSeconds"))
        m_graphic->setSpeed(settings->getValue(name, QVariant()).toFloat());
    else if (name == QLatin1String("VisualYScale"))
        m_graphic->setVerticalScale(settings->getValue(name, QVariant()).toFloat());
    else if (name == QLatin1String("VisualAntialiasing") || name == QLatin1String("VisualRawGraphicMode"))
        applyViewToggles();
}

// Takes both values afresh from the settings, at construction and after a change of either one.
// Without a model the graphic keeps its own defaults.
void SignalViewerWidget::applyViewToggles()
{
    if (!model())
        return;
    const DravisoneSettings *settings = model()->settings();
    m_graphic->setAntialiasing(settings->getVisualAntialiasing());
    m_graphic->setStepMode(settings->getVisualRawGraphicMode());
    // Step mode only means something for traces drawn without smoothing.
    if (m_rawGraphic)
        m_rawGraphic->setVisible(!settings->getVisualAntialiasing());
}

// Each colour comes from a theme variable; the second argument is used when the theme does not
// supply it.
void SignalViewerWidget::applyThemeColors()
{
    m_graphic->setColor(SignalGraphic::Background, StyleHelper::ThemeColor(QStringLiteral("--n-bg"), Qt::white));
    // QColor built from a plain RGB number ignores the alpha byte, so 0xE0E0E0 is an opaque grey,
    // not a transparent one.
    m_graphic->setColor(SignalGraphic::GridLine, StyleHelper::ThemeColor(QStringLiteral("--n-grid-line"), QColor(0xE0E0E0)));
    m_graphic->setColor(SignalGraphic::GridSubLine,
                        StyleHelper::ThemeColor(QStringLiteral("--n-grid-sub-line"), QColor(0xE0E0E0)));
    m_graphic->setColor(SignalGraphic::SecondLines, StyleHelper::ThemeColor(QStringLiteral("--n-grid-time"), QColor(0xB9B9B9)));
    m_graphic->setColor(SignalGraphic::ChannelText, StyleHelper::ThemeColor(QStringLiteral("--n-text"), Qt::black));
}

// Ctrl picks the vertical scale and wins when Alt is held too; Alt alone picks the horizontal one,
// and with neither key nothing happens. Only the sign of delta counts, so 120 and 1 both move one
// step.
void SignalViewerWidget::stepScale(int delta, bool ctrl, bool alt)
{
    PropertyListControl *editor = ctrl ? m_verticalScale.data() : alt ? m_horizontalScale.data() : nullptr;
    if (!editor)
        return;
    // The editor was made for a single property, so its view is the one at index 0.
    auto *view = qobject_cast<BasePropertyView *>(editor->getWidgetInfo(0).editor);
    if (!view)
        return;
    if (delta > 0)
        view->up();
    else
        view->down();
}

void SignalViewerWidget::onMainWindowKey(Qt::Key key, bool ctrl, bool alt, bool &decline)
{
    Q_UNUSED(alt)
    // Another live tab (a second device window) took the key already; both
    // step the same settings, so a second step would skip a value.
    if (decline || !isVisible() || !ctrl || !m_graphic)
        return;
    switch (key) {
    // Up and Left pass -1 and so end in the view's down(); Down and Right pass 1 and end in up().
    // The two flags name the scale to step, not the keys held: Left and Right pass alt as true
    // although the user holds Ctrl.
    case Qt::Key_Up:
        stepScale(-1, true, false);
        break;
    case Qt::Key_Down:
        stepScale(1, true, false);
        break;
    case Qt::Key_Left:
        stepScale(-1, false, true);
        break;
    case Qt::Key_Right:
        stepScale(1, false, true);
        break;
    default:
        // Returns without setting decline, so other receivers can still use a key that is not an
        // arrow.
        return;
    }
    decline = true;
}

void SignalViewerWidget::visualPaused()
{
    // Only the graphic is told: addData() does not look at the pause and goes on handing it
    // blocks.
    m_graphic->setFrozen(true);
}

void SignalViewerWidget::visualResumed()
{
    m_graphic->setFrozen(false);
}

void SignalViewerWidget::channelsUpdated()
{
    // The names go first because the value channel is registered by name and applyChannelScales()
    // works on the channels the graphic then shows.
    m_graphic->setChannelNames(channels());
    if (channels().contains(OmegaChannel))
        m_graphic->addValueChannel(OmegaChannel);
    applyChannelScales();
}

void SignalViewerWidget::visibleChannelsUpdated()
{
    m_graphic->setVisibleChannels(visibleChannels());
    // A channel that has just become visible was skipped by earlier calls, so its gain is set now.
    applyChannelScales();
}

PropertyListControl *SignalViewerWidget::horizontalScaleEditor() const
{
    return m_horizontalScale;
}

PropertyListControl *SignalViewerWidget::verticalScaleEditor() const
{
    return m_verticalScale;
}

PropertyListControl *SignalViewerWidget::antialiasingToggle() const
{
    return m_antialiasing;
}

PropertyListControl *SignalViewerWidget::rawGraphicToggle() const
{
    return m_rawGraphic;
}

DataFiltersWidget *SignalViewerWidget::filtersWidget() const
{
    return m_filters;
}

MenuButton *SignalViewerWidget::annotationsButton() const
{
    return m_annotationsButton;
}

RecordLabelsWidget *SignalViewerWidget::recordLabelsWidget() const
{
    return m_recordLabels;
}
