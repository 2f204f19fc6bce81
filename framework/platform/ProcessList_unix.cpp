/*
 * Supplies a /proc reader limited to the real user id of this process.
 */
#include "ProcessList.h"

#include "ProcFolderList.h"

#include <unistd.h>

std::unique_ptr<ProcessList> ProcessList::createPlatformList()
{
    return std::make_unique<ProcFolderList>(QStringLiteral("/proc"), ::getuid());
}
