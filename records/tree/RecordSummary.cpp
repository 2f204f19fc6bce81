#include "RecordSummary.h"

#include "NClock.h"
#include "SettingsSaves.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>

#include <optional>

#include <sys/stat.h>

namespace {

// One state of a regular file. Every write of a settings file replaces it
// (another inode) or changes its size or times, and the change time cannot
// be set back by hand.
struct FileState
{
    qint64 device = 0;
    qint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileState &other) const = default;
};

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::optional<FileState> regularFileState(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileState{qint64(status.st_dev), qint64(status.st_ino), qint64(status.st_size),
                     nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

// The file system stamps times in steps of its own clock: a file changed
// within the last step may change again with the very same times, so only
// files older than that are kept.
bool settled(const FileState &state)
{
    constexpr qint64 kStepNs = 2'000'000'000;
    const qint64 before = NClock::currentMSecsSinceEpoch() * 1'000'000 - kStepNs;
    return state.modifiedNs < before && state.changedNs < before;
}

// Every property of the summary, as the file set them.
struct Summary
{
    FileState state;
    QString patientName;
    QString patientComment;
    KavrolinthCommon::ECGProcessingTemplate ecgTemplate = KavrolinthCommon::Human;
    QString segmentsData;
};

// The summaries of settings files read, by path; any thread.
class SummaryCache
{
public:
    std::optional<Summary> find(const QString &path, const FileState &state)
    {
        const QMutexLocker lock(&m_mutex);
        const auto it = m_summaries.constFind(path);
        if (it == m_summaries.cend() || !(it->state == state))
            return std::nullopt;
        return *it;
    }

    void keep(const QString &path, Summary summary)
    {
        const QMutexLocker lock(&m_mutex);
        // Records gone or renamed leave theirs behind: a bound, far above
        // any records folder.
        if (m_summaries.size() >= kMostSummaries)
            m_summaries.clear();
        m_summaries.insert(path, std::move(summary));
    }

private:
    static constexpr qsizetype kMostSummaries = 50000;
    QMutex m_mutex;
    QHash<QString, Summary> m_summaries;
};

SummaryCache &cache()
{
    static SummaryCache summaries;
    return summaries;
}

} // namespace

RecordSummary::RecordSummary(const QString &edfPath)
    : ExperimentBase(edfPath + QStringLiteral(".settings"), false)
{
    // A day's R peaks are megabytes of the file; a refresh reads every record's.
    readsOwnRecordsOnly = true;
    const QString path = getFilepath();
    // The file as its writes on their way leave it, taken before it is read:
    // a write after that makes it another state, read again next time.
    SettingsSaves::settle(path);
    const std::optional<FileState> state = regularFileState(path);
    if (state) {
        if (const std::optional<Summary> known = cache().find(path, *state)) {
            setPatientName(known->patientName);
            setPatientComment(known->patientComment);
            setECGTemplate(known->ecgTemplate);
            setSegmentsData(known->segmentsData);
            return;
        }
    }
    if (reload() && state && settled(*state))
        cache().keep(path, {*state, getPatientName(), getPatientComment(), getECGTemplate(), getSegmentsData()});
}

QList<Segment> RecordSummary::segments() const
{
    QList<Segment> list = Segment::listFromText(getSegmentsData());
    if (list.isEmpty())
        list.append(defaultSegment());
    return list;
}

Segment RecordSummary::defaultSegment()
{
    return {QCoreApplication::translate("Experiment", "Отрезок") + QStringLiteral(" 1"), 0};
}
