#pragma once

#include <QString>
#include <QtGlobal>

// A record log item that arrived while no record was open; a record started
// soon after takes it in.
struct VorbexLogItem
{
    qint64 time = 0; // NClock::monotonicMs() when it was kept
    QString text;    // the value as text
    QString key;
    int duration = 0;
    bool annotation = false; // the key is "Annotation"
};
