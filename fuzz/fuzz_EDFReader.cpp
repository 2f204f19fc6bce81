// EDF, EDF+, BDF and BDF+ files: header, signal headers, annotation lists and
// the samples, read the way a user's recording is opened: every sample of
// every signal and every annotation.
#include "EDFReader.h"
#include "FuzzSupport.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::writeTempFile(data, size, QStringLiteral(".edf"));
    {
        EDFReader reader(path);
        if (reader.open()) {
            QList<edf_annotation_struct> annotations;
            reader.getAnnotationList(annotations);
            for (const edf_annotation_struct &a : std::as_const(annotations)) {
                FuzzSupport::require(std::memchr(a.annotation, 0, sizeof a.annotation) != nullptr,
                                     "annotation text ends in the struct");
                QString::fromUtf8(a.annotation);
            }
            FuzzSupport::require(reader.getAnnotations().size() == annotations.size(),
                                 "one map entry per annotation");
            reader.infoFull();
            reader.infoShort();
            reader.getChannelNames();
            reader.patientInfo();

            // Every signal whole, in one read and again in blocks that meet
            // record boundaries at odd places, and one step past the last channel.
            const int channels = reader.channelAmount();
            const qint64 length = reader.lengthSamples();
            FuzzSupport::require(length >= 0 && length <= qint64(size) * 8, "length within the file");
            for (int c = 0; c <= channels; ++c) {
                const QList<double> whole = reader.getChannelData(uint(c), 0, length);
                FuzzSupport::require(whole.size() == length, "whole read has the length asked for");
                for (qint64 from = 0; from < length; from += 997) {
                    const qint64 count = std::min<qint64>(997, length - from);
                    const QList<float> part = reader.getChannelDataFloat(uint(c), from, count);
                    FuzzSupport::require(part.size() == count, "block read has the length asked for");
                    for (qint64 i = 0; i < count; ++i)
                        FuzzSupport::require(same(part.at(i), float(whole.at(from + i))),
                                             "block read equals the whole read");
                }
            }
            QList<double> all(qsizetype(channels) * 4);
            reader.getBuffData(0, 4, all.data());
            reader.close();
        }
    }
    FuzzSupport::inputDone();
    return 0;
}
