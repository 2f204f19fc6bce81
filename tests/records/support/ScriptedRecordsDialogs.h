#pragma once

#include "RecordsDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;

// The records browser's modal parts answered at once: dialogs by a handler
// the test sets (none: rejected), menus by recording their entries and
// running a handler, file dialogs by a scripted answer. Installed for its
// lifetime.
class ScriptedRecordsDialogs : public RecordsDialogs
{
public:
    ScriptedRecordsDialogs();
    ~ScriptedRecordsDialogs() override;
    ScriptedRecordsDialogs(const ScriptedRecordsDialogs &) = delete;
    ScriptedRecordsDialogs &operator=(const ScriptedRecordsDialogs &) = delete;

    int exec(QDialog *dialog) override;
    void exec(QMenu *menu, const QPoint &globalPosition) override;
    QString saveFileName(const QString &caption, const QString &proposed, const QString &filter) override;
    QString saveFileNameFiltered(const QString &caption, const QString &proposed, const QString &filters,
                                 QString *selectedFilter) override;
    QString openFileName(const QString &caption, const QString &startFolder, const QString &filter) override;

    // A dialog handler for the name dialog: types the name and presses Ok.
    static std::function<int(QDialog *)> typeName(const QString &name);

    struct FileRequest
    {
        bool save = false;
        QString caption;
        QString start;
        QString filter;
        // The filter offered first, for dialogs with several.
        QString selectedFilter;
    };

    std::function<int(QDialog *)> onDialog;
    // Runs while the menu "is open"; the menu's actions can be triggered.
    std::function<void(QMenu *)> onMenu;
    // The answer of the next file dialogs ("" = cancelled).
    QString fileAnswer;
    QList<FileRequest> fileRequests;
    int dialogCount = 0;
    // Entries of the last menu: text, or "-" for a separator.
    QStringList menuEntries;

private:
    RecordsDialogs *m_previous = nullptr;
};
