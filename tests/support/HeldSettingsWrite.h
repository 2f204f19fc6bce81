#pragma once

#include "Latch.h"

#include <QString>

namespace kavtest {

// A write of a settings file that holds the file's settings writer
// (SettingsSaves) until released, as a disk busy writing would: every write
// of the file asked after it waits behind it. It writes nothing itself. Its
// end releases it, also when a check failed before.
class HeldSettingsWrite
{
public:
    explicit HeldSettingsWrite(const QString &path);
    ~HeldSettingsWrite();
    HeldSettingsWrite(const HeldSettingsWrite &) = delete;
    HeldSettingsWrite &operator=(const HeldSettingsWrite &) = delete;

    // True once the writer holds in it.
    bool reached() { return m_latch.reached(); }
    // Whether the writer holds in it at this moment.
    bool holding() const { return m_latch.holding(); }
    // Lets the writer go on and waits for every write of the file.
    void release();

private:
    QString m_path;
    Latch m_latch;
};

} // namespace kavtest
