// A program that ends while a settings write is on its way: the write is
// held until something waits for the writes (SettingsSaves::waiting), and
// the settings changed behind it queue one more.
//
//   settingsending <file>
//       sets Rate to 90 in the settings file and returns from main() at once.
#include "Latch.h"
#include "SettingsFixture.h"
#include "SettingsSaves.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    const QString file = arguments.at(1);
    // Outlives main(): the held write and the waiting hook use it while the
    // application object goes.
    static auto *latch = new kavtest::Latch;
    SettingsSaves::waiting = [] { latch->open(); };
    QObject blocker;
    SettingsSaves::write(
        file, &blocker,
        [] {
            latch->hold();
            return QString();
        },
        [](const QString &) {});
    if (!latch->reached())
        return 3;
    SettingsFixture settings(file, true);
    settings.setRate(90);
    return 0;
}
