#pragma once

// One line per setting in a VXSettings subclass:
//
//     class FilterSettings : public VXSettings
//     {
//         Q_OBJECT
//         KAV_SETTING(bool, AdvancedSettings, false)
//         KAV_SETTING_RANGE(double, HPF, 0.5, 0.0, 200.0)
//         Q_CLASSINFO("HPFSuffix", " Hz")
//         Q_CLASSINFO("HPFStep", "0.1")
//     public:
//         using VXSettings::VXSettings;
//     };
//
// Each line declares the Qt property Name with getName(), setName(value),
// resetName(), the signal changedName(value), the members m_Name and
// m_NameDefault (and m_NameMinimum, m_NameMaximum for a range), and the class
// info entries NameEditable = "true", NameDefault = the default as written
// (and NameMinimum, NameMaximum). Further metadata keys are plain
// Q_CLASSINFO lines beside it. moc expands these macros itself, so the
// header must be reachable on the target's include path (it is, for every
// library that links the settings library).
//
// KAV_SETTING_DEFAULT_FROM is KAV_SETTING for a default that is worked out
// when the object is made (it depends on the machine, say): `def` is the C++
// expression, `source` the Default entry, naming an invokable member that
// gives the same default as text ("languageKey()"), so that the metadata
// reports what resetName() really sets.
//
// The setter clamps a range to m_NameMinimum/m_NameMaximum (the lower bound
// wins when they cross, NaN gives the lower bound), refuses a NaN of a
// floating-point setting without range (it would never equal itself, so
// every set would count as a change and save), returns at once when the
// value is unchanged, else stores it, emits changedName and calls
// changedProperty("Name"), which auto-saves.
//
// Every macro leaves the class in a public section. Types whose names contain
// a comma need an alias first (see StringMap).

#include <algorithm>
#include <cmath>
#include <type_traits>

template <typename T>
T kavClampSetting(T value, T lower, T upper)
{
    // std::min keeps a NaN on the left, std::max then replaces it by lower.
    return std::max(lower, std::min(value, upper));
}

template <typename T>
bool kavSettingIsNaN(const T &value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isnan(value);
    else
        return false;
}

#define KAV_SETTING_IMPL_(Type, Name, def, defText, clamp)                                     \
    Q_PROPERTY(Type Name READ get##Name WRITE set##Name RESET reset##Name NOTIFY changed##Name) \
    Q_CLASSINFO(#Name "Editable", "true")                                                       \
    Q_CLASSINFO(#Name "Default", defText)                                                       \
public:                                                                                         \
    Type get##Name() const { return m_##Name; }                                                 \
    void set##Name(Type value)                                                                  \
    {                                                                                           \
        clamp                                                                                   \
        if (kavSettingIsNaN(value) || value == m_##Name)                                        \
            return;                                                                             \
        m_##Name = value;                                                                       \
        Q_EMIT changed##Name(value);                                                            \
        changedProperty(QStringLiteral(#Name));                                                 \
    }                                                                                           \
    void reset##Name() { set##Name(m_##Name##Default); }                                        \
Q_SIGNALS:                                                                                      \
    void changed##Name(Type value);                                                             \
protected:                                                                                      \
    Type m_##Name##Default = def;                                                               \
    Type m_##Name = def;                                                                        \
public:

#define KAV_SETTING(Type, Name, def) KAV_SETTING_IMPL_(Type, Name, def, #def, )

#define KAV_SETTING_DEFAULT_FROM(Type, Name, def, source) \
    KAV_SETTING_IMPL_(Type, Name, def, source, )

#define KAV_SETTING_RANGE(Type, Name, def, lower, upper)                                      \
    Q_CLASSINFO(#Name "Minimum", #lower)                                                      \
    Q_CLASSINFO(#Name "Maximum", #upper)                                                      \
protected:                                                                                    \
    Type m_##Name##Minimum = lower;                                                           \
    Type m_##Name##Maximum = upper;                                                           \
    KAV_SETTING_IMPL_(Type, Name, def, #def,                                                  \
                      value = kavClampSetting<Type>(value, m_##Name##Minimum, m_##Name##Maximum);)
