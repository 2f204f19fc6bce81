#include "EDFDataProvider.h"

#include "EDFReader.h"
#include "EDFReaderDepo.h"
#include "FileDisposal.h"
#include "FileReplace.h"
#include "FilteredCopy.h"
#include "GlobalConsole.h"
#include "NotchFilter.h"
#include "PhysicalUnit.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString kOwner = QStringLiteral("prov");

EDFReaderDepo *depot()
{
    return EDFReaderDepo::Instance();
}

// Takes the path's reader under "prov" and opens it; null (and the take
// handed back) when it does not open.
EDFReader *takeOpenReader(const QString &path)
{
    EDFReader *reader = depot()->reader(path, kOwner);
    if (reader->open())
        return reader;
    depot()->close(path, kOwner);
    return nullptr;
}

// True when the file and the folder of target certainly lie on different
// file systems, where no rename moves the file.
bool onOtherDevice(const QString &file, const QString &target)
{
#ifdef Q_OS_UNIX
    struct stat fileStatus = {};
    struct stat folderStatus = {};
    return ::stat(QFile::encodeName(file).constData(), &fileStatus) == 0
           && ::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folderStatus) == 0
           && fileStatus.st_dev != folderStatus.st_dev;
#else
    Q_UNUSED(file)
    Q_UNUSED(target)
    return false;
#endif
}

// Copies being written by a worker, so that no other provider on the same
// record picks the same name meanwhile: a name stays taken until its worker
// let go of the file, also a worker that ends after its provider.
struct CopiesInProgress
{
    std::mutex mutex;
    QSet<QString> paths;
};

CopiesInProgress &copiesInProgress()
{
    static CopiesInProgress copies;
    return copies;
}

bool copyInProgress(const QString &path)
{
    const std::lock_guard lock(copiesInProgress().mutex);
    return copiesInProgress().paths.contains(path);
}

// The file a worker writes, from its start until the provider takes it in:
// whoever lets go of it without taking it in (the worker told to stop, or a
// result dropped) removes it, then frees the name for the next copy.
class PendingCopy
{
public:
    explicit PendingCopy(QString path) : m_path(std::move(path))
    {
        const std::lock_guard lock(copiesInProgress().mutex);
        copiesInProgress().paths.insert(m_path);
    }
    ~PendingCopy() { letGo(true); }
    PendingCopy(const PendingCopy &) = delete;
    PendingCopy &operator=(const PendingCopy &) = delete;

    // Once only, on whichever thread holds it last or takes it in.
    void letGo(bool remove)
    {
        if (std::exchange(m_done, true))
            return;
        if (remove)
            FileDisposal::remove(m_path);
        const std::lock_guard lock(copiesInProgress().mutex);
        copiesInProgress().paths.remove(m_path);
    }

private:
    QString m_path;
    bool m_done = false;
};

// What the worker of a background copy hands back: whether the copy was
// written (why not), and its reader, opened there (opening a day-long copy
// reads every record's annotations) and moved to the provider's thread. The
// reader goes before the file's name (members end in reverse order), so that
// the file's data is freed off the thread that drops it (FileDisposal).
struct CopyOutcome
{
    std::shared_ptr<PendingCopy> file;
    bool written = false;
    QString why;
    std::unique_ptr<EDFReader> opened;
};

} // namespace

EDFDataProvider::EDFDataProvider(const QString &path, QObject *parent) : GeneralDataProvider(parent)
{
    m_reader = takeOpenReader(path);
    if (!m_reader) {
        qDebug() << "INVALID FILE" << path;
        return;
    }
    m_valid = true;
    m_path = path;
}

EDFDataProvider::~EDFDataProvider()
{
    stopWorker();
    if (m_reader)
        depot()->close(m_path, kOwner);
    if (m_filteredReader)
        depot()->close(m_tempPath, kOwner);
    // With the record file gone the copy may be all that is left of it. A
    // day's copy takes a quarter of a second to free: its name goes here,
    // its data off this thread.
    if (!m_tempPath.isEmpty() && !FileReplace::samePath(m_tempPath, m_path) && QFileInfo::exists(m_path))
        FileDisposal::remove(m_tempPath);
}

bool EDFDataProvider::isDropped() const
{
    return m_valid && !m_reader;
}

double EDFDataProvider::getSamplingRate() const
{
    return m_reader ? m_reader->samplingRate() : 0.0;
}

double EDFDataProvider::getDurationSeconds() const
{
    return m_reader ? m_reader->getSeconds() : 0.0;
}

int EDFDataProvider::getDurationSamples() const
{
    return m_reader ? int(std::min<qint64>(m_reader->lengthSamples(), std::numeric_limits<int>::max()))
                    : 0;
}

int EDFDataProvider::getChannelCount() const
{
    return m_reader ? m_reader->channelAmount() : 0;
}

QList<QString> EDFDataProvider::getChannelNames() const
{
    QList<QString> names;
    if (!m_valid || !m_reader)
        return names;
    for (int i = 0; i < m_reader->channelAmount(); ++i)
        names.append(m_reader->getChannelName(i));
    return names;
}

QList<QString> EDFDataProvider::getChannelTypes() const
{
    if (!m_valid || !m_reader)
        return {};
    qDebug() << "EDFDataReader: getChannelTypes() NOT IMPLEMENTED";
    return QList<QString>(m_reader->channelAmount(), QStringLiteral("EEG"));
}

QString EDFDataProvider::getChannelUnit(int channel) const
{
    return m_reader ? m_reader->dimension(channel) : QString();
}

double EDFDataProvider::microvoltFactor(int channel) const
{
    return PhysicalUnit::microvoltFactor(getChannelUnit(channel));
}

int EDFDataProvider::annotationCount() const
{
    return m_reader ? int(m_reader->annotationCount()) : 0;
}

EDFReader *EDFDataProvider::source() const
{
    return isFiltered() && m_filteredReader ? m_filteredReader : m_reader;
}

const EDFReader *EDFDataProvider::sampleSource() const
{
    return m_reader ? source() : nullptr;
}

QString EDFDataProvider::recordShortfall() const
{
    return m_reader ? m_reader->shortfallText() : QString();
}

QList<float> EDFDataProvider::getSingleChannelDataSamples(uint channel, uint startSample, int endSample)
{
    if (!m_reader)
        return {};
    EDFReader *from = source();
    // The copy is written in whole records and may run past the record's
    // last sample; callers are told the record's own length.
    qint64 end = std::min(from->lengthSamples(), m_reader->lengthSamples());
    if (endSample >= 0 && endSample <= end)
        end = endSample;
    if (qint64(startSample) >= end)
        return {};
    return from->getChannelDataFloat(channel, startSample, end - qint64(startSample));
}

QMap<double, QString> EDFDataProvider::getMarkers()
{
    QMap<double, QString> markers;
    if (!m_reader)
        return markers;
    QList<edf_annotation_struct> annotations;
    m_reader->getAnnotationList(annotations);
    for (const edf_annotation_struct &a : std::as_const(annotations)) {
        const qsizetype length = qsizetype(qstrnlen(a.annotation, sizeof(a.annotation)));
        markers.insert(double(a.onset) / double(EDF_TIME_UNITS_PER_SECOND),
                       QString::fromUtf8(a.annotation, length).trimmed());
    }
    return markers;
}

QMap<QString, float> EDFDataProvider::getPrefilters() const
{
    return m_reader ? m_reader->getFilters() : QMap<QString, float>();
}

QMap<QString, float> EDFDataProvider::appliedFilters() const
{
    QMap<QString, float> filters;
    if (!m_filteredReader || !isFiltered())
        return filters;
    if (m_highPass > 0)
        filters.insert(QStringLiteral("HP2"), float(m_highPass));
    if (m_lowPass > 0)
        filters.insert(QStringLiteral("LP2"), float(m_lowPass));
    if (m_notch > 0)
        filters.insert(QStringLiteral("BS2"), float(m_notch));
    return filters;
}

bool EDFDataProvider::isFiltered() const
{
    return m_lowPass > 0 || m_notch > 0 || m_highPass > 0 || !(m_gain == 1.0);
}

bool EDFDataProvider::reportFailure(const QString &text)
{
    m_error = text;
    qDebug().noquote() << "EDFDataProvider:" << text;
    GlobalConsole::writeItem(text);
    return false;
}

void EDFDataProvider::dropCopy()
{
    if (m_filteredReader) {
        depot()->close(m_tempPath, kOwner);
        m_filteredReader = nullptr;
    }
    if (!m_tempPath.isEmpty() && !FileReplace::samePath(m_tempPath, m_path))
        FileDisposal::remove(m_tempPath);
    // Forgotten too: once deleted, the name may go to another provider's copy.
    m_tempPath.clear();
    m_keptChannel = -1;
    m_keptSamples = QList<float>();
}

QString EDFDataProvider::copyPathFor(const QString &recordPath) const
{
    const QString suffix = QFileInfo(recordPath).suffix();
    QString path = recordPath + QStringLiteral(".temp.") + suffix;
    // Another provider on the same record reads its copy from there.
    const QList<QString> inUse = depot()->openedFiles();
    for (int n = 2; inUse.contains(path) || copyInProgress(path); ++n)
        path = recordPath + QStringLiteral(".temp%1.").arg(n) + suffix;
    return path;
}

bool EDFDataProvider::prepareCopy(double highPass, double lowPass, double notch, double gain,
                                  FilteredCopy *copy)
{
    stopWorker();
    m_error.clear();
    const FilteredCopy::Filters acting =
        FilteredCopy::Filters{highPass, lowPass, notch, gain}.actingAt(double(m_reader->samplingRate()));
    m_lowPass = acting.lowPass;
    m_highPass = acting.highPass;
    m_notch = acting.notch;
    m_gain = acting.gain;
    dropCopy();
    if (!isFiltered())
        return false;
    QString why;
    if (!copy->plan(*m_reader, copyPathFor(m_path), acting, &why)) {
        reportFailure(why);
        return false;
    }
    return true;
}

bool EDFDataProvider::adoptCopy(const QString &copyPath, bool written, const QString &why, EDFReader *opened)
{
    if (written && opened) {
        m_tempPath = copyPath;
        m_filteredReader = depot()->adopt(copyPath, kOwner, opened);
        if (m_filteredReader && m_filteredReader->isFileOpened())
            return true;
        depot()->close(copyPath, kOwner);
        m_filteredReader = nullptr;
        m_tempPath.clear();
    } else if (written) {
        m_tempPath = copyPath;
        m_filteredReader = takeOpenReader(copyPath);
        if (m_filteredReader)
            return true;
        m_tempPath.clear();
    }
    FileDisposal::remove(copyPath);
    return reportFailure(tr("cannot write the filtered copy \"%1\"%2; the record is shown unfiltered")
                             .arg(copyPath, why.isEmpty() ? QString() : QStringLiteral(" (") + why + ')'));
}

bool EDFDataProvider::applyFilters(double highPass, double lowPass, double notch, double gain)
{
    if (!m_reader)
        return false;
    FilteredCopy copy;
    if (!prepareCopy(highPass, lowPass, notch, gain, &copy))
        return m_error.isEmpty();
    QString why;
    const bool written = copy.write([](int) { return true; }, &why);
    return adoptCopy(copy.target(), written, why);
}

bool EDFDataProvider::applyFiltersInBackground(double highPass, double lowPass, double notch, double gain,
                                               int keepChannel)
{
    if (!m_reader)
        return false;
    auto copy = std::make_shared<FilteredCopy>();
    if (!prepareCopy(highPass, lowPass, notch, gain, copy.get()))
        return false;
    m_workerTarget = copy->target();
    auto file = std::make_shared<PendingCopy>(m_workerTarget);
    QThread *home = thread();
    // The worker reaches this object only through its event queue, and not
    // at all once told to stop: it may then outlive the provider, and lets
    // go of the copy itself.
    m_worker.start(
        this, QStringLiteral("Record filtering"),
        [this, copy, file, home, keepChannel](const BackgroundWork::Control &control) {
            // The channel filtered ahead of the copy comes back through the
            // work's own queue, so a stop drops it too; write() returns only
            // once it was handed over or stopped.
            if (keepChannel >= 0) {
                copy->keepSignal(keepChannel, [this, &control, keepChannel](QList<float> samples) {
                    control.post([this, keepChannel, samples = std::move(samples)]() mutable {
                        m_keptChannel = keepChannel;
                        m_keptSamples = std::move(samples);
                        emit channelFiltered(keepChannel);
                    });
                });
            }
            int last = -1;
            CopyOutcome outcome;
            outcome.written = copy->write(
                [this, &control, &last](int percent) {
                    if (control.stopped())
                        return false;
                    if (percent != last) {
                        last = percent;
                        control.post([this, percent] { emit filteringProgress(percent); });
                    }
                    return true;
                },
                &outcome.why);
            std::unique_ptr<EDFReader> reader;
            if (outcome.written && !control.stopped()) {
                reader = std::make_unique<EDFReader>(copy->target());
                if (!reader->open())
                    reader.reset(); // opened again there, to say why it fails
            }
            if (control.stopped()) {
                // Still this thread's, so it goes here, before the file.
                reader.reset();
                file->letGo(true);
                return outcome;
            }
            if (reader) {
                reader->moveToThread(home);
                outcome.opened = std::move(reader);
            }
            outcome.file = file;
            return outcome;
        },
        [this, copy](CopyOutcome outcome) {
            // The copy is adopted or removed there: no longer the worker's.
            if (outcome.file)
                outcome.file->letGo(false);
            m_workerTarget.clear();
            emit filtersApplied(adoptCopy(copy->target(), outcome.written, outcome.why, outcome.opened.release()));
        });
    return true;
}

QList<float> EDFDataProvider::takeKeptChannel(int channel)
{
    QList<float> samples = std::move(m_keptSamples);
    m_keptSamples = QList<float>();
    const int kept = std::exchange(m_keptChannel, -1);
    if (kept < 0 || kept != channel || !m_reader || !isFiltered())
        return {};
    // As reads give it: never longer than the record.
    const qint64 length = m_reader->lengthSamples();
    if (samples.size() < length)
        return {};
    samples.resize(length);
    return samples;
}

void EDFDataProvider::stopWorker()
{
    if (m_workerTarget.isEmpty())
        return;
    // Not waited for: a day-long copy may be a second from its next look at
    // the stop, and the window waits with this. The worker removes what it
    // wrote; an outcome it still hands back goes, with its reader and the
    // copy, once it has ended.
    m_worker.abandon();
    m_workerTarget.clear();
}

bool EDFDataProvider::replaceFile(const QString &source, const QString &target, bool replaceExisting,
                                  bool *otherFileSystem, QString *error)
{
    FileReplace::takeModeOf(target, source);
    return FileReplace::renameOnto(source, target, replaceExisting, otherFileSystem, error);
}

bool EDFDataProvider::saveChanges(const QString &target)
{
    if (!m_reader)
        return false;
    m_error.clear();
    m_otherFileSystem = false;
    if (isApplyingFilters())
        return reportFailure(tr("the filtered copy of \"%1\" is still being written").arg(m_path));
    if (m_tempPath.isEmpty() || !m_filteredReader || !QFileInfo::exists(m_tempPath))
        return reportFailure(tr("no filtered copy of \"%1\" to save").arg(m_path));
    const bool inPlace = target.isEmpty() || FileReplace::samePath(target, m_path);
    const QString destination = inPlace ? m_path : target;
    if (!inPlace && QFileInfo::exists(destination))
        return reportFailure(tr("cannot save the filtered copy of \"%1\": \"%2\" already "
                                            "exists")
                                 .arg(m_path, destination));
    // Told before the readers go: opened again, a day-long record's would
    // hold the window for a second.
    if (onOtherDevice(m_tempPath, destination))
        return refuseOtherFileSystem(destination);

    // The file layer admits one handle per path: both files are let go first.
    depot()->close(m_path, kOwner);
    depot()->close(m_tempPath, kOwner);
    m_reader = nullptr;
    m_filteredReader = nullptr;

    // The record saved over goes as the rename replaces it, and with it a
    // day's data: its last descriptor is held across and closed off this
    // thread.
    const int replaced = inPlace ? FileDisposal::hold(destination) : -1;
    QString why;
    bool otherFileSystem = false;
    const bool placed = replaceFile(m_tempPath, destination, inPlace, &otherFileSystem, &why);
    FileDisposal::close(replaced);
    if (!placed) {
        m_reader = takeOpenReader(m_path);
        m_filteredReader = takeOpenReader(m_tempPath);
        if (otherFileSystem)
            return refuseOtherFileSystem(destination);
        return reportFailure(tr("cannot save the filtered copy of \"%1\" (%2); the record "
                                            "is left as it was")
                                 .arg(m_path, why));
    }
    m_tempPath.clear();
    m_path = destination;
    m_lowPass = m_highPass = m_notch = 0;
    m_gain = 1.0;
    return true;
}

bool EDFDataProvider::saveCopied(const QString &copied, const QString &copiedFrom, const QString &target)
{
    if (!m_reader)
        return false;
    m_error.clear();
    m_otherFileSystem = false;
    if (m_tempPath.isEmpty() || m_tempPath != copiedFrom || !m_filteredReader || isApplyingFilters())
        return reportFailure(tr("the filters of \"%1\" were changed while it was saved").arg(m_path));
    if (QFileInfo::exists(target))
        return reportFailure(tr("cannot save the filtered copy of \"%1\": \"%2\" already exists")
                                 .arg(m_path, target));
    QString why;
    // Within target's folder: one step, which leaves a target that came
    // meanwhile as it is.
    FileReplace::takeModeOf(target, copied);
    if (!FileReplace::renameOnto(copied, target, false, nullptr, &why))
        return reportFailure(tr("cannot save the filtered copy of \"%1\" (%2); the record "
                                "is left as it was")
                                 .arg(m_path, why));
    depot()->close(m_path, kOwner);
    depot()->close(m_tempPath, kOwner);
    m_reader = nullptr;
    m_filteredReader = nullptr;
    // Moved: the copy it was made from goes, its data off this thread.
    FileDisposal::remove(m_tempPath);
    m_tempPath.clear();
    m_path = target;
    m_lowPass = m_highPass = m_notch = 0;
    m_gain = 1.0;
    return true;
}

bool EDFDataProvider::refuseOtherFileSystem(const QString &target)
{
    m_otherFileSystem = true;
    return reportFailure(tr("\"%1\" lies on another file system than the filtered copy of \"%2\"")
                             .arg(target, m_path));
}
