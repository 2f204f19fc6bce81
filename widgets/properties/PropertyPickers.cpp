/*
 * Sends picker requests to Qt's own dialogs unless another implementation is installed through one
 * process-wide pointer, which current() reads at each call.
 */
#include "PropertyPickers.h"

#include <QColorDialog>
#include <QFileDialog>

namespace {

PropertyPickers *installed = nullptr;

} // namespace

QString PropertyPickers::existingDirectory(QWidget *parent, const QString &caption, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(parent, caption, startFolder, QFileDialog::ShowDirsOnly);
}

QString PropertyPickers::openFileName(QWidget *parent, const QString &caption, const QString &startFolder,
                                      const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, startFolder, filter);
}

void PropertyPickers::showColorDialog(QColorDialog *dialog)
{
    // Showing alone does not lift a dialog that is already open behind another window.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

PropertyPickers &PropertyPickers::current()
{
    // Made on first use and kept until the program ends, so this reference stays valid; an
    // installed object must be kept alive by its owner.
    static PropertyPickers toolkit;
    return installed ? *installed : toolkit;
}

PropertyPickers *PropertyPickers::install(PropertyPickers *pickers)
{
    PropertyPickers *previous = installed;
    installed = pickers;
    return previous;
}
