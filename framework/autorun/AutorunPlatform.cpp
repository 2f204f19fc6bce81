/*
 * Keeps the process-wide platform, creating the native one when current() finds none; after
 * setCurrent(null) the next call therefore creates a new one.
 */
#include "AutorunPlatform.h"

namespace {

std::shared_ptr<AutorunPlatform> &currentPlatform()
{
    static std::shared_ptr<AutorunPlatform> platform;
    return platform;
}

} // namespace

AutorunPlatform::~AutorunPlatform() = default;

std::shared_ptr<AutorunPlatform> AutorunPlatform::current()
{
    std::shared_ptr<AutorunPlatform> &platform = currentPlatform();
    if (!platform)
        platform = createNative();
    return platform;
}

// Helpers built earlier keep their own platform.
void AutorunPlatform::setCurrent(std::shared_ptr<AutorunPlatform> platform)
{
    currentPlatform() = std::move(platform);
}
