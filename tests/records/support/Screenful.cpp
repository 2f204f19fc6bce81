#include "Screenful.h"

#include "EDFDataProvider.h"
#include "EDFReader.h"
#include "EdfFileLayer.h"
#include "GeneralDataGraphic.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace recordstest {

qint64 screenfulBytes(const GeneralDataGraphic &view, const EDFDataProvider &record)
{
    const EDFReader *file = record.sampleSource();
    auto layout = std::make_unique<edf_record_layout_struct>();
    if (!file || !file->recordLayout(layout.get()) || layout->signal_count < 1)
        return 0;
    const qint64 perRecord = layout->signal_layout[0].samples_per_record;
    if (perRecord < 1)
        return 0;
    // A window that does not begin on a data record's first sample reaches
    // into one record more.
    const qint64 samples = qint64(std::ceil(view.window() * record.getSamplingRate())) + 1;
    const qint64 records = std::min<qint64>((samples + perRecord - 1) / perRecord + 1, layout->records);
    return records * layout->record_bytes;
}

} // namespace recordstest
