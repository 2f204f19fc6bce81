/*
 * Takes the place of the installed pickers from construction to destruction: install() hands back
 * the ones active before, and the destructor installs those again, so nested fakes must end in
 * reverse order.
 */
#include "FakePropertyPickers.h"

#include <QColorDialog>

FakePropertyPickers::FakePropertyPickers()
    : previous(PropertyPickers::install(this))
{
}

FakePropertyPickers::~FakePropertyPickers()
{
    PropertyPickers::install(previous);
}

QString FakePropertyPickers::existingDirectory(QWidget *parent, const QString &caption, const QString &startFolder)
{
    requests.append({true, parent, caption, startFolder, QString()});
    return answer;
}

QString FakePropertyPickers::openFileName(QWidget *parent, const QString &caption, const QString &startFolder,
                                          const QString &filter)
{
    requests.append({false, parent, caption, startFolder, filter});
    return answer;
}

void FakePropertyPickers::showColorDialog(QColorDialog *dialog)
{
    // Kept as a QPointer, so the entry turns null once the dialog is deleted.
    colorDialogs.append(dialog);
}
