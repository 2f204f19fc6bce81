#pragma once

#include <QString>

class QColorDialog;
class QWidget;

// The file, folder and colour pickers the property views open. The
// application uses the toolkit's dialogs; a test installs pickers of its own
// that answer at once, so no test waits on a dialog. GUI thread only.
class PropertyPickers
{
public:
    virtual ~PropertyPickers() = default;

    // A folder chosen by the user (dialog showing folders only); empty when
    // cancelled.
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &startFolder);
    // An existing file chosen by the user; empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &startFolder,
                                 const QString &filter);
    // Brings the view's colour dialog up without blocking; the view hears
    // the choice from the dialog's colorSelected().
    virtual void showColorDialog(QColorDialog *dialog);

    // The installed pickers, else the toolkit's.
    static PropertyPickers &current();
    // Makes `pickers` current (nullptr: the toolkit's again) and returns the
    // ones installed before. Not owned.
    static PropertyPickers *install(PropertyPickers *pickers);
};
