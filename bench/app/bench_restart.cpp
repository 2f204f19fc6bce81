// Restart after a language change: from the moment the old main window goes
// (the user answered the language question with OK, the program started its
// new copy and closed) to the new copy's main window shown. The new copy
// starts while the old one is still closing and waits in its sibling check
// until the old one has ended, as the program does.
//
// Each run copies this benchmark to a temporary folder under the program's
// own file name ("kavrolinth"), so the sibling check sees the two copies as
// the same program, and gives them an empty temporary HOME. Prints every run
// and the median. No other copy of the program may run meanwhile.
//
//   QT_QPA_PLATFORM=offscreen bench_restart [runs]      (default 9)
#include "AppHelper.h"
#include "ApplicationStartup.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool writeNumber(const QString &path, qint64 value)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(value)) > 0;
}

qint64 readNumber(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : -1;
}

// One copy of the program: starts as main() does; the old copy restarts
// itself as soon as its window shows, the new one notes when its window
// shows and ends.
int runCopy(int argc, char **argv, bool old, const QString &folder)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    QSplashScreen splash;
    if (ApplicationStartup::siblingsRunning(&splash))
        return 1;
    const QString dataFolder = ApplicationStartup::prepare(splash);
    auto *window = new DravisoneMainWindow(new DravisoneModel(dataFolder), nullptr);
    splash.finish(window);
    QTimer::singleShot(0, &application, [&] {
        window->repaint();
        if (old) {
            // What the language question does on OK.
            AppHelper::restart({QStringLiteral("--new"), folder});
            return;
        }
        writeNumber(folder + QStringLiteral("/shown"), now());
        QApplication::quit();
    });
    const int result = QApplication::exec();
    // Leaving main() takes the window (and with it the model) down.
    delete window;
    if (old)
        writeNumber(folder + QStringLiteral("/closed"), now());
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && (std::strcmp(argv[1], "--old") == 0 || std::strcmp(argv[1], "--new") == 0))
        return runCopy(argc, argv, std::strcmp(argv[1], "--old") == 0, QString::fromLocal8Bit(argv[2]));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QCoreApplication application(argc, argv);
    std::vector<double> times;
    std::printf("%-6s %22s\n", "run", "closed to shown (ms)");
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        const QString program = home.filePath(QStringLiteral("kavrolinth"));
        if (!QFile::copy(QCoreApplication::applicationFilePath(), program)
            || !QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            std::printf("cannot copy the benchmark to %s\n", qPrintable(program));
            return 1;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.path() + QStringLiteral("/Documents"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        QProcess old;
        old.setProcessEnvironment(environment);
        // The new copy inherits the old one's output: a pipe would break
        // under it once the old one has ended.
        old.setStandardOutputFile(QProcess::nullDevice());
        old.setStandardErrorFile(QProcess::nullDevice());
        old.start(program, {QStringLiteral("--old"), home.path()});
        old.waitForFinished(60000);
        // The new copy runs on its own; it leaves its time when its window shows.
        const QString shownFile = home.filePath(QStringLiteral("shown"));
        for (int wait = 0; wait < 600 && !QFile::exists(shownFile); ++wait)
            QThread::msleep(50);
        QThread::msleep(100);
        const qint64 closed = readNumber(home.filePath(QStringLiteral("closed")));
        const qint64 shown = readNumber(shownFile);
        const double took = closed > 0 && shown > 0 ? double(shown - closed) : -1;
        std::printf("%-6d %22.1f\n", run + 1, took);
        if (took >= 0)
            times.push_back(took);
        // The new copy ends by itself right after; let it go before the next run.
        QThread::msleep(500);
    }
    if (times.empty())
        return 1;
    std::sort(times.begin(), times.end());
    std::printf("median old window closed to new window shown: %.1f ms (%zu runs; target under 2000 ms)\n",
                times[times.size() / 2], times.size());
    return 0;
}
