/*
 * Assembles the device page and wires the hub, the model and the settings to its widgets. Sample
 * blocks go from the hub to the live view through a queued connection, and a device start first
 * configures that view, then enables the tabs and brings it to the front. The recording bar's
 * signals lock the folder selector and fill the notice bar, while the subject fields write to the
 * model as they are edited. The order in the constructor matters: buildBottomBar() uses widgets
 * made before it and creates the folder selector that later connections need, and the tabs must
 * exist before showTab() is called.
 */
#include "PageDevice.h"

#include "DeviceSearchWidget.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "ECGTemplateSelector.h"
#include "EEGRecordingWidget.h"
#include "FolderSelectWidget.h"
#include "HeartRateWidget.h"
#include "NoticeBar.h"
#include "PulseRangeViewer.h"
#include "SignalViewerWidget.h"
#include "StyleHelper.h"
#include "VorbexCore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A caption (translated in the "Generic" context) above its editor.
QWidget *captionedField(const char *caption, QWidget *editor, QWidget *parent)
{
    // The layout makes the field the editor's parent, so callers may pass an editor that has none.
    auto *field = new QWidget(parent);
    auto *box = new QVBoxLayout(field);
    box->setSpacing(5);
    auto *label = new QLabel(QCoreApplication::translate("Generic", caption), field);
    label->setObjectName(QStringLiteral("subtext"));
    box->addWidget(label);
    box->addWidget(editor);
    return field;
}

} // namespace

PageDevice::PageDevice(DravisoneModel *model, QWidget *parent)
    : Page(model, parent)
{
    setContentsMargins(0, 0, 0, 0);
    // Without a model no child widgets are made, and applySpectrumSettings() relies on m_liveView
    // staying null in that case.
    if (!model)
        return;
    m_hub = model->core();
    DravisoneSettings *settings = model->settings();

    // The view gets its channels, rate and scales before its tab comes to the front, so it does
    // not appear with the settings of the previous device.
    connections.append(connect(
                           m_hub, &VorbexCore::deviceStarted, this,
                           [this] {
                               applySpectrumSettings();
                               setDeviceTabsEnabled(true);
                               showTab(m_liveView, true);
                           },
                           Qt::QueuedConnection),
                       m_hub, this);
    // The value is read from the settings when the handler runs, not taken from the signal, so
    // several quick changes end on the latest one.
    connections.append(connect(
                           settings, &BaseDravisoneSettings::changedVisualXSeconds, this,
                           [this, settings](int) {
                               if (m_liveView)
                                   m_liveView->setSpeed(float(settings->getVisualXSeconds()));
                           },
                           Qt::QueuedConnection),
                       settings, this);
    connections.append(connect(
                           settings, &BaseDravisoneSettings::changedVisualYScale, this,
                           [this, settings](double) {
                               if (m_liveView)
                                   m_liveView->setVerticalScale(float(settings->getVisualYScale()));
                           },
                           Qt::QueuedConnection),
                       settings, this);
    // Queued, so the hub's emission does not wait for the view to take the block.
    connections.append(connect(
                           m_hub, &VorbexCore::newDataByChannel, this,
                           [this](const QList<QList<float>> &block) {
                               if (m_liveView)
                                   m_liveView->addData(block);
                           },
                           Qt::QueuedConnection),
                       m_hub, this);

    m_stack = new QStackedWidget(this);
    m_notice = new NoticeBar(this);
    // The notice bar is the receiver here, so the connection ends with it and not only with the
    // page.
    connections.append(connect(
                           m_hub, &VorbexCore::deviceStartFailed, m_notice,
                           [this](const QString &name, const QString &reason) {
                               m_notice->addMessage(tr("The device %1 could not start: %2.").arg(name, reason));
                           },
                           Qt::QueuedConnection),
                       m_hub, m_notice);
    m_recordingBar = new EEGRecordingWidget(model, m_hub, nullptr);
    m_recordingBar->setStyleSheet(QStringLiteral("font-size: 20px"));
    m_pulseRange = new PulseRangeViewer(model->pulseRangeCalculator(), nullptr);
    m_heartRate = new HeartRateWidget(nullptr);
    // The conversion cuts off the fraction: 71.9 is shown as 71.
    connections.append(connect(model, &DravisoneModel::newHeartRate, this,
                               [this](float bpm) { m_heartRate->setHeartRate(int(bpm)); }),
                       model, this);

    // The fields start empty: a name typed for an earlier record is not
    // offered again by a newly opened page.
    m_nameField = new QLineEdit(nullptr);
    m_nameField->setObjectName(QStringLiteral("patientName"));
    m_commentField = new QLineEdit(nullptr);
    m_commentField->setObjectName(QStringLiteral("patientComment"));
    // textChanged also fires when clear() empties a filled field, so erasing the fields after a
    // record calls the model's setters with empty text.
    connections.append(connect(m_nameField, &QLineEdit::textChanged, model, &DravisoneModel::setLastPatientName),
                       m_nameField, model);
    connections.append(
        connect(m_commentField, &QLineEdit::textChanged, model, &DravisoneModel::setLastPatientComment),
        m_commentField, model);
    // Needs the recording bar, heart rate, pulse range and both fields made above. It also creates
    // m_folderSelector, which the connections below use as their receiver.
    m_bottomBar = buildBottomBar();
    connections.append(connect(m_recordingBar, &EEGRecordingWidget::recordingProblem, m_notice,
                               &NoticeBar::addMessage),
                       m_recordingBar, m_notice);

    // The folder cannot be changed while a record is being written; the selector is released by
    // the first report that no recording runs.
    connections.append(connect(m_recordingBar, &EEGRecordingWidget::recordingChanged, m_folderSelector,
                               [this](bool recording) { m_folderSelector->setEnabled(!recording); }),
                       m_recordingBar, m_folderSelector);
    // The bar reported its first state before anyone listened; a page opened
    // during a recording must not offer another folder for it.
    m_folderSelector->setEnabled(!m_hub->isRecording());
    // The model reads the subject for the finished record in its own queued
    // handler of the same signal, connected when the model was made; queued
    // here too, the fields are emptied only after it has taken them.
    connections.append(connect(
                           m_hub, &VorbexCore::recordStopped, this,
                           [this, settings] {
                               // The setting is read when the record has stopped, so a change made
                               // during the recording still counts for it.
                               if (!settings->getErasePatientNameAfterRecord())
                                   return;
                               m_nameField->clear();
                               m_commentField->clear();
                           },
                           Qt::QueuedConnection),
                       m_hub, this);

    m_liveView = new SignalViewerWidget(model, m_hub, nullptr);
    m_liveView->addHeaderWidget(new QLabel, 0, 500, Qt::Alignment());
    connections.append(connect(m_liveView, &SignalViewerWidget::applyFilters, model,
                               &DravisoneModel::applyFilterSettings),
                       m_liveView, model);

    m_search = new DeviceSearchWidget(model, m_hub, nullptr);
    m_tabBar = new QWidget(this);
    auto *tabBox = new QHBoxLayout(m_tabBar);
    // addTab() needs m_tabBar with its layout and m_stack in place. The search tab hides the
    // bottom bar, the signals tab shows it; the stretch after them keeps the buttons at the left.
    addTab(tr("DeviceSearch"), QStringLiteral(":/Images/radar.svg"), m_search, false);
    addTab(tr("Signals"), QStringLiteral(":/Images/chart-bell-curve.svg"), m_liveView, true);
    tabBox->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar, 0);
    layout->addWidget(m_stack, 100);
    layout->addWidget(m_notice, 0);
    layout->addWidget(m_bottomBar, 0);

    // A page opened while a device is running gets no deviceStarted signal for it, so the view is
    // configured here and the tabs are enabled from the hub's present state. The page still opens
    // on the search tab.
    applySpectrumSettings();
    showTab(m_search, false);
    setDeviceTabsEnabled(m_hub->isDeviceStarted());
}

QWidget *PageDevice::buildBottomBar()
{
    auto *patientPanel = new QWidget;
    auto *patientBox = new QHBoxLayout(patientPanel);
    patientBox->addWidget(captionedField("ECGTemplate", new ECGTemplateSelector, patientPanel));
    patientBox->addWidget(captionedField("PatientName", m_nameField, patientPanel));
    patientBox->addWidget(captionedField("PatientComment", m_commentField, patientPanel));

    m_heartRate->setMinimumWidth(120);
    m_pulseRange->setMinimumWidth(100);
    // Made without a parent, like the other widgets placed in the row; adding them to the layout
    // gives them the bar as parent.
    m_folderSelector = new FolderSelectWidget(model, Qt::Vertical, nullptr);

    auto *bar = new QWidget(this);
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(10, 10, 10, 10);
    auto *row = new QHBoxLayout;
    outer->addLayout(row, 100);
    const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    row->addWidget(m_recordingBar, 0, leftCentred);
    row->addSpacing(20);
    row->addWidget(patientPanel, 0, leftCentred);
    // This stretch and its equal after the pulse range share the free width, which keeps the heart
    // rate and pulse range between the two side groups.
    row->addStretch(100);
    row->addWidget(m_heartRate, 0, leftCentred);
    row->addWidget(m_pulseRange, 0, leftCentred);
    row->addStretch(100);
    row->addWidget(m_folderSelector);
    return bar;
}

void PageDevice::addTab(const QString &title, const QString &iconPath, QWidget *page, bool showBottomBar)
{
    auto *button = new QPushButton(m_tabBar);
    button->setFlat(true);
    button->setCheckable(true);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(32, 32);
    button->setToolTip(title);
    StyleHelper::SetButtonIcon(button, iconPath, QStringLiteral("#FFF"));
    m_tabBar->layout()->addWidget(button);
    // The page is the key to its button: showTab() and setDeviceTabsEnabled() both find the button
    // through this map.
    m_tabButtons.insert(page, button);
    m_tabPages.append(page);
    m_stack->addWidget(page);
    connect(button, &QPushButton::clicked, this, [this, page, showBottomBar] { showTab(page, showBottomBar); });
}

void PageDevice::showTab(QWidget *page, bool showBottomBar)
{
    m_stack->setCurrentWidget(page);
    // Clicking a checkable button toggles it before clicked() is emitted, so a click on the
    // current tab has just unchecked it. The old button is therefore unchecked first and the new
    // one checked last: when both are the same button, it ends up checked.
    if (m_checkedButton)
        m_checkedButton->setChecked(false);
    m_checkedButton = m_tabButtons.value(page);
    if (m_checkedButton)
        m_checkedButton->setChecked(true);
    m_bottomBar->setVisible(showBottomBar);
}

void PageDevice::setDeviceTabsEnabled(bool enabled)
{
    for (QWidget *page : std::as_const(m_tabPages)) {
        // The search tab is left out, so a device can still be looked for while none is running.
        if (page != m_search)
            m_tabButtons.value(page)->setEnabled(enabled);
    }
    // This is separate from showTab(), which shows or hides the whole bottom bar: the recording
    // controls are seen only when a device tab is allowed and the current tab has the bottom bar.
    m_recordingBar->setVisible(enabled);
}

void PageDevice::applySpectrumSettings()
{
    if (!m_liveView || !model)
        return;
    DravisoneSettings *settings = model->settings();
    m_liveView->setChannels(m_hub->getCurrentMontageChannelNames());
    // Without a running device the hub knows no rate; a rate of 0 would
    // leave the view with nothing to draw until the next start.
    const float rate = m_hub->getCurrentDeviceFrequency();
    if (rate > 0)
        m_liveView->setSamplingRate(rate);
    m_liveView->setSpeed(float(settings->getVisualXSeconds()));
    m_liveView->setVerticalScale(float(settings->getVisualYScale()));
}

void PageDevice::closeEvent(QCloseEvent *event)
{
    // Directly connected listeners run while the window is still on screen, since Qt hides it only
    // after the event has been accepted.
    emit closing();
    event->accept();
}
