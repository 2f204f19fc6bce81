/*
 * Runs ZipJournal::sweep() over a folder and those below it as background work and reports its
 * list through done().
 */
#include "ZipLeftoverSweep.h"

#include "ZipJournal.h"

#include <QDebug>

ZipLeftoverSweep::ZipLeftoverSweep(QObject *parent) : QObject(parent) {}

void ZipLeftoverSweep::start(QObject *parent, const QString &folder)
{
    auto *sweep = new ZipLeftoverSweep(parent);
    sweep->m_work.start(
        sweep, QStringLiteral("zip leftovers"), [folder](const BackgroundWork::Control &) {
            return ZipJournal::sweep(folder, true);
        },
        [sweep](const QStringList &removed) {
            if (!removed.isEmpty())
                qDebug() << "completed or undid what an ended zip transfer left:" << removed;
            // Emitted for an empty list too; deleteLater() leaves the object alive until directly
            // connected slots have returned.
            emit sweep->done(removed);
            sweep->deleteLater();
        });
}
