/*
 * Builds one row of the device list and turns clicks on it into calls to the hub and the model.
 * The constructor creates and wires the child widgets; later state arrives by signals: favourite
 * changes and countdown ticks from the model, battery levels from the hub, and the montage switch
 * from the settings. The first three are not addressed to a row, so their handlers compare the
 * favourite's or running device's name with m_name. Model and hub may both be null, and the wiring
 * that needs them is then skipped. The montage dialog runs a nested event loop, during which the
 * row itself can be destroyed.
 */
#include "DravisoneDeviceButton.h"

#include "BatteryWidget.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "EDFVirtualDevice.h"
#include "GeneratorVirtualDevice.h"
#include "MediaHelper.h"
#include "MontageList.h"
#include "MontageListEditor.h"
#include "StyleHelper.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Compared with DeviceInfo::model, not with the device name; a match drops the montage word from
// the summary and keeps the montage dialog shut.
const QString kVirtualModel = QStringLiteral("Virtual");
// Minimum row heights without and with the countdown line; showCountdown() switches between them.
constexpr int kPlainHeight = 48;
constexpr int kCountdownHeight = 72;

QString devicePicture(const QString &file)
{
    return QStringLiteral(":/Images/DravisoneDevices/") + file;
}

} // namespace

// Tests prefixes and substrings of the name, ignoring case, so "dravisone-8c" gets the same
// picture as "Dravisone-8C".
QString DravisoneDeviceButton::iconPath(const QString &deviceName)
{
    const auto starts = [&](const QString &s) { return deviceName.startsWith(s, Qt::CaseInsensitive); };
    const auto has = [&](const QString &s) { return deviceName.contains(s, Qt::CaseInsensitive); };
    // Order matters: a name may carry several markers ("8C" and "4C"), and the
    // first rule that matches names the model.
    if (starts(QStringLiteral("TW2-EEG")))
        return devicePicture(QStringLiteral("Quillotar.svg"));
    if (has(EDFVirtualDevice::deviceName))
        return devicePicture(QStringLiteral("EDFDevice.svg"));
    if (has(GeneratorVirtualDevice::deviceName))
        return devicePicture(QStringLiteral("GeneratorDevice.svg"));
    if (starts(QStringLiteral("Ka")))
        return devicePicture(QStringLiteral("Kavrolinth.svg"));
    if (has(QStringLiteral("8C")))
        return devicePicture(QStringLiteral("Dravisone-8Hood.svg"));
    // Has to stay ahead of the next rule: "Dravisone-6E" also starts with "Dravisone-6" and would
    // otherwise get the 6C picture.
    if (has(QStringLiteral("6E")))
        return devicePicture(QStringLiteral("Dravisone-6E.svg"));
    if (has(QStringLiteral("6O")) || starts(QStringLiteral("Dravisone-6")) || has(QStringLiteral("6C"))
        || has(QStringLiteral("6G")) || has(QStringLiteral("Cobrux-6")) || has(QStringLiteral("Co-brux6"))
        || has(QStringLiteral("Tide")))
        return devicePicture(QStringLiteral("Dravisone-6C.svg"));
    if (has(QStringLiteral("4C")))
        return devicePicture(QStringLiteral("Dravisone-4C.svg"));
    if (has(QStringLiteral("EMG-VIRA")))
        return devicePicture(QStringLiteral("EMG-VIRA.svg"));
    if (has(QStringLiteral("ECG-VIRA")))
        return devicePicture(QStringLiteral("ECG-VIRA.svg"));
    if (has(QStringLiteral("HDQ")))
        return devicePicture(QStringLiteral("HDQ.svg"));
    // A name that no rule matches, an empty one included, shares the picture of the "8C" rule.
    return devicePicture(QStringLiteral("Dravisone-8Hood.svg"));
}

// For a non-virtual device with 8 preferred channels and a first mode of 250, the untranslated
// result is "Автомонтаж, 8 к. @ 250 Hz".
QString DravisoneDeviceButton::deviceSummary(const DeviceInfo &info)
{
    QString text;
    if (info.model != kVirtualModel)
        text += tr("Автомонтаж") + QStringLiteral(", ");
    text += QString::number(info.preferredChannelCount) + QLatin1Char(' ') + tr("к.");
    // The check guards first(), which must not be called on an empty container; without modes the
    // text ends after the channel count. Format 'g' with 6 digits drops trailing zeros, so 250.0
    // reads "250".
    if (!info.channelModes.isEmpty())
        text += QStringLiteral(" @ ") + QString::number(info.channelModes.first(), 'g', 6)
                + QLatin1Char(' ') + QCoreApplication::translate("Generic", "Hz");
    return text;
}

// m_name is declared before m_info, so it is copied from info before the move empties it; swapping
// the two members in the class would break that.
DravisoneDeviceButton::DravisoneDeviceButton(DeviceInfo info, VorbexCore *hub, QWidget *parent)
    : QPushButton(parent), m_name(info.name), m_info(std::move(info)), m_hub(hub),
      m_connections(QStringLiteral("DravisoneDeviceButton"))
{
    DravisoneModel *model = DravisoneModel::instance();

    m_countdown = new QPushButton(this);
    m_countdown->setFlat(true);
    m_countdown->setContentsMargins(0, 0, 0, 0);
    m_countdown->hide();
    // In the accent, or a brighter shade of it where the theme's page is too
    // dark for the accent itself to be read.
    QPushButton *countdown = m_countdown;
    StyleHelper::Link(countdown, [countdown] {
        const QColor accent(StyleHelper::ThemeValue(QStringLiteral("--n-accent"), QStringLiteral("#159")));
        countdown->setStyleSheet(QStringLiteral("color: ") + StyleHelper::ReadableName(accent, 4.5)
                                 + QStringLiteral("; padding: 0; margin-left: 38px; margin: 0; padding: 0;"));
    });

    auto *iconButton = new QPushButton(this);
    iconButton->setFlat(true);
    iconButton->setIconSize(QSize(32, 32));
    iconButton->setContentsMargins(0, 0, 0, 0);
    // Lets presses on the picture fall through to the row, so that they start the device like a
    // click anywhere else on it.
    iconButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    StyleHelper::SetButtonIcon(iconButton, iconPath(m_name), QStringLiteral("#FFF"));

    m_nameLabel = new QLabel(m_name, this);
    m_nameLabel->setStyleSheet(QStringLiteral("font-size: 18px"));

    m_summary = new QPushButton(deviceSummary(m_info), this);
    m_summary->setStyleSheet(QStringLiteral(
        "QPushButton { border: 0; font-size: 12px; color: #999; text-align: left; background: transparent; "
        "padding: 0; } QPushButton:hover { background: #E6E6E6; color: #888 }"));
    // The summary is a button of its own: a click on it opens the montages and does not start the
    // device.
    m_connections << connect(m_summary, &QPushButton::clicked, this, &DravisoneDeviceButton::openMontageDialog);

    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(m_nameLabel, 0, Qt::AlignLeft);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addLayout(nameRow, 100);
    column->addWidget(m_summary, 0, Qt::AlignLeft);

    static const QIcon starOn = MediaHelper::icon(QStringLiteral(":/Images/star.svg"));
    static const QIcon starOff = MediaHelper::icon(QStringLiteral(":/Images/star-outline.svg"));
    Q_UNUSED(starOn)
    Q_UNUSED(starOff)
    m_star = new QPushButton(this);
    m_star->setFlat(true);
    m_star->setCheckable(true);
    m_star->setIconSize(QSize(24, 24));
    m_star->setStyleSheet(QStringLiteral("QPushButton, QPushButton:checked { background: transparent; border: 0; }"));
    m_star->setToolTip(QStringLiteral("<b>") + tr("Отметить устройство как \"любимое\"")
                       + QStringLiteral("</b><br/><br/><em>")
                       + tr("Любимые устройства автоматически запускаются при старте программы")
                       + QStringLiteral("</em>"));
    // toggled also fires for setChecked() from code, so the icon follows favourite changes made
    // elsewhere as well as the user's clicks.
    m_connections << connect(m_star, &QPushButton::toggled, this, &DravisoneDeviceButton::updateStarIcon);
    StyleHelper::Link(m_star, [this] { updateStarIcon(m_star->isChecked()); }, true);

    if (model) {
        m_connections << connect(model, &DravisoneModel::favoriteDeviceTimeout, this,
                                 &DravisoneDeviceButton::showCountdown, Qt::QueuedConnection);
        m_star->setChecked(model->favoriteDevice() == m_name);
        // Starring another device reaches this row here: the favourite's name no longer equals
        // m_name, and the star goes out.
        m_connections << connect(
            model, &DravisoneModel::favoriteDeviceChanged, this,
            [this, model] { m_star->setChecked(model->favoriteDevice() == m_name); }, Qt::QueuedConnection);
        // Uses clicked, which setChecked() does not emit, so a star updated from the model is not
        // written back to it. Unchecking stores an empty name, meaning no favourite.
        m_connections << connect(m_star, &QPushButton::clicked, this, [this, model] {
            model->setFavoriteDevice(m_star->isChecked() ? m_name : QString());
        });
    }

    m_battery = new BatteryWidget(this);
    // Stays hidden until onBatteryLevel() gets a level of 0 or more for this device.
    m_battery->hide();
    nameRow->addWidget(m_battery, 100, Qt::AlignLeft);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setSpacing(1);
    grid->addWidget(iconButton, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(column, 0, 1, Qt::AlignLeft);
    grid->addWidget(m_star, 0, 2, Qt::AlignLeft);
    // Spans all three columns below the row's content; while hidden it takes no space there.
    grid->addWidget(m_countdown, 1, 0, 1, 3, Qt::AlignLeft);
    grid->setRowStretch(0, 100);
    grid->setColumnStretch(2, 100);

    if (m_hub)
        m_connections << connect(m_hub, &VorbexCore::deviceBatteryLevelUpdated, this,
                                 &DravisoneDeviceButton::onBatteryLevel, Qt::QueuedConnection);
    m_connections << connect(this, &QPushButton::clicked, this, &DravisoneDeviceButton::onClicked);
    m_connections << connect(m_countdown, &QPushButton::clicked, this, [] {
        if (DravisoneModel *m = DravisoneModel::instance())
            m->manualCancelFavoriteDeviceAutoStart();
    });

    setMinimumHeight(kPlainHeight);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);

    if (model && model->settings()) {
        DravisoneSettings *settings = model->settings();
        m_connections << connect(settings, &DravisoneSettings::changedAllowCustomMontage, m_summary,
                                 &QWidget::setVisible);
        // The signal reports only later changes, so the current setting is applied once by hand.
        m_summary->setVisible(settings->getAllowCustomMontage());
    }
}

DravisoneDeviceButton::~DravisoneDeviceButton()
{
    // Done while the members still exist; the child widgets are deleted later, by the base class
    // destructor.
    m_connections.clear();
}

void DravisoneDeviceButton::updateStarIcon(bool checked)
{
    // The outline is drawn in the ink colour, which the dark theme would swallow.
    m_star->setIcon(checked ? MediaHelper::icon(QStringLiteral(":/Images/star.svg"))
                            : StyleHelper::ColoredIcon(QStringLiteral(":/Images/star-outline.svg"),
                                                       QStringLiteral("#BBB"), MediaHelper::Ink));
}

void DravisoneDeviceButton::onClicked()
{
    // Choosing any device but the favourite calls off the favourite's automatic start, which would
    // otherwise compete with this choice. A click on the favourite itself leaves the countdown
    // alone.
    if (DravisoneModel *model = DravisoneModel::instance(); model && model->favoriteDevice() != m_name)
        model->manualCancelFavoriteDeviceAutoStart();
    if (m_hub) {
        // Hub and info are copied into the call because it is queued when the hub lives in another
        // thread, and this row may be deleted before it runs.
        VorbexCore *hub = m_hub;
        const DeviceInfo info = m_info;
        QMetaObject::invokeMethod(
            hub, [hub, info] { hub->startDevice(info, {}, -1); }, Qt::AutoConnection);
    }
    // With a queued start this is emitted before the hub has acted, so it reports the user's
    // choice and not a running device.
    emit selected(m_info.name);
}

void DravisoneDeviceButton::onBatteryLevel(int level)
{
    // The signal carries only a level, so the hub's current device tells whose it is; other rows
    // leave their battery as it stands.
    if (!m_hub || m_hub->currentDeviceInfo().name != m_name)
        return;
    // A negative level hides the indicator, while 0 is a real reading and is shown.
    m_battery->setVisible(level >= 0);
    if (level >= 0)
        m_battery->setLevel(level);
}

void DravisoneDeviceButton::showCountdown(int seconds)
{
    DravisoneModel *model = DravisoneModel::instance();
    // Every row receives the tick, but only the favourite's shows it; a negative value ends the
    // display.
    const bool shown = model && model->favoriteDevice() == m_name && seconds >= 0;
    setMinimumHeight(shown ? kCountdownHeight : kPlainHeight);
    m_countdown->setVisible(shown);
    // The count runs down to 0, so one is added: 4 reads as 5 seconds and 0 as 1.
    m_countdown->setText(tr("Подключение через") + QStringLiteral(" ") + QString::number(seconds + 1) + QLatin1Char(' ') + tr("c")
                         + QStringLiteral(". ") + tr("Нажмите, чтобы прервать."));
}

void DravisoneDeviceButton::openMontageDialog()
{
    // m_montageDialog is a QPointer that turns null when the dialog is destroyed, which makes it
    // both the guard against a second dialog and the permission to open again.
    if (m_info.model == kVirtualModel || m_montageDialog)
        return;
    // Lives on the heap as a child of the row: deleting the row during exec() deletes the dialog
    // too, which a stack object would not survive.
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_name);
    auto *editor = new MontageListEditor(dialog);
    if (DravisoneModel *model = DravisoneModel::instance())
        editor->setMontagesFolder(model->montagesFolder());
    // The editor only looks the default montages up; the dialog owns them,
    // so they go with it.
    const QList<MontageList *> montages = VorbexCore::defaultMontages(m_info, 2, 40, 50);
    for (MontageList *montage : montages)
        montage->setParent(dialog);
    editor->setDevice(m_info.model, m_info.channelModes.values(), montages);
    auto *box = new QVBoxLayout(dialog);
    box->addWidget(editor);
    dialog->resize(editor->sizeHint());
    // Set before exec(), which blocks until the dialog closes; montageDialog() and the guard above
    // rely on it meanwhile.
    m_montageDialog = dialog;
    // exec() deletes the dialog when it ends; the button itself may be gone
    // by then (a new search deletes every button), so nothing here follows.
    dialog->exec();
}
