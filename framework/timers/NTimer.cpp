/*
 * Forwards to QTimer and logs; QTimer's stop() is not virtual, so calling it through a QTimer
 * pointer logs nothing.
 */
#include "NTimer.h"

#include <QDebug>

NTimer::NTimer(QObject *parent)
    : QTimer(parent)
{
}

NTimer::~NTimer()
{
    qDebug() << "Destroy ntimer";
}

void NTimer::start(int msec)
{
    QTimer::start(msec);
}

void NTimer::start()
{
    QTimer::start();
}

void NTimer::stop()
{
    if (!objectName().isEmpty())
        qDebug().noquote() << objectName() << "stopped";
    QTimer::stop();
}
