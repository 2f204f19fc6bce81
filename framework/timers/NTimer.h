#pragma once

#include <QTimer>

// A QTimer that leaves a trace in the debug output when a named instance is
// stopped and when any instance is destroyed, which helps to follow the
// life of the periodic ticks of the virtual devices.
class NTimer : public QTimer
{
    Q_OBJECT
public:
    explicit NTimer(QObject *parent = nullptr);
    ~NTimer() override;

public slots:
    void start(int msec);
    void start();
    // Writes "<objectName> stopped" to the debug output first when the
    // object has a name.
    void stop();
};
