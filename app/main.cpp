// The program: prepares the process, then runs the main window over the
// application model until the window closes.
#include "ApplicationStartup.h"
#include "DravisoneMainWindow.h"
#include "DravisoneModel.h"
#include "KavrolinthVersion.h"

#include <QApplication>
#include <QSplashScreen>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The executable's file name is lower case; the program's name is not.
    QApplication::setApplicationName(QStringLiteral("Kavrolinth"));
    QApplication::setApplicationVersion(QStringLiteral(KAVROLINTH_VERSION));

    // Shown while the program waits for its previous run to end; closes
    // itself once the main window is shown.
    QSplashScreen splash;
    if (ApplicationStartup::siblingsRunning(&splash))
        return 0;

    const QString dataFolder = ApplicationStartup::prepare(splash);

    // The window deletes the model when it goes, at the end of main.
    DravisoneMainWindow window(new DravisoneModel(dataFolder), nullptr);
    splash.finish(&window);
    return QApplication::exec();
}
