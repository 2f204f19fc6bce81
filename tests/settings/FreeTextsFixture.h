#pragma once

#include "StringMap.h"
#include "VXSettings.h"

#include <QString>
#include <QStringList>

// A settings class with two free texts, read in one of the ways a
// settings file's free texts are read: whole by the XML reader, apart
// from the rest (as an open record reads its subject and comment),
// bounded (as the overall table and the RR export read their beginning)
// or bounded with the text of other elements left unread where the file's
// ends allow (as the records tree reads a record's file). Its other
// records surround them as a record's do.
class FreeTextsFixture : public VXSettings
{
    Q_OBJECT
    KAV_SETTING(QString, PatientName, "")
    KAV_SETTING(QString, PatientComment, "")
    KAV_SETTING(QString, Count, "")
    KAV_SETTING(StringMap, Labels, StringMap())

public:
    enum class Reading { Whole, Apart, Bounded, Summary };
    explicit FreeTextsFixture(const QString &path, Reading reading = Reading::Whole, qsizetype characters = 0);

    // What the reading makes of the file, read on this thread.
    FileContent read(const StopCheck &stopped = {});

    // Where the apart, the bounded and the summary reading (cut after
    // `characters`) of the file differ from the whole one; empty where they agree. Where the
    // whole reading meets a fault, the values it read before it are
    // compared: a fault in what a lean reading leaves out (text outside the
    // records, a comment outside them, a bounded text past its cut) is not
    // seen by it. A file the whole reading reads no value of, for a fault
    // (a document type, or what stands before one), the others may refuse.
    static QString disagreement(const QString &path, qsizetype characters);
};
