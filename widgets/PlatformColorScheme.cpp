#include "PlatformColorScheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

PlatformColorScheme::PlatformColorScheme()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        dark = isDark(QGuiApplication::palette());
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

PlatformColorScheme *PlatformColorScheme::Instance()
{
    static PlatformColorScheme *const instance = new PlatformColorScheme();
    return instance;
}

bool PlatformColorScheme::isDark() const
{
    return dark;
}

bool PlatformColorScheme::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool PlatformColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application object and so sees every event of
    // the process; only the application's own palette change counts. The
    // answer is worked out after the change has been delivered everywhere:
    // whoever follows changed() re-styles the whole application, which is no
    // thing to do in the middle of a palette notification.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()
        && !reviewPending) {
        reviewPending = true;
        QMetaObject::invokeMethod(this, &PlatformColorScheme::review, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void PlatformColorScheme::review()
{
    reviewPending = false;
    const bool nowDark = isDark(QGuiApplication::palette());
    if (nowDark == dark)
        return;
    dark = nowDark;
    emit changed(dark);
}
