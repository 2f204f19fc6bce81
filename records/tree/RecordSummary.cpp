#include "RecordSummary.h"

#include "NClock.h"
#include "SettingsSaves.h"
#include "ShownText.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <optional>

#include <sys/stat.h>

namespace {

using FileState = RecordSummary::FileState;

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

// The stored segments, or the analysis's single default segment when the
// file holds none, so every record shows at least one.
QList<Segment> segmentsShown(const QString &text)
{
    QList<Segment> list = Segment::listFromText(text);
    if (list.isEmpty())
        list.append(Segment::defaultSegment());
    return list;
}

// The file as its writes on their way leave it.
std::optional<FileState> settledState(const QString &settingsPath)
{
    SettingsSaves::settle(settingsPath);
    return regularFileState(settingsPath);
}

QString settingsPathOf(const QString &edfPath)
{
    return edfPath + QStringLiteral(".settings");
}

// Every property of the summary, as the file set them.
struct Summary
{
    FileState state;
    QString patientName;
    QString patientComment;
    KavrolinthCommon::ECGProcessingTemplate ecgTemplate = KavrolinthCommon::Human;
    QString segmentsData;

    RecordSummary::Shown shown() const
    {
        return {patientName, patientComment, segmentsShown(segmentsData), state, {}, false};
    }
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

RecordSummary::RecordSummary(const QString &edfPath) : RecordSummary(edfPath, true, {})
{
}

RecordSummary::RecordSummary(const QString &edfPath, bool reported, const StopCheck &stopped)
    : ExperimentBase(settingsPathOf(edfPath), false)
{
    tellsReadProblems = reported;
    // A day's R peaks are megabytes of the file; a refresh reads every record's.
    readsOwnRecordsOnly = true;
    readFreeTextsUpTo(ShownText::kKeptCharacters);
    const QString path = getFilepath();
    // The file as its writes on their way leave it, taken before it is read:
    // a write after that makes it another state, read again next time.
    m_state = settledState(path);
    const std::optional<FileState> &state = m_state;
    if (state) {
        if (const std::optional<Summary> known = cache().find(path, *state)) {
            setPatientName(known->patientName);
            setPatientComment(known->patientComment);
            setECGTemplate(known->ecgTemplate);
            setSegmentsData(known->segmentsData);
            return;
        }
    }
    const FileContent content = fileReader()(stopped);
    if (content.stopped) {
        m_complete = false;
        m_stopped = true;
        return;
    }
    m_complete = reloadFrom(content);
    if (!m_complete && !reported) {
        // What goes wrong in reading is told on the window's thread alone.
        m_problem = content.readError.isEmpty() ? content.xml.error : content.readError;
        m_nothingRead = content.regularFile && !content.readError.isEmpty();
    }
    // A row shows the beginning of a text of any length; the summary, and
    // what is kept of it, holds no more.
    setPatientName(ShownText::kept(getPatientName()));
    setPatientComment(ShownText::kept(getPatientComment()));
    if (m_complete && state && settled(*state))
        cache().keep(path, {*state, getPatientName(), getPatientComment(), getECGTemplate(), getSegmentsData()});
}

QList<Segment> RecordSummary::segments() const
{
    return segmentsShown(getSegmentsData());
}

RecordSummary::Shown RecordSummary::shown() const
{
    return {getPatientName(), getPatientComment(), segments(), m_state, m_problem, m_nothingRead};
}

std::optional<RecordSummary::Shown> RecordSummary::known(const QString &edfPath)
{
    const QString path = settingsPathOf(edfPath);
    const std::optional<FileState> state = settledState(path);
    if (!state)
        return std::nullopt;
    const std::optional<Summary> summary = cache().find(path, *state);
    if (!summary)
        return std::nullopt;
    return summary->shown();
}

std::optional<RecordSummary::Shown> RecordSummary::readWhole(const QString &edfPath, const StopCheck &stopped)
{
    const RecordSummary summary(edfPath, false, stopped);
    if (summary.m_stopped)
        return std::nullopt;
    return summary.shown();
}

void RecordSummary::tellProblem(const QString &edfPath, const Shown &shown)
{
    if (!shown.problem.isEmpty())
        tellReadProblem(settingsPathOf(edfPath), shown.problem, shown.nothingRead);
}

bool RecordSummary::unchanged(const QString &edfPath, const Shown &shown)
{
    return settledState(settingsPathOf(edfPath)) == shown.state;
}

bool RecordSummary::quickToRead(const QString &edfPath)
{
    const QString path = settingsPathOf(edfPath);
    const std::optional<FileState> state = settledState(path);
    return !state || state->size <= kQuickToReadBytes || cache().find(path, *state).has_value();
}
