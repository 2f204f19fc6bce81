#pragma once

#include <functional>

namespace kavtest {

enum class ChildEnd { Completed, Killed, Failed };

// Runs `work` in a child process of this one, forked once the libraries'
// background work is done and no other thread runs, and waits for it:
// Killed when it ended by SIGKILL (a file step double ending it, as a kill
// at that moment would), Completed when `work` returned, Failed otherwise.
// The child leaves without the exit handlers, which are the parent's.
ChildEnd runInChild(const std::function<void()> &work);

} // namespace kavtest
