#pragma once

#include <QList>
#include <QMessageBox>
#include <QSize>
#include <QString>

class QObject;
class QWidget;

// What the application asks of its platform: modal message boxes in one
// style, the version and platform words, resource lookups, file-dialog
// filters, showing a file in the file manager, starting programs and
// restarting. The running-application check and the change-log readers of
// the same namespace are declared in AppHelperRunningApps.h and
// AppHelperChangeLog.h, both included at the end.
//
// GUI thread only. Message boxes go through MessageBoxes::current(), program
// starts and URLs through DesktopServices::current(), so tests can answer
// and record them.
namespace AppHelper {

// --- Message boxes -----------------------------------------------------------
// Every box is modal but warningAside's. Default button texts ("Yes", "No",
// "Ok", "Cancel") are translated in the context "Generic".

// A box with the toolkit's single OK button that stays above other windows.
// Text first, title second (every other box takes the title first).
void warningMessage(QString text, QString title = QString(),
                    QMessageBox::Icon icon = QMessageBox::Warning);
// warningMessage's box without its wait: it returns at once, the box blocks
// no window and takes no keys, so the user may go on typing, or close the
// program with one close, while it is up. For what the program tells
// unasked: at start, or as work in the background ends or fails.
void warningAside(QString text, QString title = QString());

// Two buttons: the first text or "Yes", the second or "No". True when the
// first button closed the box; Escape and the close button choose the second.
bool confirmDialog(QString title, QString text, QMessageBox::Icon icon = QMessageBox::Question,
                   QList<QString> buttonTexts = {});

// Three buttons, missing texts filled position by position from "Ok", "No",
// "Cancel". 1 for the first button, 0 for the second, -1 for the third or
// Escape or the close button.
int confirmDialogWithCancel(QString title, QString text,
                            QMessageBox::Icon icon = QMessageBox::Question,
                            QList<QString> buttonTexts = {});

// "Ok" and "No" and, when checkBoxText is not empty, a check box that starts
// as *checked says and writes every change into *checked at once (so the
// caller sees it whichever button closes the box). checked may be nullptr.
// True when "Ok" closed the box.
bool confirmDialogWithCheckBox(QString title, QString text, QString checkBoxText, bool *checked,
                               QString checkBoxStyleSheet = QString(),
                               QMessageBox::Icon icon = QMessageBox::Question,
                               QWidget *parent = nullptr);

// The same with the single button "Ok"; true when it closed the box.
bool infoDialogWithCheckBox(QString title, QString text, QString checkBoxText, bool *checked,
                            QString checkBoxStyleSheet = QString(),
                            QMessageBox::Icon icon = QMessageBox::Information,
                            QWidget *parent = nullptr);

// --- Version and platform ----------------------------------------------------

// The application version ("2.8.4" when none is set), a four-part version
// cut to three parts; without `full` a three-part version is cut to two.
QString appVersion(bool full = true);
// The same shortening applied to a given version text (empty -> "2.8.4").
QString shortVersion(QString version, bool full);

// "windows", "android", "macos", "ios", "tvos", "watchos", "linux" or "unix";
// computed once per process.
QString OS();
// The word for a product type (QSysInfo::productType()) on a kernel
// (QSysInfo::kernelType()); any distribution on a Linux kernel is "linux".
QString platformWord(QString productType, QString kernelType);
// The operating system's name and its "major.minor.micro" version.
QString OSName();
QString OSVersion();

// The size of the active window, else the available size of the first
// screen, else an invalid size.
QSize activeWindowOrScreenSize();

// Gives the process a console window of its own on Windows; nothing elsewhere.
void WindowsConsole();

// --- Resources and file dialogs ----------------------------------------------

// "qrc" + the resource path of the first resource path ending in `name`
// (case-sensitive first, then ignoring case); empty when there is none.
QString findInResources(QString name);
// "qrc" + path of every resource path that contains `name`, ignoring case.
QList<QString> findAllInResources(QString name);

// "Description (*.a *.b);" for a file dialog: extensions may be given as
// "a", ".a" or "*.a"; empty ones are dropped.
QString getFileFilterString(QString description, QList<QString> extensions);

// --- Programs, folders and the application ----------------------------------

// Shows the file selected in the desktop's file manager, or opens the folder
// itself; falls back to opening the folder with the default handler.
void showInFolder(const QString &path);
// Opens the file manager on a path.
void openExplorer(QString path);
// Starts a program detached; nothing is waited for or reported.
void startApp(const QString &program, const QList<QString> &arguments,
              const QString &workingDirectory);
// Asks the event loop to end and starts the program's own executable again,
// with the given arguments or with those of the current process.
void restart(QList<QString> arguments);
void restart();
void quit();
// Deletes every object of the list and empties it.
void clearList(QList<QObject *> &list);

} // namespace AppHelper

// The rest of the namespace.
#include "AppHelperChangeLog.h"
#include "AppHelperRunningApps.h"
