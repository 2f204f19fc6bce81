#include "SettingsSaves.h"

#include "GlobalConsole.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Checked = SettingsSaves::Checked;

struct Asker
{
    QPointer<QObject> owner;
    SettingsSaves::Outcome outcome;
    SettingsSaves::CheckedOutcome checkedOutcome;
};

struct Job
{
    // As the asker spelt it, which is how a failure names the file.
    QString path;
    SettingsSaves::Writer writer;
    // Set instead of writer for a write made from the file as it was read.
    SettingsSaves::CheckedWriter checkedWriter;
    std::vector<Asker> askers;
    // A write asked after this checked one lacks what it adds.
    bool overtaken = false;
};

struct Ended
{
    QString path;
    QString failure;
    std::vector<Asker> askers;
    Checked checked = Checked::Written;
};

struct File
{
    // In the order asked.
    std::deque<Job> waiting;
    // A checked write is being made, and whether a write asked meanwhile
    // will replace what it writes.
    bool checkedWriting = false;
    bool writingOvertaken = false;
};

// Never destroyed: a writer thread ends after the last it touches of it, and
// may do so as the process exits.
struct Queue
{
    std::mutex mutex;
    std::condition_variable changed;
    // A file is here while a write of it waits or is being written.
    std::map<QString, File> files;
    std::vector<Ended> ended;
    bool deliveryPosted = false;
    // Main thread: the last failure of each file (keyOf), until it is written.
    QHash<QString, QString> failures;
    bool routineAdded = false;
    SettingsSaves *object = nullptr;
};

Queue &queue()
{
    static Queue *const q = new Queue;
    return *q;
}

// One file, however its path is spelt.
QString keyOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool onMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The askers of a write that takes another's place keep their outcome: the
// later values are theirs too. One outcome per asker, the latest.
void addAsker(std::vector<Asker> &askers, Asker asker)
{
    for (Asker &known : askers) {
        if (known.owner && known.owner == asker.owner) {
            known.outcome = std::move(asker.outcome);
            return;
        }
    }
    askers.push_back(std::move(asker));
}

void writeFiles(const QString &key)
{
    Queue &q = queue();
    std::unique_lock lock(q.mutex);
    for (;;) {
        // Only this thread takes the file out of the map.
        const auto file = q.files.find(key);
        File &f = file->second;
        if (f.waiting.empty()) {
            q.files.erase(file);
            q.changed.notify_all();
            return;
        }
        Job job = std::move(f.waiting.front());
        f.waiting.pop_front();
        Ended ended{std::move(job.path), QString(), std::move(job.askers)};
        if (!job.checkedWriter) {
            lock.unlock();
            ended.failure = job.writer();
            job.writer = {};
            lock.lock();
        } else if (job.overtaken) {
            // What it would add is written over next: its asker adds it
            // again to the file as that write leaves it.
            ended.checked = Checked::Changed;
        } else {
            f.checkedWriting = true;
            f.writingOvertaken = false;
            lock.unlock();
            auto [checked, failure] = job.checkedWriter();
            job.checkedWriter = {};
            lock.lock();
            ended.checked = checked == Checked::Written && f.writingOvertaken ? Checked::Changed : checked;
            ended.failure = std::move(failure);
            f.checkedWriting = false;
        }
        q.ended.push_back(std::move(ended));
        if (!q.deliveryPosted && q.object) {
            q.deliveryPosted = true;
            QMetaObject::invokeMethod(q.object, [] { SettingsSaves::deliverEnded(); }, Qt::QueuedConnection);
        }
        q.changed.notify_all();
    }
}

// The files the paths name or hold: a record's side files share its base
// name, a folder's files lie below it. A file named like them waits too,
// which costs nothing but the wait.
bool under(const QString &file, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (file.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

SettingsSaves::SettingsSaves(QObject *parent) : QObject(parent)
{
}

SettingsSaves *SettingsSaves::instance()
{
    Queue &q = queue();
    const std::lock_guard lock(q.mutex);
    if (!q.object) {
        q.object = new SettingsSaves;
        if (const QCoreApplication *application = QCoreApplication::instance())
            q.object->moveToThread(application->thread());
    }
    return q.object;
}

namespace {

// Main thread. Queues the job in the file's order, with a thread for the
// file when it has none.
void queueJob(const QString &path, Job job)
{
    SettingsSaves::instance();
    Queue &q = queue();
    if (!q.routineAdded && QCoreApplication::instance()) {
        q.routineAdded = true;
        qAddPostRoutine([] {
            // Once per application object.
            queue().routineAdded = false;
            SettingsSaves::settleAll();
        });
    }
    const QString key = keyOf(path);
    const std::lock_guard lock(q.mutex);
    const auto [file, added] = q.files.try_emplace(key);
    File &f = file->second;
    if (!job.checkedWriter) {
        // Its values were taken without what a checked write adds.
        for (Job &waiting : f.waiting)
            waiting.overtaken = waiting.overtaken || bool(waiting.checkedWriter);
        if (f.checkedWriting)
            f.writingOvertaken = true;
    }
    if (!job.checkedWriter && !f.waiting.empty() && !f.waiting.back().checkedWriter) {
        Job &last = f.waiting.back();
        last.path = job.path;
        last.writer = std::move(job.writer);
        addAsker(last.askers, std::move(job.askers.front()));
    } else {
        f.waiting.push_back(std::move(job));
    }
    // A file already here has its thread, which takes the write in turn.
    if (added)
        std::thread(writeFiles, key).detach();
}

void aboutToWait()
{
    if (SettingsSaves::waiting)
        SettingsSaves::waiting();
}

} // namespace

void SettingsSaves::write(const QString &path, QObject *owner, Writer writer, Outcome outcome)
{
    Job job{path, std::move(writer), {}, {}};
    job.askers.push_back({owner, std::move(outcome), {}});
    queueJob(path, std::move(job));
}

void SettingsSaves::writeChecked(const QString &path, QObject *owner, CheckedWriter writer, CheckedOutcome outcome)
{
    Job job{path, {}, std::move(writer), {}};
    job.askers.push_back({owner, {}, std::move(outcome)});
    queueJob(path, std::move(job));
}

bool SettingsSaves::pending(const QString &path)
{
    const QString key = keyOf(path);
    Queue &q = queue();
    const std::lock_guard lock(q.mutex);
    return q.files.count(key) > 0;
}

void SettingsSaves::settle(const QString &path)
{
    const QString key = keyOf(path);
    Queue &q = queue();
    if (waiting && pending(path))
        aboutToWait();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&q, &key] { return q.files.count(key) == 0; });
}

void SettingsSaves::settleUnder(const QStringList &paths)
{
    QStringList prefixes;
    for (const QString &path : paths) {
        const QFileInfo info(keyOf(path));
        prefixes.append(info.absolutePath() + QLatin1Char('/') + info.completeBaseName());
    }
    Queue &q = queue();
    aboutToWait();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&q, &prefixes] {
        for (const auto &file : q.files) {
            if (under(file.first, prefixes))
                return false;
        }
        return true;
    });
}

void SettingsSaves::settleAll()
{
    Queue &q = queue();
    // An outcome may ask for another write (a listener changing a setting):
    // that one is waited for too.
    for (int round = 0; round < 100; ++round) {
        aboutToWait();
        {
            std::unique_lock lock(q.mutex);
            q.changed.wait(lock, [&q] { return q.files.empty(); });
            if (q.ended.empty())
                return;
        }
        deliverEnded();
    }
}

void SettingsSaves::deliverEnded(const QString &path)
{
    if (!onMainThread())
        return;
    Queue &q = queue();
    std::vector<Ended> ended;
    {
        const std::lock_guard lock(q.mutex);
        if (path.isEmpty()) {
            ended = std::exchange(q.ended, {});
            q.deliveryPosted = false;
        } else {
            // The others keep their turn in the queue.
            const QString key = keyOf(path);
            const auto others = std::stable_partition(
                q.ended.begin(), q.ended.end(), [&key](const Ended &write) { return keyOf(write.path) != key; });
            std::move(others, q.ended.end(), std::back_inserter(ended));
            q.ended.erase(others, q.ended.end());
        }
    }
    for (Ended &write : ended) {
        bool orphaned = false;
        for (Asker &asker : write.askers) {
            if (!asker.owner)
                orphaned = true;
            else if (asker.checkedOutcome)
                asker.checkedOutcome(write.checked, write.failure);
            else
                asker.outcome(write.failure);
        }
        // A checked write left undone was no failure.
        if (write.checked == Checked::Changed)
            continue;
        if (!orphaned)
            continue;
        // A file that keeps failing for the same reason has its one entry.
        if (noteFailure(write.path, write.failure))
            GlobalConsole::writeItem(QStringLiteral("Settings file %1 not saved: %2").arg(write.path, write.failure),
                                     QStringLiteral("SETTINGS"));
        if (!write.failure.isEmpty() && q.object)
            emit q.object->saveFailed(write.path, write.failure);
    }
}

bool SettingsSaves::noteFailure(const QString &path, const QString &failure)
{
    QHash<QString, QString> &failures = queue().failures;
    const QString key = keyOf(path);
    if (failure.isEmpty()) {
        failures.remove(key);
        return false;
    }
    return std::exchange(failures[key], failure) != failure;
}
