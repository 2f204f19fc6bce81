#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QStringList>

#include <functional>

class QDialog;
class QSplitter;
class QWidget;

namespace kavtest {

// Deletes every object whose deleteLater() is pending, as the event loop
// would on its return: for checking what a deferred deletion removed.
void flushDeferredDeletes();

// Runs dialog.exec() and, once its event loop runs, calls act (which should
// end the dialog). A guard ends the dialog with -1 after guardMs, so a dialog
// that act failed to close cannot hang the test; *guardFired says whether it
// had to. Returns exec()'s result.
int execThen(QDialog &dialog, std::function<void()> act, bool *guardFired, int guardMs = 5000);

// The widget and its children painted on transparency, without the window
// background grab() would put under it; colourAt reads one logical pixel
// (alpha dropped unless keepAlpha), whatever the device pixel ratio.
QImage render(QWidget *widget);
QColor colourAt(const QImage &image, QPoint point, bool keepAlpha = false);

// Every text a user can read on the widget and its children: label and
// button texts, edit placeholders and tool tips; empty ones left out.
QStringList shownTexts(QWidget *root);

// The toolkit's tooltip window while a tooltip shows; null otherwise.
QWidget *shownTooltipLabel();
// Whether that window lies wholly in the available room of its screen where
// the toolkit puts it (a tooltip has no frame of its own, which the offscreen
// platform would add around it); else false, with where it lies in *where.
bool tooltipOnScreen(const QWidget *tip, QString *where);
// Asks `widget` for its tooltip at `local`, as a pause of the mouse there
// does, and gives the text the tooltip then shows, as plain text. Where none
// shows, it lies over the pointer (where it would be hidden at once) or not
// wholly on its screen, *problem says so.
QString askedTooltip(QWidget *widget, QPoint local, QString *problem);

// Drags the splitter's handle `index` by `by` pixels along the splitter, as
// a person does: pressed at its middle, moved, released.
void dragHandle(QSplitter *splitter, int index, int by);

} // namespace kavtest
