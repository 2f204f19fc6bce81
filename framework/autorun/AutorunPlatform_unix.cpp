/*
 * Makes XDG autostart files the native platform, with the default registration time-out.
 */
#include "AutorunPlatform.h"
#include "XdgAutorunPlatform.h"

std::shared_ptr<AutorunPlatform> AutorunPlatform::createNative()
{
    return std::make_shared<XdgAutorunPlatform>();
}
