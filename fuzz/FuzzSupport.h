#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

class VXSettings;

// What every fuzz target shares. FuzzSupport.cpp is linked into each target
// and defines LLVMFuzzerInitialize: a core application for the parsers that
// want one, and a message handler that keeps the parsers' debug output from
// flooding the fuzzer's log. A target defines LLVMFuzzerTestOneInput and calls
// inputDone() at its end.
namespace FuzzSupport {

// Writes the input to this process's one temporary file (in $TMPDIR) and
// returns its path. The suffix is kept, since some readers go by it. Each call
// replaces the content; the file is removed at exit.
QString writeTempFile(const uint8_t *data, size_t size, const QString &suffix);

// A path for a file named `name` in this process's own temporary folder
// (removed at exit with everything in it), for what a target writes.
QString scratchPath(const QString &name);

// Stops the run with a message when a property that must hold does not, so
// the fuzzer keeps the input.
void require(bool holds, const char *what);

// What the settings hold, written as XML, reads back into `scratch` (another
// object of the same class) and writes out the very same document.
void requireXmlReadsBack(VXSettings &settings, VXSettings &scratch);

// The application console keeps every entry it is given; without clearing it
// a long run would grow without bound through the parsers' error reports.
void inputDone();

} // namespace FuzzSupport
