#pragma once

#include "StringMap.h"
#include "VXSettings.h"

#include <QString>
#include <QStringList>

// A settings class with two free texts, read in one of the three ways a
// settings file's free texts are read: whole by the XML reader, apart
// from the rest (as an open record reads its subject and comment) or
// bounded (as the records tree, the overall table and the RR export read
// their beginning). Its other records surround them as a record's do.
class FreeTextsFixture : public VXSettings
{
    Q_OBJECT
    KAV_SETTING(QString, PatientName, "")
    KAV_SETTING(QString, PatientComment, "")
    KAV_SETTING(QString, Count, "")
    KAV_SETTING(StringMap, Labels, StringMap())

public:
    enum class Reading { Whole, Apart, Bounded };
    explicit FreeTextsFixture(const QString &path, Reading reading = Reading::Whole, qsizetype characters = 0);

    // What the reading makes of the file, read on this thread.
    FileContent read(const StopCheck &stopped = {});

    // Where the apart and the bounded reading (cut after `characters`) of
    // the file differ from the whole one; empty where they agree. Where the
    // whole reading meets a fault, the values it read before it are
    // compared: a fault in what a lean reading leaves out (text outside the
    // records, a comment, a bounded text past its cut) is not seen by it.
    static QString disagreement(const QString &path, qsizetype characters);
};
