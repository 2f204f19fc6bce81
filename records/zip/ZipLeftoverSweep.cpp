#include "ZipLeftoverSweep.h"

#include "ZipImport.h"

#include <QDebug>

ZipLeftoverSweep::ZipLeftoverSweep(QObject *parent) : QObject(parent) {}

void ZipLeftoverSweep::start(QObject *parent, const QString &folder)
{
    auto *sweep = new ZipLeftoverSweep(parent);
    sweep->m_work.start(
        sweep, QStringLiteral("zip leftovers"), [folder](const BackgroundWork::Control &) {
            return ZipImport::removeLeftovers(folder);
        },
        [sweep](const QStringList &removed) {
            if (!removed.isEmpty())
                qDebug() << "removed what an interrupted zip import left:" << removed;
            emit sweep->done(removed);
            sweep->deleteLater();
        });
}
