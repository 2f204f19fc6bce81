/*
 * Lays out a header row over a content widget and keeps the pause, channel and waiting states of
 * that frame. The setters for pause and channels ignore an unchanged value; otherwise they store
 * the new one, call the subclass hook and then emit the signal, so both hook and slots read the
 * new state. Resize and show events go through layoutHeader, which decides whether the
 * signal-quality row fits beside the other header widgets or has to go below them. The pause
 * button and the waiting notice are made when first needed, so code that touches them checks for
 * null.
 */
#include "DeviceHeaderedWidget.h"

#include "AppHelper.h"
#include "BatteryWidget.h"
#include "MediaHelper.h"
#include "MenuButton.h"
#include "SignalQualityWidget.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString HeaderPlayIcon = QStringLiteral(":/Images/play-circle.svg");
const QString HeaderPauseIcon = QStringLiteral(":/Images/pause-circle.svg");

QString headerGenericText(const char *text)
{
    return QCoreApplication::translate("Generic", text);
}

} // namespace

DeviceHeaderedWidget::DeviceHeaderedWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_hub(hub)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);

    m_headerColumn = new QVBoxLayout;
    m_headerColumn->setContentsMargins(0, 0, 0, 0);
    m_headerColumn->setSpacing(0);
    m_topRow = new QHBoxLayout;
    m_topRow->setContentsMargins(0, 0, 0, 0);
    m_topRow->setSpacing(0);
    m_mainRow = new QHBoxLayout;
    m_mainRow->setContentsMargins(0, 0, 4, 0);
    m_mainRow->setSpacing(2);
    m_bottomRow = new QHBoxLayout;
    m_bottomRow->setContentsMargins(0, 0, 4, 0);
    m_bottomRow->setSpacing(0);
    m_headerColumn->addLayout(m_topRow);
    m_headerColumn->addLayout(m_mainRow);
    m_headerColumn->addLayout(m_bottomRow);

    m_leftRow = new QHBoxLayout;
    m_leftRow->setContentsMargins(0, 0, 0, 0);
    m_leftRow->setSpacing(0);
    m_leftRow->addStretch(1);
    // The left row is item 0 of the main row, which is why the settings and pause buttons are
    // inserted at 1: right after it and before the battery gauge.
    m_mainRow->addLayout(m_leftRow, 100);

    m_battery = new BatteryWidget(hub, this);
    m_mainRow->addWidget(m_battery);
    m_quality = new SignalQualityWidget(model, hub, this);
    m_mainRow->addWidget(m_quality);

    m_grid->addLayout(m_headerColumn, 0, 0);
    m_grid->setRowMinimumHeight(0, 32);
    // Row 1 takes the spare height, so the header keeps to its own height, at least 32.
    m_grid->setRowStretch(1, 100);
}

DeviceHeaderedWidget::~DeviceHeaderedWidget()
{
    m_connections.clear();
    m_hubConnections.clear();
}

void DeviceHeaderedWidget::addHeaderWidget(QWidget *widget, int index, int stretch, Qt::Alignment alignment)
{
    // The stretch starts out at index 0: inserting there puts a widget at the left edge, while a
    // negative index appends it right of the stretch.
    m_leftRow->insertWidget(index, widget, stretch, alignment);
}

void DeviceHeaderedWidget::setContent(QWidget *widget)
{
    // The former content only leaves the layout and stays a child of the frame; hiding or deleting
    // it is up to the caller.
    if (m_content && m_content != widget)
        m_grid->removeWidget(m_content);
    m_content = widget;
    if (widget)
        m_grid->addWidget(widget, 1, 0);
    // The notice stays above whatever the content is.
    if (m_waitingLabel)
        m_waitingLabel->raise();
}

void DeviceHeaderedWidget::applyHeaderButtonStyle(QPushButton *button)
{
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(24, 24));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
}

MenuButton *DeviceHeaderedWidget::createHeaderMenuButton(const QString &iconPath, const QString &toolTip)
{
    // Made without a parent; the layout it is later inserted into gives it one, as at the end of
    // addSettingsMenu.
    auto *button = new MenuButton(QIcon(), QString());
    StyleHelper::SetButtonIcon(button, iconPath, QStringLiteral("#FFF"));
    button->setToolTip(toolTip);
    button->hideMenuIndicator();
    button->setParentLayout(nullptr);
    applyHeaderButtonStyle(button);
    return button;
}

void DeviceHeaderedWidget::addSettingsMenu(const QList<QWidget *> &widgets, const QString &title,
                                           const QString &iconPath)
{
    if (widgets.isEmpty())
        return;
    MenuButton *button = createHeaderMenuButton(iconPath, headerGenericText("Settings"));
    if (!title.isEmpty()) {
        auto *label = new QLabel(title);
        label->setStyleSheet(QStringLiteral("font-weight: 400"));
        label->setMinimumHeight(30);
        label->setContentsMargins(8, 0, 0, 0);
        button->addWidgetToMenu(label);
    }
    for (QWidget *widget : widgets)
        button->addWidgetToMenu(widget);
    // Index 1 pushes earlier insertions right: a settings button added after the pause button
    // stands to its left.
    m_mainRow->insertWidget(1, button);
    m_settingsButton = button;
}

void DeviceHeaderedWidget::setPausable(bool pausable, const QString &pauseTip, const QString &continueTip)
{
    if (pausable == m_pausable)
        return;
    m_pausable = pausable;
    // The tips are taken only here, when the button is made; later calls just show or hide it.
    if (pausable && !m_pauseButton) {
        m_pauseButton = new QPushButton(this);
        applyHeaderButtonStyle(m_pauseButton);
        m_pauseTip = pauseTip.isEmpty() ? headerGenericText("Pause visual data") : pauseTip;
        m_continueTip = continueTip.isEmpty() ? headerGenericText("Continue visual data") : continueTip;
        m_connections << connect(m_pauseButton, &QPushButton::clicked, this, [this] { setPaused(!m_paused); });
        // The button follows the signal and not the click, so a setPaused call from code changes
        // its icon too.
        m_connections << connect(this, &DeviceHeaderedWidget::paused, this, [this] { updatePauseButton(); });
        m_connections << connect(StyleHelper::Instance(), &StyleHelper::changed, this, [this] { updatePauseButton(); });
        updatePauseButton();
        // The notice may already be up when the button is made, and setWaitingForData could not
        // disable it then.
        m_pauseButton->setEnabled(!isWaitingForData());
        m_mainRow->insertWidget(1, m_pauseButton);
    }
    if (m_pauseButton)
        m_pauseButton->setVisible(pausable);
}

void DeviceHeaderedWidget::updatePauseButton()
{
    if (!m_pauseButton)
        return;
    // Icon and tip name what a click will do, not the present state: play while paused, pause
    // while running.
    const QString &path = m_paused ? HeaderPlayIcon : HeaderPauseIcon;
    m_pauseButton->setToolTip(m_paused ? m_continueTip : m_pauseTip);
    m_pauseButton->setIcon(StyleHelper::Instance()->isDark()
                               ? MediaHelper::iconColored(path, QStringLiteral("#FFF"), QStringLiteral("#303030"))
                               : MediaHelper::icon(path));
}

void DeviceHeaderedWidget::setPaused(bool paused)
{
    // Refused while not pausable, so a paused frame has to be resumed before setPausable(false).
    if (!m_pausable || paused == m_paused)
        return;
    m_paused = paused;
    if (paused)
        visualPaused();
    else
        visualResumed();
    // The parameter hides the signal of the same name, hence the explicit this.
    emit this->paused(paused);
}

void DeviceHeaderedWidget::setChannels(const QStringList &names)
{
    if (names == m_channels)
        return;
    m_channels = names;
    // Until setVisibleChannels runs below, visibleChannels() still returns the old subset, which
    // may hold names that are no longer channels. The hook and the slots of channelsSet must not
    // rely on it.
    channelsUpdated();
    emit channelsSet(names);
    setVisibleChannels(names);
}

void DeviceHeaderedWidget::setVisibleChannels(const QStringList &names)
{
    QStringList visible;
    // Unknown names and repeats are dropped: with the channels A and B, asking for B, X, B, A
    // gives B, A. Order counts in the comparison below, so going from A, B to B, A is a change.
    for (const QString &name : names) {
        if (m_channels.contains(name) && !visible.contains(name))
            visible << name;
    }
    if (visible == m_visibleChannels)
        return;
    m_visibleChannels = visible;
    visibleChannelsUpdated();
    emit channelsFiltered(visible);
}

bool DeviceHeaderedWidget::isWaitingForData() const
{
    // isHidden tells whether the label itself was hidden, so the answer stays right while the
    // frame is not on screen, where isVisible would be false.
    return m_waitingLabel && !m_waitingLabel->isHidden();
}

void DeviceHeaderedWidget::setWaitingForData(bool waiting)
{
    if (waiting && !m_waitingLabel) {
        m_waitingLabel = new QLabel(headerGenericText("Collecting data, please wait"), this);
        // #666 would all but vanish on the dark theme's background.
        StyleHelper::Link(m_waitingLabel, [label = m_waitingLabel.data()] {
            label->setStyleSheet(StyleHelper::Instance()->isDark() ? QStringLiteral("color: #AAA")
                                                                   : QStringLiteral("color: #666"));
        });
        m_waitingLabel->setAlignment(Qt::AlignCenter);
        // Spans every row and column of the grid, so the notice is centred over header and content
        // together.
        m_grid->addWidget(m_waitingLabel, 0, 0, m_grid->rowCount(), m_grid->columnCount(), Qt::AlignCenter);
    }
    if (m_waitingLabel) {
        m_waitingLabel->setVisible(waiting);
        if (waiting)
            m_waitingLabel->raise();
    }
    if (m_pauseButton)
        m_pauseButton->setEnabled(!waiting);
}

void DeviceHeaderedWidget::layoutHeader(QResizeEvent *event)
{
    const QSize window = AppHelper::activeWindowOrScreenSize();
    // The smaller of window and frame counts: a frame of 1000 in a window of 800 has 800
    // available.
    const int available = window.isValid() ? std::min(window.width(), width()) : width();
    // In compact form the size hint no longer has the quality row beside the rest, so its width is
    // added back. Say the rest needs 300, the row 120 and 400 are available: 420 makes it compact,
    // and then 300 alone would switch it back at the next resize, while 300 + 120 + 10 keeps it
    // compact.
    int needed = sizeHint().width();
    if (m_compact && m_quality->isVisible())
        needed += m_quality->width() + 10;

    const bool compact = needed >= available;
    if (compact != m_compact) {
        m_compact = compact;
        // Just one of the two rows holds the widget; removing it from the other does nothing.
        m_mainRow->removeWidget(m_quality);
        m_bottomRow->removeWidget(m_quality);
        if (compact) {
            m_bottomRow->addWidget(m_quality, 1, Qt::AlignRight);
            m_mainRow->setContentsMargins(0, 0, 0, 0);
            m_mainRow->setSpacing(0);
        } else {
            m_mainRow->addWidget(m_quality);
            m_mainRow->setContentsMargins(0, 0, 4, 0);
            m_mainRow->setSpacing(2);
        }
    }
    // Called after the rearranging, so a subclass finds isCompact() up to date.
    headerResized(event);
    emit onResized();
}

void DeviceHeaderedWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutHeader(event);
}

void DeviceHeaderedWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Laid out again once shown, since the quality row's width is only counted while it is
    // visible. Subclasses therefore get headerResized(nullptr) before headerShown.
    layoutHeader(nullptr);
    headerShown(event);
    emit onShown();
}

void DeviceHeaderedWidget::visualPaused()
{
}

void DeviceHeaderedWidget::visualResumed()
{
}

void DeviceHeaderedWidget::channelsUpdated()
{
}

void DeviceHeaderedWidget::visibleChannelsUpdated()
{
}

void DeviceHeaderedWidget::headerResized(QResizeEvent *)
{
}

void DeviceHeaderedWidget::headerShown(QShowEvent *)
{
}

// This getter and the two below are defined here because the header only forward declares their
// types, and a QPointer needs the full type to hand out its pointer.
QPushButton *DeviceHeaderedWidget::pauseButton() const
{
    return m_pauseButton;
}

QLabel *DeviceHeaderedWidget::waitingLabel() const
{
    return m_waitingLabel;
}

MenuButton *DeviceHeaderedWidget::settingsButton() const
{
    return m_settingsButton;
}
