/*
 * Builds a two-part button bar and keeps it in step with the hub. Clicks only send requests; the
 * hub's signals come back through queued connections to updateState(), which reads the hub's flags
 * and picks the visible buttons. Failures from the hub and the model both end in onWriterFailed(),
 * which decides between a plain message, stopping the record and letting it go on.
 * startRecording() and onWriterFailed() share m_toldFailures, so a reason already given for a
 * refused start is not shown again when its queued copy arrives.
 */
#include "EEGRecordingWidget.h"

#include "DravisoneModel.h"
#include "FileUtilities.h"
#include "MediaHelper.h"
#include "NClock.h"
#include "StyleHelper.h"
#include "TextHelper.h"
#include "VorbexCore.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>

namespace {

QPushButton *barButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setIconSize(QSize(24, 24));
    button->setFixedHeight(32);
    button->setContentsMargins(0, 0, 0, 0);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 0; margin: 0;"));
    return button;
}

// Adding a widget to the stack makes the stack its parent, which is why the callers can create
// their buttons with a null parent. The widget added first is the one shown until
// setCurrentWidget() is called.
QStackedWidget *buttonStack(QWidget *first, QWidget *second, QWidget *parent)
{
    auto *stack = new QStackedWidget(parent);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(first);
    stack->addWidget(second);
    return stack;
}

} // namespace

EEGRecordingWidget::EEGRecordingWidget(DravisoneModel *model, VorbexCore *hub, QWidget *parent)
    : QWidget(parent), m_model(model), m_hub(hub), m_connections(QStringLiteral("EEGRecordingWidget"))
{
    // updateState(), startRecording() and the click handlers use both pointers unchecked.
    // Returning before any button or connection exists keeps them from being reached through the
    // bar.
    if (!m_model || !m_hub)
        return;

    m_recordButton = barButton(nullptr);
    m_recordButton->setText(tr("Запись"));
    m_recordButton->setIcon(MediaHelper::icon(QStringLiteral(":/icons/record.svg")));
    m_recordButton->setToolTip(recordToolTip());
    // The folder can change under the bar (the folder selector writes the
    // model), so the tip is rebuilt whenever it is about to show.
    m_recordButton->installEventFilter(this);
    connect(m_recordButton, &QPushButton::clicked, this, &EEGRecordingWidget::startRecording);

    m_stopButton = barButton(nullptr);
    StyleHelper::SetButtonIcon(m_stopButton, QStringLiteral(":/icons/stop.svg"), QStringLiteral("#FFF"));
    // The click changes no button by itself: the bar goes back to the record button only when a
    // hub signal leads to updateState().
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_hub->stopRecord(); });

    m_pauseButton = barButton(nullptr);
    m_pauseButton->setIcon(MediaHelper::icon(QStringLiteral(":/Images/pause-circle-red.svg")));
    m_pauseButton->setToolTip(tr("Приостановить запись"));
    connect(m_pauseButton, &QPushButton::clicked, this, [this] { m_hub->pauseRecord(); });

    m_continueButton = barButton(nullptr);
    m_continueButton->setIcon(MediaHelper::icon(QStringLiteral(":/Images/play-circle-red.svg")));
    m_continueButton->setToolTip(tr("Продолжить запись"));
    connect(m_continueButton, &QPushButton::clicked, this,
            [this] { m_hub->continueRecord(QStringLiteral("PAUSED")); });

    m_mainStack = buttonStack(m_recordButton, m_stopButton, this);
    m_mainStack->setFixedHeight(32);
    m_pauseStack = buttonStack(m_pauseButton, m_continueButton, this);
    m_pauseStack->setFixedSize(32, 32);
    m_pauseStack->hide();

    setMinimumWidth(100);
    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pauseStack, 1);
    layout->addWidget(m_mainStack, 1);
    // The large stretch takes nearly all the spare width, so the buttons stay together at the left
    // edge.
    layout->addStretch(100);

    // The path is known only from this signal, so the stop button's tip is set here. It is escaped
    // because the tip is rich text with a line break in it.
    m_connections.append(connect(
                             hub, &VorbexCore::recordStarted, this,
                             [this](const QString &path) {
                                 m_stopButton->setToolTip(tr("Нажмите, что остановить запись файла:")
                                                          + QStringLiteral("<br/>") + path.toHtmlEscaped());
                                 updateState();
                             },
                             Qt::QueuedConnection),
                         hub, this);
    m_connections.append(connect(hub, &VorbexCore::recordPaused, this, &EEGRecordingWidget::updateState,
                                 Qt::QueuedConnection),
                         hub, this);
    m_connections.append(connect(hub, &VorbexCore::recordContinued, this, &EEGRecordingWidget::updateState,
                                 Qt::QueuedConnection),
                         hub, this);
    // The flag in the signal is ignored: by the time the queued call runs it may be out of date,
    // so updateState() asks the hub again.
    m_connections.append(connect(
                             hub, &VorbexCore::isRecordingChanged, this, [this](bool) { updateState(); },
                             Qt::QueuedConnection),
                         hub, this);
    // Queued: a writer may fail while the hub feeds it, and nothing here
    // may hold up the samples.
    m_connections.append(connect(hub, &VorbexCore::recordWriterFailed, this, &EEGRecordingWidget::onWriterFailed,
                                 Qt::QueuedConnection),
                         hub, this);
    // The model's failures take the same handler as the hub's, so they are matched against the
    // running record and m_toldFailures in the same way.
    m_connections.append(connect(model, &DravisoneModel::recordFileFailed, this,
                                 &EEGRecordingWidget::onWriterFailed, Qt::QueuedConnection),
                         model, this);
    // The text is set even while the record button is in front; updateState() empties it when no
    // recording runs.
    m_connections.append(connect(
                             hub, &VorbexCore::recordDurationChanged, this,
                             [this](float seconds) { m_stopButton->setText(TextHelper::TimeToText(seconds, false)); },
                             Qt::QueuedConnection),
                         hub, this);

    // A bar made while the hub is already recording must open on the stop button, without waiting
    // for the next signal.
    updateState();
}

EEGRecordingWidget::~EEGRecordingWidget()
{
    // Runs while the members and child buttons used by the connected lambdas still exist; they are
    // destroyed after this body.
    m_connections.clear();
}

QString EEGRecordingWidget::recordToolTip() const
{
    const QString folder = m_model ? m_model->currentRecordFolder : QString();
    return QStringLiteral("<b>") + tr("Нажмите для начала записи EDF и ZVD файла") + QStringLiteral("</b><br/><br/>")
           + tr("Файлы сохраняются в папку") + QStringLiteral("<br/>") + folder.toHtmlEscaped();
}

bool EEGRecordingWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the button handles the event. The base call returns false, so the
    // button then shows the tip with the new text.
    if (watched == m_recordButton && event->type() == QEvent::ToolTip)
        m_recordButton->setToolTip(recordToolTip());
    return QWidget::eventFilter(watched, event);
}

void EEGRecordingWidget::startRecording()
{
    const QString name = TextHelper::DateTimeFileString(NClock::currentDateTime(), true);
    QString folder = m_model->currentRecordFolder;
    if (!folder.isEmpty())
        folder = FileUtilities::FolderSlash(folder);
    // An empty text means that the folder can take files. Otherwise the hub is not asked at all
    // and this text becomes the reason in the message.
    QString problem = FileUtilities::folderWriteProblem(folder);
    if (problem.isEmpty()) {
        // The hub says why it refuses while it refuses; its queued reports
        // of the same failures come later and are not told twice.
        QStringList reasons;
        // The direct connection runs the lambda inside startRecord(), so the reasons are complete
        // when that call returns. The permanent queued connection gets the same signal as well:
        // one refusal with path P and reason R puts R in the message and "P\nR" in m_toldFailures,
        // and the later onWriterFailed(P, R) removes that entry and stays silent.
        const QMetaObject::Connection capture = connect(
            m_hub, &VorbexCore::recordWriterFailed, this,
            [this, &reasons](const QString &path, const QString &reason) {
                reasons << reason;
                m_toldFailures << path + QLatin1Char('\n') + reason;
            },
            Qt::DirectConnection);
        const bool started = !m_hub->startRecord(folder + name, true).isEmpty();
        // The lambda holds a reference to the local list, so the connection must end before this
        // block does.
        disconnect(capture);
        if (started) {
            // Side files left out of a record that started are told as
            // failures of the running record.
            m_toldFailures.clear();
            return;
        }
        // Reasons "a" and "b" are shown as "a; b". The fixed text stands in when the hub refused
        // without reporting a writer failure.
        problem = reasons.isEmpty() ? tr("no device is running") : reasons.join(QStringLiteral("; "));
    }
    // cleanPath() drops the slash added above, so "/data/rec/" is shown as "/data/rec". Both texts
    // go into one arg() call, so a "%2" in a folder name is not taken for a placeholder.
    emit recordingProblem(tr("The recording could not start in the folder %1: %2.")
                              .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)), problem));
}

void EEGRecordingWidget::onWriterFailed(const QString &path, const QString &reason)
{
    // Only one entry is removed per report, so a later failure with the same path and reason is
    // shown again.
    if (m_toldFailures.removeOne(path + QLatin1Char('\n') + reason))
        return;
    const QString file = QDir::toNativeSeparators(path);
    // A finished record's files (its analysis is completed after the stop)
    // may fail while the next record runs.
    const QString running = m_hub->lastRecordFileName();
    // The character after the name must be "." or "-". With the running record "/rec/A",
    // "/rec/A.edf" and "/rec/A-x" belong to it, while "/rec/A1.edf" does not.
    const bool ofRunningRecord =
        path.startsWith(running + QLatin1Char('.')) || path.startsWith(running + QLatin1Char('-'));
    // A failure outside the running record is only reported; the hub's current recording is left
    // alone.
    if (!m_hub->isRecording() || !ofRunningRecord) {
        emit recordingProblem(tr("The record file %1 could not be written: %2.").arg(file, reason));
        return;
    }
    if (path == m_hub->lastRecordFileName() + QStringLiteral(".edf")) {
        // The duration counts the signal file's seconds: without it the
        // record would look as if it went on while nothing is kept.
        m_hub->stopRecord();
        emit recordingProblem(tr("The record file %1 could not be written: %2. The recording was stopped; "
                                 "what was recorded before is kept.")
                                  .arg(file, reason));
        return;
    }
    emit recordingProblem(
        tr("The record file %1 could not be written: %2. The recording goes on without it.").arg(file, reason));
}

void EEGRecordingWidget::updateState()
{
    // Both flags are read afresh on every call and no copy is kept, so repeated or late queued
    // calls settle on the same display.
    const bool recording = m_hub->isRecording();
    const bool paused = m_hub->isRecordPaused();
    m_pauseStack->setVisible(recording);
    if (recording) {
        m_mainStack->setCurrentWidget(m_stopButton);
        m_pauseStack->setCurrentWidget(paused ? m_continueButton : m_pauseButton);
    } else {
        m_mainStack->setCurrentWidget(m_recordButton);
        // Otherwise the next recording would show the previous duration until its first
        // recordDurationChanged() arrives.
        m_stopButton->setText(QString());
    }
    layout()->update();
    emit recordingChanged(recording);
}
