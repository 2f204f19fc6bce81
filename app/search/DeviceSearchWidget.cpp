/*
 * Lists the devices the hub finds, one button per name, under a row that starts or stops the
 * search and a name filter. m_buttons holds each button made and m_shown the filtered, sorted
 * ones; addDeviceButton() only adds to the first, and applyFilter() rebuilds the visible list from
 * it. Queued hub signals lead to refresh(), which sets the rows from the hub's current state, or
 * to the connecting panel laid over the page. A timer repeats the Bluetooth check, which runs on
 * the thread pool and posts its answer back to the GUI thread.
 */
#include "DeviceSearchWidget.h"

#include "DravisoneDeviceButton.h"
#include "DravisoneModel.h"
#include "IconWidget.h"
#include "MediaHelper.h"
#include "NPushButton.h"
#include "NScrollViewer.h"
#include "NTimer.h"
#include "StyleHelper.h"
#include "UIHelper.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What text needs against the page to be read; a brighter shade of the
// colour takes its place in a dark theme where the colour falls short.
constexpr double kTextContrast = 4.5;

QString accent(const QString &fallback)
{
    return StyleHelper::ThemeValue(QStringLiteral("--n-accent"), fallback);
}

QString readableAccent()
{
    return StyleHelper::ReadableName(QColor(accent(QStringLiteral("#159"))), kTextContrast);
}

QString readableWarning()
{
    return StyleHelper::ReadableName(QColor(QStringLiteral("#C30")), kTextContrast);
}

// The capitals come from the style sheet, not from the text, so a label's width is right only once
// this style is applied.
QString rowLabelStyle()
{
    return QStringLiteral("color: ") + readableAccent() + QStringLiteral("; text-transform: uppercase");
}

constexpr int kRowMinimumWidth = 230;

// A push button's own size hint ignores the layout it holds: the row is made
// as wide as its label's text in capitals needs (the Russian stop text is
// longer than the least width, and its last letter was cut off).
void fitRowToText(QLabel *label)
{
    auto *row = qobject_cast<QWidget *>(label->parent());
    if (!row || !row->layout())
        return;
    // Applies the pending style now, so the hint measures the text in capitals; the layout's
    // cached hint is then dropped for the same reason.
    label->ensurePolished();
    row->layout()->invalidate();
    // A hint of 214 pixels leaves the row at 230, one of 268 widens it to 268. A shorter text
    // later narrows the row again.
    row->setMinimumWidth(std::max(kRowMinimumWidth, row->layout()->sizeHint().width()));
}

// A flat row button holding an icon and a label side by side.
QPushButton *rowButton(QWidget *icon, QLabel *label, QWidget *parent)
{
    auto *row = new QPushButton(parent);
    row->setFlat(true);
    row->setMinimumWidth(kRowMinimumWidth);
    row->setFixedHeight(40);
    row->setCursor(Qt::PointingHandCursor);
    row->setContentsMargins(0, 0, 0, 0);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 0"));
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(8, 8, 4, 8);
    box->addWidget(icon, 0, Qt::AlignCenter);
    box->addWidget(label, 100, Qt::AlignLeft | Qt::AlignVCenter);
    label->setFixedHeight(32);
    // Adding the label to the box has made the row its parent, which fitRowToText() relies on. The
    // style is set before the fit because it changes the width of the text.
    StyleHelper::Link(label, [label] {
        label->setStyleSheet(rowLabelStyle());
        fitRowToText(label);
    });
    return row;
}

QLabel *messageLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("subtext"));
    label->setContentsMargins(0, 0, 0, 0);
    label->setStyleSheet(QStringLiteral("font-size: 18px; padding: 8px"));
    label->setWordWrap(true);
    return label;
}

} // namespace

DeviceSearchWidget::DeviceSearchWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent)
    : QWidget(parent), m_model(model), m_hub(hub), m_checkRunning(std::make_shared<std::atomic_bool>(false)),
      m_connections(QStringLiteral("DeviceSearchWidget"))
{
    // Without a model or a hub the widget stays empty and m_initialised is not set, so
    // applyFilter() does nothing, and the destructor tests the timers for null.
    if (!m_model || !m_hub)
        return;
    static const QString searchingText = tr("Searching for devices...");
    static const QString idleText = tr("Start searching");
    Q_UNUSED(searchingText)
    Q_UNUSED(idleText)

    setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *main = new QWidget(this);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(2, 0, 2, 0);

    m_searchIcon = new IconWidget(QStringLiteral(":/Images/search.svg"), accent(QStringLiteral("#4AE")),
                                  QSize(32, 32), QStringLiteral("#4AE"));
    m_status = new QLabel(this);
    m_searchRow = rowButton(m_searchIcon, m_status, main);

    auto *stopIconLabel = new QLabel;
    stopIconLabel->setFixedSize(32, 32);
    StyleHelper::Link(stopIconLabel, [stopIconLabel] {
        stopIconLabel->setPixmap(
            MediaHelper::iconColored(QStringLiteral(":/icons/stop.svg"), readableAccent()).pixmap(32, 32));
    });
    auto *stopLabel = new QLabel(tr("Stop device"));
    m_stopRow = rowButton(stopIconLabel, stopLabel, main);
    m_stopRow->hide();

    auto *filterGroup = new QWidget(main);
    filterGroup->setContentsMargins(0, 0, 0, 0);
    auto *filterBox = new QHBoxLayout(filterGroup);
    filterBox->setSpacing(2);
    filterBox->setContentsMargins(0, 0, 0, 0);
    auto *filterIcon = new QPushButton(filterGroup);
    filterIcon->setFlat(true);
    // A disabled button serves as a plain picture here: it takes no clicks.
    filterIcon->setEnabled(false);
    filterIcon->setIcon(MediaHelper::icon(QStringLiteral(":/Images/filter.svg")));
    filterIcon->setIconSize(QSize(24, 24));
    filterIcon->setFixedSize(24, 24);
    filterIcon->setContentsMargins(0, 0, 0, 0);
    m_filter = new QLineEdit(filterGroup);
    m_filter->setToolTip(tr("Filter found devices by name"));
    m_filter->setPlaceholderText(QCoreApplication::translate("Generic", "Filter..."));
    m_filter->setMinimumWidth(40);
    filterBox->addWidget(filterIcon, 0, Qt::AlignCenter);
    filterBox->addWidget(m_filter, 100, Qt::AlignVCenter);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 8, 0);
    top->setSpacing(2);
    top->addWidget(m_searchRow, 0, Qt::AlignLeft);
    top->addWidget(m_stopRow, 0, Qt::AlignLeft);
    top->addStretch(100);
    top->addWidget(filterGroup, 0, Qt::AlignRight);

    m_bluetoothWarning = new QPushButton(tr("Bluetooth is not found or is disabled"), main);
    m_bluetoothWarning->setObjectName(QStringLiteral("bluetoothWarning"));
    m_bluetoothWarning->setIconSize(QSize(24, 24));
    m_bluetoothWarning->setFlat(true);
    // The icon takes the warning's ink, so it reads on either theme's page.
    QPushButton *warning = m_bluetoothWarning;
    StyleHelper::Link(warning, [warning] {
        const QString ink = readableWarning();
        // Both %1 marks are replaced by the one argument, so border and text share the ink.
        warning->setStyleSheet(QStringLiteral("border: 1px solid %1; padding: 12px; border-radius: 2px; color: %1")
                                   .arg(ink));
        warning->setIcon(MediaHelper::iconColored(QStringLiteral(":/Images/nobluetooth.svg"), ink));
    });
    m_bluetoothWarning->hide();

    m_noDevices = messageLabel(tr("Устройства не найдены"), main);
    m_noMatch = messageLabel(tr("Устройства c таким названием не найдены"), main);

    m_list = new NScrollViewer(Qt::Vertical, main);
    m_list->setTransparentBackground(false);
    m_list->setSpacing(0);

    column->addLayout(top);
    column->addWidget(m_bluetoothWarning);
    column->addWidget(m_noDevices);
    column->addWidget(m_noMatch);
    column->addWidget(m_list, 100);
    grid->addWidget(main, 0, 0);

    // The text is kept in a member because applyFilter() also runs after hub signals, when the
    // field has not changed.
    m_connections << connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filterText = text;
        applyFilter();
    });
    m_connections << connect(m_searchRow, &QPushButton::clicked, this, &DeviceSearchWidget::onSearchRowClicked);
    m_connections << connect(m_stopRow, &QPushButton::clicked, this, [this] {
        // The lambda holds the hub, not this widget, since it may run in the hub's thread: an auto
        // connection calls it at once in the same thread and queues it otherwise. The rows change
        // only when the hub's search signal brings refresh().
        VorbexCore *hub = m_hub;
        QMetaObject::invokeMethod(hub, [hub] { hub->startDeviceSearch(); }, Qt::AutoConnection);
    });

    m_connections << connect(m_hub, &VorbexCore::deviceStartedInfo, this, [this] { refresh(false); },
                             Qt::QueuedConnection);
    // Only the start of a search empties the list; its end and a started device keep the buttons
    // found so far.
    m_connections << connect(m_hub, &VorbexCore::deviceSearchStarted, this, [this] { refresh(true); },
                             Qt::QueuedConnection);
    m_connections << connect(m_hub, &VorbexCore::deviceSearchFinished, this, [this] { refresh(false); },
                             Qt::QueuedConnection);
    m_connections << connect(
        m_hub, &VorbexCore::deviceFound, this,
        [this](const DeviceInfo &info) {
            addDeviceButton(info);
            // A new button is made hidden and outside the list, so the filter has to run to place
            // it.
            applyFilter();
        },
        Qt::QueuedConnection);
    // Makes the buttons but lists none yet: applyFilter() returns at once until m_initialised is
    // set.
    populate();

    // Neither this timer nor the Bluetooth one has a parent; the destructor deletes them.
    m_connectingTimer = new NTimer;
    m_connectingTimer->setInterval(ConnectingTimeoutMs);
    m_connectingPanel = new QWidget(this);
    m_connectingPanel->hide();
    auto *panelBox = new QVBoxLayout(m_connectingPanel);
    panelBox->addStretch(100);
    panelBox->addWidget(new QLabel(tr("Подключение к устройству"), m_connectingPanel), 0, Qt::AlignCenter);
    panelBox->addSpacing(20);
    auto *cancel = UIHelper::btn(QIcon(), QCoreApplication::translate("Generic", "Cancel"), QString(), QSize(16, 16));
    panelBox->addWidget(cancel, 0, Qt::AlignCenter);
    panelBox->addStretch(100);
    // The same grid cell as the main part, so the panel covers it instead of taking space beside
    // it.
    grid->addWidget(m_connectingPanel, 0, 0);
    StyleHelper::Link(m_connectingPanel, [panel = m_connectingPanel] {
        panel->setStyleSheet(QStringLiteral("QLabel { color: ") + accent(QStringLiteral("#666"))
                             + QStringLiteral("; text-align: center; font-size: 20px; text-transform: uppercase; }"));
        const bool dark = StyleHelper::Instance()->isDark();
        // The first two hex digits are the alpha: CC is 204 of 255, so the page shows through at a
        // fifth of its strength, under black or white.
        UIHelper::ChangeBackground(panel, QColor(dark ? QStringLiteral("#CC000000") : QStringLiteral("#CCFFFFFF")));
    });
    m_connections << connect(cancel, &QPushButton::clicked, this, [this] {
        m_hub->startDeviceSearch();
        m_connectingPanel->hide();
    });
    m_connections << connect(m_connectingTimer, &QTimer::timeout, this, &DeviceSearchWidget::hideConnectingPanel,
                             Qt::QueuedConnection);
    m_connections << connect(m_hub, &VorbexCore::deviceStarting, this, &DeviceSearchWidget::onDeviceStarting,
                             Qt::QueuedConnection);
    m_connections << connect(m_hub, &VorbexCore::deviceStarted, this, &DeviceSearchWidget::hideConnectingPanel,
                             Qt::QueuedConnection);

    // Names that populate() has already made are skipped by addDeviceButton(), so only devices
    // found since then are added.
    for (const DeviceInfo &info : m_hub->getFoundDevices())
        addDeviceButton(info);
    refresh(false);
    // From here on applyFilter() takes effect; its call at the end of the constructor lists the
    // buttons for the first time.
    m_initialised = true;

    m_bluetoothTimer = new NTimer;
    m_connections << connect(m_bluetoothTimer, &QTimer::timeout, this, &DeviceSearchWidget::checkBluetooth,
                             Qt::QueuedConnection);
    // The timer first fires after a whole interval, so one check is started at once.
    checkBluetooth();
    m_bluetoothTimer->start(BluetoothCheckIntervalMs);
    applyFilter();
}

DeviceSearchWidget::~DeviceSearchWidget()
{
    // Goes first, so no timer or hub signal calls into this object while its parts are being taken
    // down.
    m_connections.clear();
    for (NTimer *timer : {m_connectingTimer, m_bluetoothTimer})
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    // Buttons hidden by the filter have no parent; the shown ones go with the list.
    for (DravisoneDeviceButton *button : std::as_const(m_buttons))
        if (!button->parent())
            delete button;
}

QList<DravisoneDeviceButton *> DeviceSearchWidget::shownButtons() const
{
    return m_shown;
}

// Brings the rows, the status text and the icon in line with the hub, and with clearList first
// deletes the buttons. It reads the hub's state on arrival rather than trusting the signal that
// led here, so a late signal still shows what is true now.
void DeviceSearchWidget::refresh(bool clearList)
{
    if (!m_hub)
        return;
    const bool searching = m_hub->isSearchingDevices();
    // A search outranks a device: while one runs, the search row shows even if the hub still names
    // a device.
    const bool deviceActive = !searching && !m_hub->currentDeviceInfo().name.isEmpty();
    if (clearList) {
        for (DravisoneDeviceButton *button : std::as_const(m_buttons)) {
            button->hide();
            // Each button leaves the list before m_list->clear(), which would otherwise delete it
            // as well. deleteLater() keeps it alive until the event loop, in case one of its own
            // handlers is still running.
            m_list->remove(button);
            button->setParent(nullptr);
            button->deleteLater();
        }
        m_list->clear();
        m_buttons.clear();
        m_shown.clear();
    }
    m_stopRow->setVisible(deviceActive);
    m_searchRow->setVisible(!deviceActive);
    m_filter->setEnabled(!deviceActive);
    m_status->setText(searching ? tr("Searching for devices...") : tr("Start searching"));
    // The two status texts differ in length, so the row's least width is worked out again after
    // each change.
    fitRowToText(m_status);
    m_searchIcon->animate(searching);
    applyFilter();
}

// The object name serves as the key; addDeviceButton() sets it to the device's name.
bool DeviceSearchWidget::hasDeviceButton(const QString &name) const
{
    return std::any_of(m_buttons.cbegin(), m_buttons.cend(),
                       [&](const DravisoneDeviceButton *b) { return b->objectName() == name; });
}

// A name that already has a button is ignored, so the first DeviceInfo seen for it is the one kept
// until the list is cleared. The button starts without a parent and belongs to this widget until
// applyFilter() lists it.
void DeviceSearchWidget::addDeviceButton(const DeviceInfo &info)
{
    if (!m_hub || hasDeviceButton(info.name))
        return;
    auto *button = new DravisoneDeviceButton(info, m_hub, nullptr);
    button->setObjectName(info.name);
    button->hide();
    m_buttons.append(button);
}

// Meant for the constructor, while m_buttons is still empty: clear() drops the pointers and
// deletes no button.
void DeviceSearchWidget::populate()
{
    if (!m_hub)
        return;
    m_buttons.clear();
    m_shown.clear();
    for (const DeviceInfo &info : m_hub->getFoundDevices())
        addDeviceButton(info);
    applyFilter();
}

// Takes all the buttons out of the list and puts back those that match, in name order. With the
// text " a ", trimmed to "a", the devices beta, Gamma, Alpha and Unit-7 give Alpha, Gamma, beta.
// The running device passes whatever the text is, so it cannot be filtered out of sight.
void DeviceSearchWidget::applyFilter()
{
    const QString text = m_filterText.trimmed();
    if (!m_initialised)
        return;
    const QString running = m_hub->currentDeviceInfo().name;
    QList<DravisoneDeviceButton *> selected;
    // The list deletes what it still holds when cleared; the buttons are ours.
    for (DravisoneDeviceButton *button : std::as_const(m_buttons)) {
        button->hide();
        m_list->remove(button);
        // Without a parent a button is this widget's to delete; the destructor tells the unlisted
        // ones from the listed ones by that.
        button->setParent(nullptr);
        if (text.isEmpty() || button->name().contains(text, Qt::CaseInsensitive) || button->name() == running)
            selected.append(button);
    }
    // Plain code-unit order: upper-case names come before lower-case ones.
    std::stable_sort(selected.begin(), selected.end(), [](const DravisoneDeviceButton *a,
                                                          const DravisoneDeviceButton *b) {
        return a->name() < b->name();
    });
    m_shown = selected;
    for (DravisoneDeviceButton *button : std::as_const(selected)) {
        m_list->add(button);
        // Taking a widget from its parent hides it, so each listed button has to be shown again.
        button->show();
    }
    // At most one of the two messages shows: the first when there are no buttons at all, the
    // second when there are some but none passes the filter.
    m_noDevices->setVisible(m_buttons.isEmpty());
    m_noDevices->setContentsMargins(8, 8, 8, 8);
    m_noMatch->setVisible(!m_buttons.isEmpty() && selected.isEmpty());
}

void DeviceSearchWidget::onSearchRowClicked()
{
    VorbexCore *hub = m_hub;
    // One row serves both actions, and the hub's state at the click decides which. The text does
    // not change here but in refresh(), once the hub reports that the search has started or
    // finished.
    if (hub->isSearchingDevices())
        QMetaObject::invokeMethod(hub, [hub] { hub->stopDeviceSearch(); }, Qt::AutoConnection);
    else
        QMetaObject::invokeMethod(hub, [hub] { hub->startDeviceSearch(); }, Qt::AutoConnection);
    applyFilter();
}

void DeviceSearchWidget::onDeviceStarting()
{
    // Restarting the timer gives the newest start its full time, even if an earlier one was still
    // being waited for.
    m_connectingTimer->stop();
    m_connectingPanel->show();
    // The panel shares its cell with the main part, so it must be on top to cover the list and
    // receive the clicks.
    m_connectingPanel->raise();
    m_connectingTimer->start(ConnectingTimeoutMs);
}

// Ends the wait both when the device has started and when the time is up; stopping the timer keeps
// a finished start from causing a later timeout.
void DeviceSearchWidget::hideConnectingPanel()
{
    m_connectingTimer->stop();
    m_connectingPanel->hide();
}

void DeviceSearchWidget::checkBluetooth()
{
    // exchange() returns the old value: true means an earlier check is still out, and this tick is
    // skipped. A probe slower than the interval therefore does not pile up jobs in the pool.
    if (m_checkRunning->exchange(true))
        return;
    BluetoothAdapterCheck::Probe probe =
        adapterProbe ? adapterProbe : BluetoothAdapterCheck::Probe(&BluetoothAdapterCheck::platformAdapterUsable);
    QPointer<DeviceSearchWidget> self(this);
    // The job holds its own share of the flag and a copy of the probe, so it can finish after the
    // widget is gone.
    std::shared_ptr<std::atomic_bool> running = m_checkRunning;
    QThreadPool::globalInstance()->start([probe, self, running] {
        const bool usable = probe();
        // Cleared as soon as the probe returns, so the next tick can start a new check even before
        // this answer is delivered.
        running->store(false);
        // Posted to the application object, which does not go with the widget. The weak pointer is
        // tested only in the GUI thread, where the widget is also deleted, so it cannot vanish
        // between the test and the call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, usable] {
                if (self)
                    self->setBluetoothUsable(usable);
            },
            Qt::QueuedConnection);
    });
}

void DeviceSearchWidget::setBluetoothUsable(bool usable)
{
    m_bluetoothWarning->setVisible(!usable);
}
