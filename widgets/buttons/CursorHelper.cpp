/*
 * Sets widget cursors and remembers each widget's shape; installing an image or flipping the
 * switch walks that registry and sends every widget through setCursor again.
 */
#include "CursorHelper.h"

#include <QWidget>

CursorHelper::State &CursorHelper::state()
{
    static State instance;
    return instance;
}

void CursorHelper::setCursor(QWidget *widget, Qt::CursorShape shape)
{
    if (!widget)
        return;
    State &s = state();
    const auto custom = s.customCursors.constFind(shape);
    if (s.customEnabled && custom != s.customCursors.constEnd())
        widget->setCursor(custom.value());
    else
        widget->setCursor(QCursor(shape));

    // Must come before the insert: a widget not yet in the registry is being seen for the first
    // time, so it gets exactly one destroyed handler however often its shape changes.
    if (!s.registry.contains(widget)) {
        // Only the address is used once the widget is going: it is the key.
        QObject::connect(widget, &QObject::destroyed, [widget] { state().registry.remove(widget); });
    }
    s.registry.insert(widget, shape);
}

void CursorHelper::InstallCursor(Qt::CursorShape shape, QPixmap pixmap, int hotX, int hotY)
{
    // The image is stored even while custom cursors are off, ready for when they are enabled.
    state().customCursors.insert(shape, QCursor(pixmap, hotX, hotY));
    reassign();
}

void CursorHelper::setIsCustomCursorEnabled(bool enabled)
{
    if (state().customEnabled == enabled)
        return;
    state().customEnabled = enabled;
    reassign();
}

bool CursorHelper::getIsCustomCursorEnabled()
{
    return state().customEnabled;
}

void CursorHelper::reassign()
{
    // A copy: setCursor writes the registry back while this walks it.
    const QMap<QWidget *, Qt::CursorShape> registered = state().registry;
    for (auto it = registered.constBegin(); it != registered.constEnd(); ++it)
        setCursor(it.key(), it.value());
}
