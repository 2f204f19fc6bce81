#include "RecordConversion.h"

#include "AppHelper.h"
#include "BackgroundWork.h"
#include "FileTransferJob.h"
#include "FilesInUse.h"
#include "RecordFileOperations.h"
#include "TDFConverter.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// How much nicer than the program the conversion's worker is: reading a
// day's text is tens of seconds of a core, and the window's thread, with a
// recording's work on it, comes first on a busy machine.
constexpr int kWorkerNiceness = 5;

struct Converted
{
    bool written = false;
    // Empty when it was stopped.
    QString why;
};

} // namespace

RecordConversion::RecordConversion(QWidget *page) : QObject(page), m_page(page) {}

RecordConversion::~RecordConversion()
{
    stop();
}

void RecordConversion::stop()
{
    ++m_generation;
    m_target.clear();
    delete m_job;
    // Stopped and waited for: a record to be viewed once that was placed
    // just before goes with its conversion.
    const auto viewedOnceJobs = std::exchange(m_viewedOnceJobs, {});
    for (const auto &[job, target] : viewedOnceJobs) {
        delete job;
        if (QFileInfo::exists(target))
            RecordFileOperations::removeViewedOnce(target);
    }
}

void RecordConversion::start(const QString &tdf, const QString &target, bool viewedOnce,
                             const QElapsedTimer &sinceAction)
{
    abandon();
    const quint64 generation = ++m_generation;
    m_target = target;
    auto *job = new FileTransferJob(m_page, RecordFileOperations::tr("Conversion to EDF"),
                                    RecordFileOperations::tr("Converting \"%1\"").arg(QFileInfo(tdf).fileName()),
                                    sinceAction);
    if (viewedOnce)
        m_viewedOnceJobs.append({job, target});
    else
        m_job = job;
    // The new record's name is taken while it is written, and neither file
    // is moved or removed from the tree meanwhile.
    job->hold({tdf, target}, FilesInUse::Use::Copy);
    const QPointer<RecordConversion> self(this);
    job->start(
        [tdf, target](const FileTransferJob::Step &step) {
            BackgroundWork::lowerThisThread(kWorkerNiceness);
            Converted converted;
            converted.written = TDFConverter::writeEDF(tdf, target, 1.0, false, step, &converted.why);
            return converted;
        },
        [self, generation, tdf, target, viewedOnce](Converted converted) {
            if (!self)
                return;
            const bool wanted = generation == self->m_generation;
            if (wanted)
                self->m_target.clear();
            self->m_viewedOnceJobs.removeIf([target](const auto &entry) { return entry.second == target; });
            if (!converted.written) {
                // Cancelled: nothing was written, nothing to say.
                if (!converted.why.isEmpty())
                    AppHelper::warningAside(RecordFileOperations::tr("Conversion error for file:")
                                                + QStringLiteral("\r\n") + tdf + QLatin1Char('\n')
                                                + RecordFileOperations::tr("Reason: %1").arg(converted.why),
                                            RecordFileOperations::tr("Error"));
                if (wanted)
                    emit self->nothingChosen();
                return;
            }
            if (viewedOnce) {
                // Made for a page that has moved on since.
                if (!wanted) {
                    RecordFileOperations::removeViewedOnce(target);
                    return;
                }
                emit self->viewedOnce(target);
                emit self->chosen(target);
                return;
            }
            emit self->copied(target);
            if (wanted)
                emit self->chosen(target);
        });
}

void RecordConversion::abandon()
{
    ++m_generation;
    m_target.clear();
    // A record in the making for the records folder is let go to be
    // finished; one to be viewed once is not wanted any more. Its end still
    // comes, and removes what it made by then.
    m_job = nullptr;
    for (const auto &[job, target] : std::as_const(m_viewedOnceJobs))
        if (job)
            job->cancel();
}
