// The program as main() runs it past its running-application check (the
// start-up steps, the unclean-exit check with its repair, the model, the main
// window), over the data folder of $HOME, with the signal generator as its
// only device (seeded by the test), no Bluetooth and a fake clock.
//
//   recordingprogram record <subject> <comment>
//       starts the generator from the device page, types the subject and the
//       comment, clicks Record and feeds the generator a second at a time
//       until something ends the process (KAVROLINTH_KILL_AT_RECORD); exit
//       code 3 when nothing did within two minutes of signal.
//   recordingprogram limited <subject>
//       as record, after a settings save longer than the test's file size
//       limit (a long export folder); once the recording stops by itself,
//       prints one line "notice<TAB><text>" per line of the main window's
//       notice bar and "device<TAB><text>" per line of the device page's,
//       then closes the window and ends as main() does (exit code 0).
//   recordingprogram start
//       prints one line "record<TAB><path><TAB><subject>" per record the
//       records tree lists, then closes the window and ends as main() does.
//   recordingprogram export <record> <archive>
//   recordingprogram import <archive>
//       runs the program's loop as main() does, the signals that end it
//       taken as main() takes them, and exports the record (its full path)
//       to the archive, or imports the archive into the records folder, from
//       the records tree; prints "running" once the transfer has written its
//       first block and holds it there until the window closes; then ends as
//       main() does.
//   recordingprogram copy <record>
//       the same with a copy of the record from the records tree, held
//       until the copy is told to stop.
//   recordingprogram ending window|application|exit
//       runs the program's loop as main() does, the signals that end it
//       taken as main() takes them, and prints "running" once the loop runs;
//       once the window is closed, holds the program's end as the window
//       closes, in the application object's end (where the program waits
//       for settings writes and abandoned workers) or in the process's exit
//       after main() returns, prints "ending" there and
//       goes on once a line comes on its standard input; then ends as main()
//       does.
#include "ApplicationStartup.h"
#include "BaseItem.h"
#include "CopyAction.h"
#include "DravisoneDeviceButton.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "FakeClock.h"
#include "FakeDiscoveryAgent.h"
#include "FileItem.h"
#include "DravisoneSettings.h"
#include "ExportToZipAction.h"
#include "ImportFromZipAction.h"
#include "MainWindowLoop.h"
#include "ScriptedRecordsDialogs.h"
#include "TerminationSignal.h"
#include "FileTransferJob.h"
#include "GeneratorVirtualDevice.h"
#include "NoticeBar.h"
#include "PageDevice.h"
#include "PageKavrolinthViewRecord.h"
#include "RecordsTableWidget.h"
#include "RootItem.h"
#include "TestSupport.h"
#include "UncleanExitCheck.h"
#include "VorbexCore.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSplashScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Exit code 0 when the recording stopped by itself, else as main() says.
int record(DravisoneMainWindow &window, DravisoneModel &model, FakeClock &clock, const QString &subject,
           const QString &comment)
{
    PageDevice *page = window.devicePage();
    for (DravisoneDeviceButton *button : page->findChildren<DravisoneDeviceButton *>()) {
        if (button->name() == GeneratorVirtualDevice::deviceName)
            button->click();
    }
    kavtest::deliverQueued();
    auto *generator = qobject_cast<GeneratorVirtualDevice *>(model.core()->currentDevice());
    if (!generator)
        return 1;
    const auto feedSecond = [&] {
        for (int i = 0; i < 10; ++i) {
            clock.advance(100);
            generator->onDataTimer();
        }
        kavtest::deliverQueued();
    };
    feedSecond();
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("patientName")), subject);
    QTest::keyClicks(page->findChild<QLineEdit *>(QStringLiteral("patientComment")), comment);
    QPushButton *recordButton = nullptr;
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Record") && button->isVisibleTo(&window))
            recordButton = button;
    }
    if (!recordButton)
        return 2;
    recordButton->click();
    if (!model.core()->isRecording())
        return 2;
    for (int second = 0; second < 120; ++second) {
        feedSecond();
        if (!model.core()->isRecording())
            return 0;
    }
    return 3;
}

void listNotices(DravisoneMainWindow &window)
{
    for (const QString &text : window.noticeBar()->messages())
        std::printf("notice\t%s\n", qPrintable(text));
    for (const NoticeBar *bar : window.devicePage()->findChildren<NoticeBar *>()) {
        for (const QString &text : bar->messages())
            std::printf("device\t%s\n", qPrintable(text));
    }
    std::fflush(stdout);
}

void listRecords(DravisoneMainWindow &window)
{
    auto *tree = window.recordsPage()->recordsTable()->findChild<QTreeWidget *>();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (dynamic_cast<FileItem *>(*it))
            std::printf("record\t%s\t%s\n", qPrintable(RecordsTableWidget::itemPath(*it)), qPrintable((*it)->text(1)));
    }
    std::fflush(stdout);
}

// Holds the transfer at its first block until the window has closed.
void holdUntilClosed(FileTransferJob *job, const std::shared_ptr<std::atomic<bool>> &closed)
{
    job->whileRunning = [closed] {
        std::printf("running\n");
        std::fflush(stdout);
        for (int waited = 0; waited < 60000 && !closed->load(); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
}

int transfer(DravisoneMainWindow &window, const QString &mode, const QStringList &arguments)
{
    ScriptedRecordsDialogs dialogs;
    dialogs.onDialog = [](QDialog *) { return 1; };
    auto closed = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(&window, &BaseDravisoneMainWindow::closing, [closed] { closed->store(true); });
    RecordsTableWidget *table = window.recordsPage()->recordsTable();
    std::unique_ptr<QAction> action;
    if (mode == QStringLiteral("copy")) {
        QTreeWidgetItem *row = table->findItemByPath(arguments.value(2));
        if (!dynamic_cast<FileItem *>(row))
            return 4;
        // Held once a block is copied, until the copy is told to stop: the
        // close must tell it, or the program does not end.
        FileTransferJob::setStepHook([](qint64 done, qint64, const std::function<bool()> &stopped) {
            static std::atomic<bool> held{false};
            if (done == 0 || held.exchange(true))
                return;
            std::printf("running\n");
            std::fflush(stdout);
            for (int waited = 0; waited < 60000 && !stopped(); waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        action.reset(new CopyAction(row, table));
    } else if (mode == QStringLiteral("export")) {
        auto *row = dynamic_cast<BaseItem *>(table->findItemByPath(arguments.value(2)));
        if (!row || row == table->rootItem)
            return 4;
        row->setChecked(true);
        dialogs.fileAnswer = arguments.value(3);
        auto *exporting = new ExportToZipAction(table);
        QObject::connect(exporting, &ExportToZipAction::started, [closed](FileTransferJob *job) { holdUntilClosed(job, closed); });
        action.reset(exporting);
    } else {
        dialogs.fileAnswer = arguments.value(2);
        auto *importing = new ImportFromZipAction(table->rootItem, table);
        QObject::connect(importing, &ImportFromZipAction::started, [closed](FileTransferJob *job) { holdUntilClosed(job, closed); });
        action.reset(importing);
    }
    // As the user starts it: from the running loop.
    QTimer::singleShot(0, action.get(), &QAction::trigger);
    MainWindowLoop loop(&window);
    return loop.exec();
}

// Prints "ending" and waits for a line on the standard input.
void holdTheEnd()
{
    std::printf("ending\n");
    std::fflush(stdout);
    char line[16];
    [[maybe_unused]] const char *read = std::fgets(line, sizeof line, stdin);
}

int ending(DravisoneMainWindow &window, const QString &where)
{
    if (where == QStringLiteral("window"))
        QObject::connect(&window, &BaseDravisoneMainWindow::closing, &holdTheEnd);
    else if (where == QStringLiteral("application"))
        qAddPostRoutine(&holdTheEnd);
    else
        std::atexit(&holdTheEnd);
    QTimer::singleShot(0, [] {
        std::printf("running\n");
        std::fflush(stdout);
    });
    MainWindowLoop loop(&window);
    return loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    TerminationSignal termination;
    termination.ignoredAfterwards();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    const QStringList arguments = QApplication::arguments();
    const QString mode = arguments.value(1);
    const QStringList modes{QStringLiteral("record"), QStringLiteral("limited"), QStringLiteral("start"),
                            QStringLiteral("export"), QStringLiteral("import"), QStringLiteral("copy"),
                            QStringLiteral("ending")};
    if (!modes.contains(mode))
        return 2;
    FakeClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 30, 0)).toMSecsSinceEpoch());
    DravisoneModel::discoveryAgentFactory = [] {
        auto *agent = new FakeDiscoveryAgent;
        agent->adapter = DeviceDiscoveryAgent::NoAdapter;
        return agent;
    };

    QSplashScreen splash;
    const QString dataFolder = ApplicationStartup::prepare(splash);
    UncleanExitCheck uncleanExit(dataFolder);
    auto *model = new DravisoneModel(dataFolder);
    const QList<EdfRecordRepair::Result> unrepaired = uncleanExit.repairRecords(model->recordsFolder());
    DravisoneMainWindow window(model, nullptr);
    termination.closes(&window);
    splash.finish(&window);
    kavtest::deliverQueued();

    if (mode == QStringLiteral("export") || mode == QStringLiteral("import") || mode == QStringLiteral("copy")) {
        window.show();
        return transfer(window, mode, arguments);
    }
    if (mode == QStringLiteral("ending")) {
        window.show();
        return ending(window, arguments.value(2));
    }

    if (mode == QStringLiteral("record"))
        return record(window, *model, clock, arguments.value(2), arguments.value(3));
    if (mode == QStringLiteral("limited")) {
        model->settings()->setLastExportFolder(QStringLiteral("/media/") + QString(64 * 1024, QLatin1Char('x')));
        kavtest::deliverQueued();
        const int recorded = record(window, *model, clock, arguments.value(2), QString());
        if (recorded != 0)
            return recorded;
        listNotices(window);
        window.close();
        kavtest::deliverQueued();
        return 0;
    }
    listRecords(window);
    for (const EdfRecordRepair::Result &result : unrepaired)
        std::printf("unrepaired\t%s\n", qPrintable(result.path));
    std::fflush(stdout);
    window.close();
    kavtest::deliverQueued();
    return 0;
}
