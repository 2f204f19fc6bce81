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
    return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter);
}

QString RecordsDialogs::saveFileNameFiltered(const QString &caption, const QString &proposed,
                                             const QString &filters, QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, proposed, filters, selectedFilter);
}

QString RecordsDialogs::openFileName(const QString &caption, const QString &startFolder, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, startFolder, filter);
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
