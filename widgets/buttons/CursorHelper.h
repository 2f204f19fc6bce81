#pragma once

#include <QCursor>
#include <QMap>
#include <QObject>
#include <QPixmap>

class QWidget;

// Gives widgets their cursor shapes through one process-wide registry, so
// that custom cursor images installed for a shape reach every widget that
// asked for that shape, at once and later. Kit widgets that react to clicks
// register for Qt::PointingHandCursor when they are built.
//
// The registry forgets a widget when it is destroyed. Nothing is ever
// instantiated; GUI thread only.
class CursorHelper : public QObject
{
    Q_OBJECT
public:
    CursorHelper() = delete;

    // Gives the widget the custom cursor of the shape when custom cursors are
    // enabled and one is installed for it, else the standard cursor of the
    // shape, and records the shape for the widget. A null widget is ignored.
    static void setCursor(QWidget *widget, Qt::CursorShape shape);

    // Installs a custom cursor for the shape (the pixmap with that hot spot)
    // and re-applies every registered widget's cursor.
    static void InstallCursor(Qt::CursorShape shape, QPixmap pixmap, int hotX, int hotY);

    // Switches custom cursors on or off; a real change re-applies every
    // registered widget's cursor.
    static void setIsCustomCursorEnabled(bool enabled);
    static bool getIsCustomCursorEnabled();

    // Applies setCursor again to every registered widget with its shape.
    static void reassign();

private:
    struct State
    {
        bool customEnabled = false;
        QMap<Qt::CursorShape, QCursor> customCursors;
        QMap<QWidget *, Qt::CursorShape> registry;
    };
    static State &state();
};
