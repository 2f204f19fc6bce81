/*
 * Takes a chosen record file through check, question and copy as a chain of steps run from the
 * event loop. start() begins an opening of the file or joins one under way; onChecked() then
 * refuses the file, hands it over where it lies, or passes it to copy(), whose worker reports back
 * through a callback. m_generation ties the steps together: start() and abandon() raise it, so a
 * step carrying an older number opens nothing, though a finished copy still reports itself. m_path
 * is set for as long as the intake is busy.
 */
#include "RecordIntake.h"

#include "AppHelper.h"
#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "EDFReaderOpening.h"
#include "FileTransferJob.h"
#include "FilesInUse.h"
#include "RecordFileOperations.h"
#include "RecordGroup.h"
#include "RecordOpening.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <utility>

RecordIntake::RecordIntake(QWidget *page) : QObject(page), m_page(page) {}

RecordIntake::~RecordIntake()
{
    abandon();
}

void RecordIntake::start(const QString &file, const QString &folder, bool offerCopy, const QElapsedTimer &sinceAction)
{
    abandon();
    m_path = file;
    m_folder = folder;
    m_offerCopy = offerCopy;
    m_sinceAction = sinceAction;
    const quint64 generation = ++m_generation;
    const auto checked = [this, generation] { onChecked(generation); };
    m_check = EDFReaderOpening::pending(file);
    m_ownsCheck = !m_check;
    // m_check stays null on this path, so onChecked() finds neither an error nor a shortfall and
    // goes straight to the question.
    if (!m_check && EDFReaderDepo::Instance()->openedFiles().contains(file)) {
        // Open in the program already: it opens.
        QMetaObject::invokeMethod(this, checked, Qt::QueuedConnection);
        return;
    }
    if (m_ownsCheck)
        m_check = new EDFReaderOpening(file, this);
    // An opening that is already done will not emit opened() again, so the step is queued by hand;
    // queued, it also runs only after start() has returned.
    if (m_check->isDone()) {
        QMetaObject::invokeMethod(this, checked, Qt::QueuedConnection);
        return;
    }
    connect(m_check, &EDFReaderOpening::opened, this, checked);
    // Another's opening may be given up before it is done: asked again then.
    connect(m_check, &QObject::destroyed, this, [this, generation, file] {
        if (generation == m_generation)
            start(file, m_folder, m_offerCopy, m_sinceAction);
    }, Qt::QueuedConnection);
}

void RecordIntake::abandon()
{
    // Calls already in the queue cannot be taken back, but their number no longer matches. A
    // running copy is not stopped here: its job belongs to the page.
    ++m_generation;
    m_path.clear();
    dropCheck();
}

void RecordIntake::dropCheck()
{
    EDFReaderOpening *check = std::exchange(m_check, nullptr);
    if (!check)
        return;
    // Cut off before the opening is given up, so that its end does not reach the destroyed handler
    // and start the file again. Another's opening is only disconnected, since its owner still
    // waits for it.
    disconnect(check, nullptr, this, nullptr);
    if (m_ownsCheck)
        check->abandon();
}

void RecordIntake::onChecked(quint64 generation)
{
    if (generation != m_generation || m_path.isEmpty())
        return;
    const QString file = m_path;
    QString why = m_check ? m_check->errorText() : QString();
    // As the page's opening would refuse it.
    const EDFReader *opened = m_check ? m_check->openedReader() : nullptr;
    // Only a record that has channels but no samples is refused here; one without channels passes
    // this test.
    if (why.isEmpty() && opened && opened->channelAmount() > 0 && opened->lengthSamples() == 0)
        why = RecordOpening::tr("the file holds no complete data record");
    if (!why.isEmpty()) {
        // The intake is idle before the signal goes out, so a receiver may call start() at once.
        // That clears m_path, hence the copy in `file`.
        abandon();
        emit refused(file, why);
        return;
    }
    // A file cut short after it was written opens as a short record: the
    // user hears of it before choosing to copy it, as the player tells it.
    QString shortfall = opened ? opened->shortfallText() : QString();
    if (!shortfall.isEmpty())
        shortfall = QStringLiteral("\"") + QFileInfo(file).fileName() + QStringLiteral("\": ") + shortfall
                    + QStringLiteral(".\r\n\r\n");
    // The question runs an event loop, in which this object can be deleted or start() called
    // again; no member may be touched before both are ruled out.
    const QPointer<RecordIntake> self(this);
    const bool wanted = m_offerCopy
                        && AppHelper::confirmDialog(QString(), shortfall + RecordFileOperations::copyQuestion(),
                                                    QMessageBox::Information);
    // The page may have moved on, or gone, while the question was open.
    if (!self || generation != m_generation)
        return;
    if (!wanted) {
        // Taken out of m_check before chosen() is emitted: a receiver that calls start() or
        // abandon() would otherwise have dropCheck() close the reader the page is about to take.
        QPointer<EDFReaderOpening> check = std::exchange(m_check, nullptr);
        const bool owned = m_ownsCheck;
        if (check)
            disconnect(check, nullptr, this, nullptr);
        m_path.clear();
        emit chosen(file);
        // The page's opening takes the reader the check opened, from the
        // queue: the check is let go after that.
        if (check && owned)
            QMetaObject::invokeMethod(check, [check] { check->abandon(); }, Qt::QueuedConnection);
        return;
    }
    dropCheck();
    copy(file, RecordFileOperations::copyTarget(m_folder, QFileInfo(file).fileName()));
}

void RecordIntake::copy(const QString &file, const QString &target)
{
    RecordGroup::Transfer transfer;
    QString error;
    if (!RecordFileOperations::planCopy(file, target, &transfer, &error)) {
        abandon();
        tellNotCopied(target, error);
        emit nothingChosen();
        return;
    }
    auto *job = new FileTransferJob(m_page, RecordFileOperations::tr("Copy to the records directory"),
                                    RecordFileOperations::tr("Copying \"%1\"").arg(QFileInfo(file).fileName()),
                                    m_sinceAction);
    // Source and target are marked as in use before the work starts; RecordSegmentEdits refuses
    // segment edits of a record held this way.
    job->hold(transfer.sources + transfer.targets, FilesInUse::Use::Copy);
    struct Copied
    {
        // False with an empty error means cancelled; false with a text means failed.
        bool ok = false;
        QString error;
    };
    const QPointer<RecordIntake> self(this);
    const quint64 generation = m_generation;
    job->start(
        [transfer](const FileTransferJob::Step &step) {
            Copied copied;
            copied.ok = RecordGroup::copyFiles(transfer, step, false, &copied.error);
            return copied;
        },
        [self, generation, target](Copied copied) {
            if (!self)
                return;
            // When the number has moved on, m_path may already name a newer file, so it is left
            // alone and neither chosen() nor nothingChosen() is sent.
            const bool wanted = generation == self->m_generation;
            if (wanted)
                self->m_path.clear();
            if (!copied.ok) {
                // Cancelled: nothing was copied, nothing to say.
                if (!copied.error.isEmpty())
                    tellNotCopied(target, copied.error);
                if (wanted)
                    emit self->nothingChosen();
                return;
            }
            emit self->copied(target);
            if (wanted)
                emit self->chosen(target);
        });
}

void RecordIntake::tellNotCopied(const QString &target, const QString &why)
{
    // Told as the work ends, while the user may be at something else.
    AppHelper::warningAside(RecordFileOperations::tr("The file could not be copied to the records directory")
                            + QStringLiteral(":\n\"") + target + QStringLiteral("\"\n") + why);
}
