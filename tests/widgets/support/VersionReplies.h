#pragma once

#include "VersionChecker.h"

#include <QByteArray>

namespace kavtest {

// Hands a reply body to the process-wide update check as if the server had
// sent it: parsed, kept as the last answer and announced through
// versionFound (queued to the notices, so let the event loop run).
struct VersionReplies : VersionChecker
{
    static void answer(const QByteArray &body) { acceptReply(body); }
};

} // namespace kavtest
