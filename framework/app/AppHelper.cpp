/*
 * Gathers application-level helpers: message boxes, version and platform names, resource lookup,
 * and starting or restarting programs. Each dialog fills a MessageBoxRequest and passes it to
 * MessageBoxes::current(); the answer comes back as an index into the request's buttons, so the
 * button order and the index tests must change together. Opening folders and starting programs
 * goes through DesktopServices::current() in the same way. The resource searches and the platform
 * word keep their first result in function statics.
 */
#include "AppHelper.h"

#include "DesktopServices.h"
#include "MessageBoxes.h"
#include "TextHelper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QOperatingSystemVersion>
#include <QScreen>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>
#include <QtDebug>

namespace AppHelper {

namespace {

// Looked up at every call rather than stored, so the button words follow the translators installed
// at that moment. Without a translation the source text comes back.
QString generic(const char *text)
{
    return QCoreApplication::translate("Generic", text);
}

// The text at `index`, or the default when the list is shorter.
QString buttonText(const QList<QString> &texts, qsizetype index, const QString &fallback)
{
    // A short list replaces only the first buttons: {"Delete"} gives "Delete" and the default
    // "No". An empty string in the list is used as it stands.
    return index < texts.size() ? texts.at(index) : fallback;
}

MessageBoxRequest checkBoxRequest(const QString &title, const QString &text,
                                  const QString &checkBoxText, bool *checked,
                                  const QString &checkBoxStyleSheet, QMessageBox::Icon icon,
                                  QWidget *parent)
{
    MessageBoxRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.parent = parent;
    request.checkBoxText = checkBoxText;
    request.checkBoxStyleSheet = checkBoxStyleSheet;
    // Without a checked pointer the box starts unticked and the tick is reported to no one. With
    // one, the callback keeps the raw pointer, so the bool must outlive the box. The tick is
    // written by the callback and not by the answer, so it does not depend on which button is
    // pressed.
    request.checkBoxChecked = checked ? *checked : false;
    if (checked)
        request.checkBoxToggled = [checked](bool on) { *checked = on; };
    return request;
}

QList<QString> walkResources()
{
    QList<QString> paths;
    // ":" is the root of the resource tree. AllEntries includes folders, so their paths are in the
    // list as well as those of files.
    QDirIterator it(QStringLiteral(":"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    return paths;
}

QString resourceUrl(const QString &path)
{
    // Turns ":/icons/a.png" into "qrc:/icons/a.png", the form a QUrl needs for a resource.
    return path.startsWith(QLatin1Char(':')) ? QStringLiteral("qrc") + path : path;
}

} // namespace

// --- Message boxes -----------------------------------------------------------

namespace {

// A box with the toolkit's OK button, above other windows.
MessageBoxRequest warningRequest(const QString &text, const QString &title, QMessageBox::Icon icon)
{
    MessageBoxRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.stayOnTop = true;
    return request;
}

} // namespace

void warningMessage(QString text, QString title, QMessageBox::Icon icon)
{
    MessageBoxes::current().exec(warningRequest(text, title, icon));
}

void warningAside(QString text, QString title)
{
    MessageBoxes::current().show(warningRequest(text, title, QMessageBox::Warning));
}

bool confirmDialog(QString title, QString text, QMessageBox::Icon icon, QList<QString> buttonTexts)
{
    MessageBoxRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    // The position in this list is the value exec() is compared with below: 0 is the yes button,
    // and any other result counts as no.
    request.buttons = {{buttonText(buttonTexts, 0, generic("Yes")), QMessageBox::YesRole},
                       {buttonText(buttonTexts, 1, generic("No")), QMessageBox::NoRole}};
    request.defaultButton = 0;
    request.escapeButton = 1;
    request.stayOnTop = true;
    return MessageBoxes::current().exec(request) == 0;
}

int confirmDialogWithCancel(QString title, QString text, QMessageBox::Icon icon,
                            QList<QString> buttonTexts)
{
    MessageBoxRequest request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = {{buttonText(buttonTexts, 0, generic("Ok")), QMessageBox::YesRole},
                       {buttonText(buttonTexts, 1, generic("No")), QMessageBox::NoRole},
                       {buttonText(buttonTexts, 2, generic("Cancel")), QMessageBox::RejectRole}};
    request.defaultButton = 0;
    request.escapeButton = 2;
    request.stayOnTop = true;
    // Button positions become 1 for yes, 0 for no and -1 for cancel or any other result. Callers
    // must compare the value and not test it as a bool, since -1 would read as true.
    switch (MessageBoxes::current().exec(request)) {
    case 0: return 1;
    case 1: return 0;
    default: return -1;
    }
}

bool confirmDialogWithCheckBox(QString title, QString text, QString checkBoxText, bool *checked,
                               QString checkBoxStyleSheet, QMessageBox::Icon icon, QWidget *parent)
{
    // Unlike confirmDialog(), this box takes a parent and does not ask to stay on top. The return
    // value covers the button only; the tick arrives through checked.
    MessageBoxRequest request = checkBoxRequest(title, text, checkBoxText, checked,
                                                checkBoxStyleSheet, icon, parent);
    request.buttons = {{generic("Ok"), QMessageBox::YesRole}, {generic("No"), QMessageBox::NoRole}};
    request.defaultButton = 0;
    request.escapeButton = 1;
    const int result = MessageBoxes::current().exec(request);
    qDebug() << "MB RESULT" << result << "ok:" << (result == 0);
    return result == 0;
}

bool infoDialogWithCheckBox(QString title, QString text, QString checkBoxText, bool *checked,
                            QString checkBoxStyleSheet, QMessageBox::Icon icon, QWidget *parent)
{
    MessageBoxRequest request = checkBoxRequest(title, text, checkBoxText, checked,
                                                checkBoxStyleSheet, icon, parent);
    request.buttons = {{generic("Ok"), QMessageBox::YesRole}};
    request.defaultButton = 0;
    // The toolkit lets Escape press the only button of a box.
    request.escapeButton = 0;
    // The OK button and Escape share index 0, so the result does not tell them apart.
    return MessageBoxes::current().exec(request) == 0;
}

// --- Version and platform ----------------------------------------------------

QString shortVersion(QString version, bool full)
{
    if (version.isEmpty())
        version = QStringLiteral("2.8.4");
    if (version.count(QLatin1Char('.')) == 3)
        version.truncate(version.lastIndexOf(QLatin1Char('.')));
    if (!full && version.count(QLatin1Char('.')) == 2)
        version.truncate(version.lastIndexOf(QLatin1Char('.')));
    return version;
}

QString appVersion(bool full)
{
    return shortVersion(QCoreApplication::applicationVersion(), full);
}

QString platformWord(QString productType, QString kernelType)
{
    struct Rule
    {
        QList<QString> tests;
        const char *word;
    };
    // Tests are substrings of the product name, and the first rule that matches wins. The product
    // rules must run before the kernel test below: Android also has a Linux kernel and would
    // otherwise be reported as "linux".
    static const QList<Rule> rules = {
        {{QStringLiteral("windows"), QStringLiteral("winrt")}, "windows"},
        {{QStringLiteral("android")}, "android"},
        {{QStringLiteral("osx"), QStringLiteral("mac")}, "macos"},
        {{QStringLiteral("ios")}, "ios"},
        {{QStringLiteral("tvos")}, "tvos"},
        {{QStringLiteral("watchos")}, "watchos"},
        {{QStringLiteral("ubuntu"), QStringLiteral("linux"), QStringLiteral("manjaro"),
          QStringLiteral("centos"), QStringLiteral("fedora"), QStringLiteral("raspberry")},
         "linux"},
    };
    // The tests are lower-case and contains() minds case, so the product name is lowered first.
    const QString product = productType.toLower();
    for (const Rule &rule : rules) {
        for (const QString &test : rule.tests) {
            if (product.contains(test))
                return QString::fromLatin1(rule.word);
        }
    }
    // Distributions name themselves ("debian", "arch", ...); the kernel is
    // what makes them Linux.
    if (kernelType.compare(QLatin1String("linux"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("linux");
    // Reached when neither the product nor the kernel is known here, for example "freebsd" with a
    // "freebsd" kernel.
    return QStringLiteral("unix");
}

QString OS()
{
    // Worked out once, since the system cannot change while the process runs.
    static const QString word = platformWord(QSysInfo::productType(), QSysInfo::kernelType());
    return word;
}

QString OSName()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // The toolkit names only the systems it knows (not Linux distributions).
    if (os.type() == QOperatingSystemVersion::Unknown)
        return QSysInfo::prettyProductName();
    return os.name();
}

QString OSVersion()
{
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() == QOperatingSystemVersion::Unknown)
        return QSysInfo::productVersion();
    // This branch gives three numbers, such as "14.2.1", while the fallback above returns the
    // system's own text, which may have another shape, such as "22.04".
    return QStringLiteral("%1.%2.%3")
        .arg(os.majorVersion())
        .arg(os.minorVersion())
        .arg(os.microVersion());
}

QSize activeWindowOrScreenSize()
{
    // The casts check which kind of application is running, as windows exist only under
    // QApplication and screens only under QGuiApplication. With no active window, for instance
    // when another program has the focus, the first screen is used.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (const QWidget *window = QApplication::activeWindow())
            return window->size();
    }
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (!screens.isEmpty() && screens.first())
            return screens.first()->availableSize();
    }
    // A default QSize is invalid (-1 by -1), so callers can detect this case with isValid().
    return QSize();
}

// --- Resources and file dialogs ----------------------------------------------

QString findInResources(QString name)
{
    // The walk is kept for the life of the process, so resources registered after the first
    // successful walk are not found.
    static QList<QString> paths;
    if (paths.isEmpty())
        paths = walkResources();
    // The whole list is searched with exact case before case is ignored, so an exact match wins
    // even when a differently cased path comes earlier. Only the end of the path is compared:
    // "a.png" also matches ":/img/data.png", while "/a.png" does not. An empty name matches the
    // first path.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const QString &path : std::as_const(paths)) {
            if (path.endsWith(name, cs))
                return resourceUrl(path);
        }
    }
    return QString();
}

QList<QString> findAllInResources(QString name)
{
    static QList<QString> paths;
    if (paths.isEmpty())
        paths = walkResources();
    QList<QString> found;
    for (const QString &path : std::as_const(paths)) {
        // The name may occur anywhere in the path, folder names included, so the name of a folder
        // brings in everything below it. An empty name returns all paths.
        if (path.contains(name, Qt::CaseInsensitive))
            found.append(resourceUrl(path));
    }
    return found;
}

QString getFileFilterString(QString description, QList<QString> extensions)
{
    QString filter;
    if (!description.isEmpty())
        filter += description + QLatin1Char(' ');
    if (!extensions.isEmpty()) {
        QList<QString> normalised;
        // A copy is taken because the loop edits it. "*.edf", ".edf" and "edf" all come down to
        // "edf", and join() then puts "*." in front of each.
        for (QString extension : std::as_const(extensions)) {
            if (extension.startsWith(QLatin1String("*.")))
                extension.remove(0, 2);
            else if (extension.startsWith(QLatin1Char('.')))
                extension.remove(0, 1);
            // An entry that was only "." or "*." has nothing left and is dropped, so it cannot
            // turn into a bare "*." pattern.
            if (!extension.isEmpty())
                normalised.append(extension);
        }
        filter += QLatin1Char('(') + TextHelper::join(normalised, QStringLiteral(" "), QStringLiteral("*."))
                  + QStringLiteral(");");
    }
    return filter;
}

// --- Programs, folders and the application ----------------------------------

void showInFolder(const QString &path)
{
    DesktopServices &desktop = DesktopServices::current();
    if (desktop.showInFileManager(path))
        return;
    // When the file manager cannot show the item, its folder is opened instead: "/data/day1/a.edf"
    // opens "/data/day1". A path that does not exist is no folder either, so its parent is opened.
    const QFileInfo info(path);
    const QString folder = info.isDir() ? path : info.absolutePath();
    desktop.openUrl(QUrl::fromLocalFile(folder));
}

void openExplorer(QString path)
{
    DesktopServices::current().openInFileManager(path);
}

void startApp(const QString &program, const QList<QString> &arguments,
              const QString &workingDirectory)
{
    DesktopServices::current().startDetached(program, arguments, workingDirectory);
}

void restart(QList<QString> arguments)
{
    // quit() only asks the event loop to end and then returns, so the code below still runs. The
    // new process can therefore start while this one is still shutting down and holding its files
    // and locks.
    QCoreApplication::quit();
    // The executable's absolute path: the first argument is only what the
    // caller typed (a bare name found on PATH, a path relative to a working
    // folder that may have changed since).
    QString program = QCoreApplication::applicationFilePath();
    // When no program path can be found nothing is started, yet the application still quits.
    if (program.isEmpty() && !QCoreApplication::arguments().isEmpty())
        program = QCoreApplication::arguments().first();
    if (!program.isEmpty())
        DesktopServices::current().startDetached(program, arguments, QString());
}

void restart()
{
    // The first argument is the program itself, which the other overload supplies; passing it on
    // would hand the new process its own name as an extra argument.
    restart(QCoreApplication::arguments().mid(1));
}

void quit()
{
    QCoreApplication::quit();
}

void clearList(QList<QObject *> &list)
{
    // Objects are deleted at once and not through deleteLater(), so none of them may be in the
    // middle of a call. Each pointer may occur only once, as a duplicate would be deleted twice;
    // null entries do no harm.
    for (QObject *object : std::as_const(list))
        delete object;
    // Leaves the caller's list without dangling pointers.
    list.clear();
}

} // namespace AppHelper
