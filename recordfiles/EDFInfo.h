#pragma once

#include <QDateTime>
#include <QString>

// What EDFReader::fileInfo finds out about a record file without keeping it open.
struct EDFInfo
{
    bool exists = false;
    QString path;
    QString text; // not filled by fileInfo
    QDateTime start;
    int channels = 0;
    float samplingRate = 0; // Hz
    double duration = 0;    // whole seconds
    QString unit;
};
