// The program: prepares the process, then runs the main window over the
// application model until the window closes.
#include "ApplicationStartup.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "KavrolinthVersion.h"
#include "MainWindowLoop.h"
#include "TerminationSignal.h"
#include "UncleanExitCheck.h"

#include <QApplication>
#include <QSplashScreen>

#include <memory>

int main(int argc, char **argv)
{
    // A logout, a shutdown, Ctrl+C or the closed terminal ends the program
    // as a close of its window does, from here on: the start stops between
    // its steps, and the end, the application object's waits and the
    // process's exit after main() included, goes on to its close.
    TerminationSignal termination;
    termination.ignoredAfterwards();
    const auto endAsked = [&termination] { return termination.arrived(); };

    QApplication application(argc, argv);
    // The executable's file name is lower case; the program's name is not.
    QApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    QApplication::setApplicationVersion(QStringLiteral(KAVROLINTH_VERSION));
    // Heard from the event loop from here on: a box the start waits on
    // ends as after Escape, and the start ends at its next step.
    termination.listen();

    // Shown while the program waits for its previous run to end, and
    // through the start until the main window is painted.
    QSplashScreen splash;
    if (ApplicationStartup::siblingsRunning(&splash, endAsked) || endAsked())
        return 0;

    const QString dataFolder = ApplicationStartup::prepare(splash);
    if (endAsked())
        return 0;

    // Records a killed run left unfinished are repaired before the records
    // page lists them; the marker goes when main() ends.
    UncleanExitCheck uncleanExit(dataFolder);
    // The window deletes the model when it goes, at the end of main.
    auto model = std::make_unique<DravisoneModel>(dataFolder);
    uncleanExit.repairRecords(model->recordsFolder());
    if (endAsked())
        return 0;
    DravisoneMainWindow window(model.release(), nullptr);
    termination.closes(&window);
    // Ends when the window closes, also when it closes as it appears; the
    // splash goes once the window is painted.
    MainWindowLoop loop(&window);
    return loop.exec(&splash);
}
