#pragma once

#include "ConsoleEntry.h"
#include "DeviceInfo.h"
#include "PatientInfo.h"
#include "RhythmNormSample.h"
#include "RhythmRef.h"
#include "VorbexDataResult.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// Static helpers the acquisition side shares. Holds no state; it is a QObject
// for its translation context only.
class VorbexCommon : public QObject
{
    Q_OBJECT
public:
    explicit VorbexCommon(QObject *parent = nullptr);

    // True when the folder exists or was created with all missing parents.
    static bool CreateDirIfNotExists(const QString &path);

    // alpha, beta, gamma, delta, theta. Adjacent bands share their edge value.
    static QList<RhythmRef> StandardRhythms();

    // See TextHelper::DateTimeFileString.
    static QString dateTimeFileString(const QDateTime &dateTime = QDateTime(),
                                      bool withMilliseconds = false);
    // See TextHelper::TimeToText.
    static QString timeToText(double seconds, bool withMilliseconds = false);
};
