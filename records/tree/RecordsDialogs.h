#pragma once

#include <QString>

class QDialog;
class QMenu;
class QPoint;
class QWidget;

// Runs the modal parts of the records browser: its own dialogs, its context
// menu and the system's file dialogs. The application uses this class as it
// is; a test installs a subclass that answers at once, so no test waits on
// a modal loop. Message boxes go through MessageBoxes instead.
//
// GUI thread only.
class RecordsDialogs
{
public:
    virtual ~RecordsDialogs() = default;

    // Runs the dialog modally; its result.
    virtual int exec(QDialog *dialog);
    // Runs the menu modally at a global position.
    virtual void exec(QMenu *menu, const QPoint &globalPosition);
    // The chosen file; empty when cancelled. The system's dialog is taken
    // down after this returns, once the event loop runs again, so that what
    // the choice starts is not held up by it.
    virtual QString saveFileName(const QString &caption, const QString &proposed, const QString &filter);
    // The same offering several filters (joined by ";;"): *selectedFilter
    // names the one shown first and gets the one the user left selected.
    virtual QString saveFileNameFiltered(const QString &caption, const QString &proposed,
                                         const QString &filters, QString *selectedFilter);
    virtual QString openFileName(const QString &caption, const QString &startFolder, const QString &filter);

    // The installed implementation, else this plain one.
    static RecordsDialogs &current();
    // Makes `dialogs` current (nullptr: the plain one again) and returns the
    // one installed before. Not owned.
    static RecordsDialogs *install(RecordsDialogs *dialogs);
};
