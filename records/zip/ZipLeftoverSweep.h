#pragma once

#include "BackgroundWork.h"

#include <QObject>
#include <QString>

// Removes, on a worker, the temporary files that imports killed with the
// program left in a records folder (ZipImport::removeLeftovers), so a start
// finds the folder as the user left it. Deletes itself when done; its
// parent's end stops it.
class ZipLeftoverSweep : public QObject
{
    Q_OBJECT
public:
    static void start(QObject *parent, const QString &folder);

signals:
    void done(const QStringList &removed);

private:
    explicit ZipLeftoverSweep(QObject *parent);
    BackgroundWork m_work;
};
