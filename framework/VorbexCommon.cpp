/*
 * Offers folder creation, the table of standard rhythms and two time formats as static functions.
 * The time formats only forward to TextHelper, so a change there shows here too.
 */
#include "VorbexCommon.h"

#include "TextHelper.h"

#include <QDir>

VorbexCommon::VorbexCommon(QObject *parent)
    : QObject(parent)
{
}

bool VorbexCommon::CreateDirIfNotExists(const QString &path)
{
    if (QDir(path).exists())
        return true;
    return QDir().mkpath(path);
}

QList<RhythmRef> VorbexCommon::StandardRhythms()
{
    // Built once, on the first call. Callers get an implicitly shared copy, so editing the
    // returned list leaves this table as it is.
    static const QList<RhythmRef> rhythms = {
        RhythmRef(QStringLiteral("alpha"), QStringLiteral("α"), 8, 14, QStringLiteral("#7C2")),
        RhythmRef(QStringLiteral("beta"), QStringLiteral("β"), 14, 35, QStringLiteral("#C21")),
        RhythmRef(QStringLiteral("gamma"), QStringLiteral("γ"), 35, 50, QStringLiteral("#EB0")),
        RhythmRef(QStringLiteral("delta"), QStringLiteral("δ"), 0.5f, 4, QStringLiteral("#657")),
        RhythmRef(QStringLiteral("theta"), QStringLiteral("θ"), 4, 8, QStringLiteral("#28D")),
    };
    return rhythms;
}

QString VorbexCommon::dateTimeFileString(const QDateTime &dateTime, bool withMilliseconds)
{
    return TextHelper::DateTimeFileString(dateTime, withMilliseconds);
}

QString VorbexCommon::timeToText(double seconds, bool withMilliseconds)
{
    return TextHelper::TimeToText(seconds, withMilliseconds);
}
