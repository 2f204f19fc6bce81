#pragma once

#include "StringMap.h"
#include "VXSettings.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QSize>

// A settings class that uses every class info key and every value type the
// settings files know, declared the way the application's settings classes are.
class SettingsFixture : public VXSettings
{
    Q_OBJECT
public:
    enum class Mode { Sine, Random, ECG };
    Q_ENUM(Mode)

    KAV_SETTING(bool, Enabled, false)
    Q_CLASSINFO("EnabledNotVisible", "false")
    Q_CLASSINFO("EnabledReadOnly", "")

    KAV_SETTING(Mode, Signal, SettingsFixture::Mode::Random)
    Q_CLASSINFO("SignalCategory", "VirtualDevices")
    Q_CLASSINFO("SignalIconSize", "24")
    Q_CLASSINFO("SignalIconECG", ":/icons/ecg.svg")

    KAV_SETTING_RANGE(double, Rate, 60.0, 1.0, 800.0)
    Q_CLASSINFO("RateStep", "0.1")
    Q_CLASSINFO("RateSuffix", "bpm")
    Q_CLASSINFO("RatePrefix", "!-±")
    Q_CLASSINFO("RatePrecision", "1")
    Q_CLASSINFO("RateVisibleBound", "Signal:ECG")
    Q_CLASSINFO("RateVisibleBinded", "Enabled:true")
    Q_CLASSINFO("RateDisplayName", "Heart rate")
    Q_CLASSINFO("RateDescription", "Beats per minute")
    Q_CLASSINFO("RatePriority", "3")
    Q_CLASSINFO("RateMinWidth", "80")

    KAV_SETTING_RANGE(int, Count, 125, 10, 2000)
    Q_CLASSINFO("CountStep", "1")
    Q_CLASSINFO("CountSuffix", " Hz")
    Q_CLASSINFO("CountVisibleBinded", "A;!B;C:x:y")
    Q_CLASSINFO("CountPriority", "abc")

    KAV_SETTING_RANGE(float, Gain, 0.5f, -100.0f, 200.0f)
    Q_CLASSINFO("GainStep", "0.1f")
    Q_CLASSINFO("GainDescription", "")

    KAV_SETTING(double, Tolerance, 1e-6)
    Q_CLASSINFO("ToleranceMinimum", "abc")

    KAV_SETTING(QString, Channels, "O1,T3,Fp1")
    Q_CLASSINFO("ChannelsPlaceholder", "comma-separated")
    Q_CLASSINFO("ChannelsSuggestions", "O1, O2")
    Q_CLASSINFO("ChannelsNoDefault", "true")

    KAV_SETTING(QString, Path, "")
    Q_CLASSINFO("PathSpecialType", "PickFile:*.edf")
    Q_CLASSINFO("PathIcon", ":/icons/folder.svg")

    KAV_SETTING(QPointF, Band, QPointF(0.003,0.04))
    Q_CLASSINFO("BandSpecialType", "Range")
    Q_CLASSINFO("BandMinimum", "QPointF(0,0)")

    KAV_SETTING(QPoint, Origin, QPoint(10,-20))
    KAV_SETTING(QSize, Area, QSize(640,480))
    KAV_SETTING(QByteArray, Blob, QByteArray("\x01\xff<&"))
    KAV_SETTING(StringMap, Labels, StringMap())
    KAV_SETTING(uchar, Level, 200)
    KAV_SETTING(char, Offset, -5)
    KAV_SETTING(QColor, Tint, Qt::darkGray)

    KAV_SETTING(QString, Stamp, stampDefault())
    Q_CLASSINFO("StampSpecialType", "StringList")

    // A property that is not saved: Editable with a capital T does not count.
    Q_PROPERTY(int Scratch READ getScratch WRITE setScratch)
    Q_CLASSINFO("ScratchEditable", "True")
    Q_CLASSINFO("ScratchNotVisible", "true")

    // Read-only properties get no record.
    Q_PROPERTY(int Version READ getVersion CONSTANT)

public:
    using VXSettings::VXSettings;

    Q_INVOKABLE QString stampDefault() const { return QStringLiteral("made by a call"); }

    int getScratch() const { return m_scratch; }
    void setScratch(int value) { m_scratch = value; }
    int getVersion() const { return 7; }

    // Lets a test cross the bounds of Rate.
    void setRateBounds(double lower, double upper)
    {
        m_RateMinimum = lower;
        m_RateMaximum = upper;
    }

private:
    int m_scratch = 0;
};

// A subclass entry hides the base class entry of the same name.
class DerivedFixture : public SettingsFixture
{
    Q_OBJECT
    Q_CLASSINFO("RateSuffix", " per minute")
public:
    using SettingsFixture::SettingsFixture;
};
