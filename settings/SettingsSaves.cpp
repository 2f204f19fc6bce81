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
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Asker
{
    QPointer<QObject> owner;
    SettingsSaves::Outcome outcome;
};

struct Job
{
    // As the asker spelt it, which is how a failure names the file.
    QString path;
    SettingsSaves::Writer writer;
    std::vector<Asker> askers;
};

struct Ended
{
    QString path;
    QString failure;
    std::vector<Asker> askers;
};

struct File
{
    std::optional<Job> waiting;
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
    // Main thread: the last failure of each file, until it is written.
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
        const auto file = q.files.find(key);
        if (!file->second.waiting) {
            q.files.erase(file);
            q.changed.notify_all();
            return;
        }
        Job job = std::move(*file->second.waiting);
        file->second.waiting.reset();
        lock.unlock();
        QString failure = job.writer();
        job.writer = {};
        lock.lock();
        q.ended.push_back({std::move(job.path), std::move(failure), std::move(job.askers)});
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

void SettingsSaves::write(const QString &path, QObject *owner, Writer writer, Outcome outcome)
{
    instance();
    Queue &q = queue();
    if (!q.routineAdded && QCoreApplication::instance()) {
        q.routineAdded = true;
        qAddPostRoutine([] {
            // Once per application object.
            queue().routineAdded = false;
            settleAll();
        });
    }
    const QString key = keyOf(path);
    const std::lock_guard lock(q.mutex);
    const auto [file, added] = q.files.try_emplace(key);
    Asker asker{owner, std::move(outcome)};
    if (file->second.waiting) {
        file->second.waiting->path = path;
        file->second.waiting->writer = std::move(writer);
        addAsker(file->second.waiting->askers, std::move(asker));
    } else {
        Job job{path, std::move(writer), {}};
        job.askers.push_back(std::move(asker));
        file->second.waiting = std::move(job);
    }
    // A file already here has its thread, which takes the write next.
    if (added)
        std::thread(writeFiles, key).detach();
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
            if (asker.owner)
                asker.outcome(write.failure);
            else
                orphaned = true;
        }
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
    if (failure.isEmpty()) {
        failures.remove(path);
        return false;
    }
    return std::exchange(failures[path], failure) != failure;
}
