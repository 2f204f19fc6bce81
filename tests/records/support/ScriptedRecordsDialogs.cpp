/*
 * Stands in for the installed RecordsDialogs so that no call waits for a user: each request is
 * recorded in public fields, then answered from a handler or a preset string. The constructor
 * keeps what install() returned and the destructor installs it again, so nested instances must end
 * in reverse order.
 */
#include "ScriptedRecordsDialogs.h"

#include "FilenameDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>

ScriptedRecordsDialogs::ScriptedRecordsDialogs() : m_previous(RecordsDialogs::install(this))
{
}

ScriptedRecordsDialogs::~ScriptedRecordsDialogs()
{
    RecordsDialogs::install(m_previous);
}

int ScriptedRecordsDialogs::exec(QDialog *dialog)
{
    // Counted before the handler runs, so the handler's own dialog is already included.
    ++dialogCount;
    return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
}

void ScriptedRecordsDialogs::exec(QMenu *menu, const QPoint &)
{
    // Only the latest menu's entries are kept, while file requests accumulate.
    menuEntries.clear();
    for (QAction *action : menu->actions())
        menuEntries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    if (onMenu)
        onMenu(menu);
}

QString ScriptedRecordsDialogs::saveFileName(const QString &caption, const QString &proposed, const QString &filter)
{
    fileRequests.append({true, caption, proposed, filter, QString()});
    return fileAnswer;
}

QString ScriptedRecordsDialogs::saveFileNameFiltered(const QString &caption, const QString &proposed,
                                                     const QString &filters, QString *selectedFilter)
{
    fileRequests.append({true, caption, proposed, filters, selectedFilter ? *selectedFilter : QString()});
    return fileAnswer;
}

QString ScriptedRecordsDialogs::openFileName(const QString &caption, const QString &startFolder,
                                             const QString &filter)
{
    fileRequests.append({false, caption, startFolder, filter, QString()});
    return fileAnswer;
}

std::function<int(QDialog *)> ScriptedRecordsDialogs::typeName(const QString &name)
{
    // The name is captured by copy, as the handler outlives this call. A dialog of another type is
    // rejected.
    return [name](QDialog *dialog) {
        auto *names = qobject_cast<FilenameDialog *>(dialog);
        if (!names)
            return int(QDialog::Rejected);
        names->lineEdit()->setText(name);
        names->validateAndAccept();
        // The dialog's own event loop never runs here, so the outcome is taken from its result().
        return names->result();
    };
}
