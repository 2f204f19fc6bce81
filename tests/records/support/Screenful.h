#pragma once

#include <QtGlobal>

class EDFDataProvider;
class GeneralDataGraphic;

namespace recordstest {

// The bytes of a record file one screen of the view is drawn from: the data
// records that hold the samples of the view's window (its width in seconds
// at its scale), wherever the window starts, each with every channel's
// samples at the file's sample size. Of a record the window's thread may
// read no more than this; the rest is a worker's to read. 0 when the
// provider reads no file.
qint64 screenfulBytes(const GeneralDataGraphic &view, const EDFDataProvider &record);

} // namespace recordstest
