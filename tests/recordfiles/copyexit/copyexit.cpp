// A program that ends while the filtered copy of a record it let go is still
// being written: its provider is deleted with the copy's worker held in the
// middle of the copy, the worker is let on shortly after, and the program
// returns at once. The application's teardown is to wait for the worker,
// which removes what it wrote. Exit status 0 when nothing is left: no copy
// file and no copy thread once the application object is gone.
//
//   copyexit <record.edf>
#include "EDFDataProvider.h"
#include "FilteredCopy.h"
#include "Latch.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <record.edf>\n", argv[0]);
        return 1;
    }
    const QString record = QString::fromLocal8Bit(argv[1]);
    const QString copy = record + QStringLiteral(".temp.edf");
    const QString copyThread = QStringLiteral("Record filtering");
    kavtest::Latch latch;
    std::thread opener;
    {
        QCoreApplication application(argc, argv);
        QThread *const main = QThread::currentThread();
        FilteredCopy::setChunkHook([&latch, main] {
            if (QThread::currentThread() != main)
                latch.hold(std::chrono::seconds(5));
        });
        auto *provider = new EDFDataProvider(record);
        if (!provider->applyFiltersInBackground(0.5, 40, 0, 1) || !latch.reached()) {
            std::fprintf(stderr, "the copy did not start\n");
            return 2;
        }
        delete provider;
        if (!latch.holding()) {
            std::fprintf(stderr, "deleting the provider waited for its copy\n");
            return 3;
        }
        // Let on once the teardown below has begun.
        opener = std::thread([&latch] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            latch.open();
        });
    }
    // Looked at before the opener is joined: an end that did not wait for the
    // worker finds it still held, its copy in place.
    const bool copyLeft = QFile::exists(copy);
    opener.join();
    FilteredCopy::setChunkHook(nullptr);
    if (copyLeft) {
        std::fprintf(stderr, "the copy was left behind\n");
        return 4;
    }
    // A thread that has returned leaves the system's list a moment later.
    for (int i = 0; kavtest::threadsNamed(copyThread) != 0; ++i) {
        if (i == 200) {
            std::fprintf(stderr, "the copy's thread outlived the application\n");
            return 5;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}
