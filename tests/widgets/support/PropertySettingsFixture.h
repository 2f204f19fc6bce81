/*
 * Declares settings whose editing hints are Q_CLASSINFO strings, tied to a property by name alone:
 * the key is the property's name plus a suffix, as CountStep belongs to Count. The compiler does
 * not check that link, so renaming a property means renaming its entries too. Some values do not
 * parse as numbers on purpose of the cases they form, such as "wide" for a width and the x among
 * the suggestions for Gain. Loose is written out by hand beside the macros, with its own
 * accessors, signal and member.
 */
#pragma once

#include "VXSettings.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QStringList>

// Settings with one property of every kind the property views edit, each
// with the metadata its view reads. Auto-saved when given a file.
class PropertySettingsFixture : public VXSettings
{
    Q_OBJECT
public:
    // Human is 0 and Rodent 1. The entry AnimalIconRodent contains an enumerator's name, so
    // renaming one here means changing that key as well.
    enum Template { Human, Rodent };
    // Puts the enumerator names into the meta-object, where they can be read as text at run time.
    Q_ENUM(Template)

    KAV_SETTING(bool, Enabled, false)

    KAV_SETTING_RANGE(int, Count, 125, 10, 2000)
    Q_CLASSINFO("CountStep", "5")
    Q_CLASSINFO("CountSuffix", " Hz")
    Q_CLASSINFO("CountMinWidth", "120")

    KAV_SETTING(int, Unbounded, 0)
    Q_CLASSINFO("UnboundedMinWidth", "wide")

    KAV_SETTING_RANGE(double, Gain, 250, 0, 1000)
    Q_CLASSINFO("GainPrefix", "!-±")
    Q_CLASSINFO("GainSuffix", " uV")
    Q_CLASSINFO("GainPrecision", "6")
    Q_CLASSINFO("GainSuggestions", "0, 0.1, x, 2")

    KAV_SETTING(QPointF, Band, QPointF(1,5))
    Q_CLASSINFO("BandSpecialType", "Range")
    Q_CLASSINFO("BandMinimum", "0")
    Q_CLASSINFO("BandMaximum", "100")

    KAV_SETTING(QPoint, Origin, QPoint(3,4))
    Q_CLASSINFO("OriginSuffix", "!-px")

    KAV_SETTING(QPointF, Offset, QPointF(0.5,1.5))
    Q_CLASSINFO("OffsetPrecision", "3")

    KAV_SETTING(QSize, Area, QSize(640,480))
    Q_CLASSINFO("AreaMinimum", "0")

    KAV_SETTING(Template, Animal, PropertySettingsFixture::Human)
    Q_CLASSINFO("AnimalIconSize", "24")
    Q_CLASSINFO("AnimalIconRodent", ":/icons/check.svg")

    KAV_SETTING(QString, Name, "Subject")
    Q_CLASSINFO("NamePlaceholder", "Patient name")

    KAV_SETTING(QString, Comment, "")
    Q_CLASSINFO("CommentSpecialType", "Stretch")

    KAV_SETTING(QString, Notes, "")
    Q_CLASSINFO("NotesSpecialType", "Multiline")

    KAV_SETTING(QDate, Birth, QDate(2000,1,1))
    KAV_SETTING(QDateTime, Stamp, QDateTime(QDate(2020,1,1),QTime(0,0)))

    KAV_SETTING_RANGE(int, Volume, 50, 0, 100)
    Q_CLASSINFO("VolumeSpecialType", "Slider")
    Q_CLASSINFO("VolumeStep", "1")
    Q_CLASSINFO("VolumeSuffix", "%")

    KAV_SETTING(QString, Recording, "")
    Q_CLASSINFO("RecordingSpecialType", "PickFile:*.edf")

    KAV_SETTING(QString, Folder, "")
    Q_CLASSINFO("FolderSpecialType", "PickFolder")

    KAV_SETTING(QColor, Tint, QColor("#336699"))

    KAV_SETTING(QColor, Glass, QColor("#80FF0000"))
    Q_CLASSINFO("GlassSpecialType", "Alpha")

    KAV_SETTING(QString, Language, "en_US")
    Q_CLASSINFO("LanguageSpecialType", "StringList")

    KAV_SETTING(int, Channel, 1)
    Q_CLASSINFO("ChannelSpecialType", "EnumStringList")

    KAV_SETTING(QStringList, Items, QStringList())

    KAV_SETTING(QString, Fixed, "x")
    Q_CLASSINFO("FixedNoDefault", "true")

    KAV_SETTING(QString, Locked, "y")
    Q_CLASSINFO("LockedReadOnly", "true")

    // Editable, but without a Default entry.
    Q_PROPERTY(int Loose READ getLoose WRITE setLoose NOTIFY changedLoose)
    Q_CLASSINFO("LooseEditable", "true")

public:
    using VXSettings::VXSettings;
    // The test that follows finds the file as this one's changes left it.
    ~PropertySettingsFixture() override { finishBackgroundSave(); }

    // The property's value as a fresh object reads it from the file.
    static QVariant savedValue(const QString &path, const QString &property);

    // Named in the Q_PROPERTY line above, as are the setter and the signal; the names must agree
    // there.
    int getLoose() const;
    // Emits changedLoose() and then reports the name through changedProperty(), but only when the
    // value differs.
    void setLoose(int value);

signals:
    // Emitted after the member is updated, so a slot that calls getLoose() reads the same value it
    // was handed.
    void changedLoose(int value);

private:
    // The start value of Loose is given here, since the property has no Default entry.
    int m_Loose = 0;
};
