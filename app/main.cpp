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

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The executable's file name is lower case; the program's name is not.
    QApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    QApplication::setApplicationVersion(QStringLiteral(KAVROLINTH_VERSION));

    // Shown while the program waits for its previous run to end, and
    // through the start until the main window is painted.
    QSplashScreen splash;
    if (ApplicationStartup::siblingsRunning(&splash))
        return 0;

    const QString dataFolder = ApplicationStartup::prepare(splash);

    // Records a killed run left unfinished are repaired before the records
    // page lists them; the marker goes when main() ends.
    UncleanExitCheck uncleanExit(dataFolder);
    // The window deletes the model when it goes, at the end of main.
    auto *model = new DravisoneModel(dataFolder);
    uncleanExit.repairRecords(model->recordsFolder());
    // A logout or shutdown ends the program as a close of its window does;
    // made first, it lasts while the window's end winds up what runs.
    TerminationSignal termination;
    DravisoneMainWindow window(model, nullptr);
    termination.closes(&window);
    // Ends when the window closes, also when it closes as it appears; the
    // splash goes once the window is painted.
    MainWindowLoop loop(&window);
    return loop.exec(&splash);
}
