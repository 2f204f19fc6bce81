#include "HeldSettingsWrite.h"

#include "SettingsSaves.h"

namespace kavtest {

HeldSettingsWrite::HeldSettingsWrite(const QString &path) : m_path(path)
{
    // Its outcome has no asker: it reaches no one.
    SettingsSaves::write(
        path, nullptr,
        [this] {
            m_latch.hold();
            return QString();
        },
        {});
}

HeldSettingsWrite::~HeldSettingsWrite()
{
    release();
}

void HeldSettingsWrite::release()
{
    m_latch.open();
    SettingsSaves::settle(m_path);
}

} // namespace kavtest
