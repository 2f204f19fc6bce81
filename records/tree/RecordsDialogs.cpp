#include "RecordsDialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMenu>

namespace {

RecordsDialogs *&installed()
{
    static RecordsDialogs *dialogs = nullptr;
    return dialogs;
}

// The file the user chose, read as the dialog closes. The dialog itself goes
// once the window thread is back in its event loop: taking it down saves its
// state to the Qt settings file with two disk syncs and destroys its widgets
// and its folder model, which on a loaded machine held the window for a
// tenth of a second and more between the user's OK and the start of what the
// choice asked for, the 0.3 s before a progress window included.
QString chosenFile(const QString &caption, const QString &start, const QString &filters,
                   QFileDialog::AcceptMode mode, QString *selectedFilter = nullptr)
{
    auto *dialog = new QFileDialog(nullptr, caption, start, filters);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog->selectNameFilter(*selectedFilter);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted) {
        chosen = dialog->selectedFiles().value(0);
        if (selectedFilter)
            *selectedFilter = dialog->selectedNameFilter();
    }
    dialog->deleteLater();
    return chosen;
}

} // namespace

int RecordsDialogs::exec(QDialog *dialog)
{
    return dialog->exec();
}

void RecordsDialogs::exec(QMenu *menu, const QPoint &globalPosition)
{
    menu->exec(globalPosition);
}

QString RecordsDialogs::saveFileName(const QString &caption, const QString &proposed, const QString &filter)
{
    return chosenFile(caption, proposed, filter, QFileDialog::AcceptSave);
}

QString RecordsDialogs::saveFileNameFiltered(const QString &caption, const QString &proposed,
                                             const QString &filters, QString *selectedFilter)
{
    return chosenFile(caption, proposed, filters, QFileDialog::AcceptSave, selectedFilter);
}

QString RecordsDialogs::openFileName(const QString &caption, const QString &startFolder, const QString &filter)
{
    return chosenFile(caption, startFolder, filter, QFileDialog::AcceptOpen);
}

RecordsDialogs &RecordsDialogs::current()
{
    static RecordsDialogs plain;
    RecordsDialogs *dialogs = installed();
    return dialogs ? *dialogs : plain;
}

RecordsDialogs *RecordsDialogs::install(RecordsDialogs *dialogs)
{
    RecordsDialogs *previous = installed();
    installed() = dialogs;
    return previous;
}
