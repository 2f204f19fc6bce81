#pragma once

#include <QMetaType>
#include <QString>

// Patient and recording fields of a record file header.
struct PatientInfo
{
    int gender = -1; // 1 male, 0 female, -1 unknown

    // Recording start, local time; month 1-12, day 1-31. The file header holds
    // whole seconds only, so startMillisecond is not stored and reads back as 0.
    int startYear = 0;
    int startMonth = 0;
    int startDay = 0;
    int startHour = 0;
    int startMinute = 0;
    int startSecond = 0;
    int startMillisecond = 0;

    int birthYear = 0;
    int birthMonth = 0;
    int birthDay = 0;

    QString patientName;
    QString equipment;
    QString patientCode;
    QString patientAdditional;
    QString recordingAdditional;
    QString adminCode;

    PatientInfo() = default;
};

Q_DECLARE_METATYPE(PatientInfo)
