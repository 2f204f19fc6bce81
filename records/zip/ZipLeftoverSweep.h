#pragma once

#include "BackgroundWork.h"

#include <QObject>
#include <QString>

// Completes or undoes, on a worker, what zip transfers ended with the program
// left in a records folder and below it, through their journals
// (ZipJournal::sweep): each record whole, the program's own files gone, and
// nothing else touched. Deletes itself when done; its parent's end stops it.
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
