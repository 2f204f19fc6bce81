// A record's analysis settings file (the record's ".edf.settings"): patient
// fields, detector, filters, the stored R-peak times and the segments, read
// by the analysis without its record, which then computes every series and
// indicator from the stored peaks. Peak times and segment starts a damaged
// file holds must stay out of undefined arithmetic.
#include "Experiment.h"
#include "FuzzSupport.h"
#include "KavrolinthCommon.h"
#include "PulseRangeFile.h"

#include <QFile>

#include <cstdlib>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString record = FuzzSupport::scratchPath(QStringLiteral("rec.edf"));
    {
        QFile file(record + QStringLiteral(".settings"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    {
        Experiment experiment(record, false);
        experiment.reload();
        for (KavrolinthCommon::DimensionRR unit : {KavrolinthCommon::BPM, KavrolinthCommon::MS}) {
            experiment.recalculate(unit);
            for (int interval : std::as_const(experiment.rrValid))
                FuzzSupport::require(interval > 0, "an accepted interval is a positive time");
        }
        for (int i = 0; i < experiment.segments.size(); ++i)
            FuzzSupport::require(experiment.segments.at(i).start >= 0, "a segment starts at an interval");
        experiment.pulseRanges();
    }
    QFile::remove(PulseRangeFile::analysisFilePath(record));
    FuzzSupport::inputDone();
    return 0;
}
