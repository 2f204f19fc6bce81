#pragma once

#include "ChannelDim.h"
#include "EdfFileLayer.h"
#include "PatientInfo.h"

#include <QList>
#include <QString>

#include <atomic>

#include <functional>
#include <memory>

class EDFReader;
class EDFWriter;

// The filtered copy of one record file: planned from the record's open reader
// on the reader's thread, then written on any thread, since the writing reads
// the record file on its own (each data record once, for all its signals)
// and touches nothing of the reader.
//
// Each signal keeps its label, unit, transducer, prefilters (the filters
// applied are added as "HP2", "LP2", "BS2"), and its physical and digital
// range: the copy has the record's resolution. A record of another writer
// also keeps its technician, its annotation signals and the polarity of its
// samples, so the copy reads the same in every program. Where the filtered signal runs beyond that
// range (a filter's overshoot at the range's edge, a high-pass that moves an
// offset signal, a gain), the copy is written a second time with the range
// widened to hold it, and the digital range widened with it as far as the
// format allows, so that the step stays the record's.
class FilteredCopy
{
public:
    // Hz, 0 = off; gain multiplies every sample, 1 = off.
    struct Filters
    {
        double highPass = 0;
        double lowPass = 0;
        double notch = 0;
        double gain = 1.0;

        // Those of the filters that act at rate: a cut-off or centre at or
        // above half the rate (or not a number) is dropped.
        Filters actingAt(double rate) const;
        bool any() const;
    };

    // Plans the copy of the record `reader` has open into target. False, with
    // the reason in why, when no copy can be made of it.
    bool plan(const EDFReader &reader, const QString &target, const Filters &filters, QString *why);
    // Writes the planned copy. progress gets 0 to 100, rising, asked again
    // with the same percent every few megabytes, and ends the work by
    // returning false (the result is then false with an empty why); it is
    // asked again with 100 while the copy waits for its kept signal. On
    // failure the partly written file is removed.
    bool write(const std::function<bool(int)> &progress, QString *why);

    // Filters one signal (counted from 0) alone, beside the writing of the
    // copy, and hands it to ready, on a thread of its own, as a read of the
    // finished copy will give it (same filters, same stored codes, bit for
    // bit): whoever needs that signal at once (the R-peak detection) works
    // on it while the copy of all signals is written, and the copy's threads
    // yield the cores to both. write() returns only once it was handed over. -1, the default, keeps none. Nothing is
    // handed over when the work is stopped first, or when there is no room
    // for the signal.
    void keepSignal(int signal, std::function<void(QList<float>)> ready)
    {
        m_keepSignal = signal;
        m_keptReady = std::move(ready);
    }

    // With more than one core, the writing of the copy runs on a thread of its
    // own beside the reading and filtering; tests turn it off to run both on
    // one thread. The copy is the same either way.
    static void allowWriterThread(bool allowed);
    // Called on the copy's thread as each few megabytes of a pass begin;
    // tests hold a copy there, part written. Null: nothing.
    static void setChunkHook(std::function<void()> hook);

    QString target() const { return m_target; }
    // The signals as the copy's header describes them, once written.
    QList<ChannelDim> channels() const { return m_channels; }

private:
    struct Extremes
    {
        double low = 0;
        double high = 0;
        bool any = false;

        // A chunk's extremes of the filtered samples, in the samples' order
        // (a value that is not a number falls out of both); the writer
        // stores each value as the record did: negated or not.
        void fold(float chunkLow, float chunkHigh, bool negated);
        // Beyond the range dim describes.
        bool beyond(const ChannelDim &dim) const;
    };
    // One pass over the record; extremes of the stored values per signal.
    bool writePass(const std::function<bool(int)> &progress, QList<Extremes> *extremes, QString *why);
    // The kept signal alone, filtered and handed over, with the signals'
    // ranges as the copy starts; beside the copy's writing, on a thread of
    // its own, until stop is set.
    void keepFilteredSignal(QList<ChannelDim> channels, const std::atomic<bool> &stop) const;
    // The kept samples as a copy with these signals stores them, then as its
    // reader decodes them: in place. False when that coding cannot be had,
    // or once stop is set.
    bool storeAndReadBack(const QList<ChannelDim> &channels, const std::atomic<bool> &stop,
                          QList<float> *samples) const;
    // Another writer's header fields and polarity, on a writer of the copy.
    bool keepForeignHeader(EDFWriter *writer) const;

    QString m_source;
    QString m_target;
    Filters m_filters;
    float m_rate = 0;
    qint64 m_recordDuration = 0;
    std::shared_ptr<edf_record_layout_struct> m_layout;
    QList<ChannelDim> m_channels;
    PatientInfo m_patient;
    QList<edf_annotation_struct> m_annotations;
    // As the record stores them (EDFReader).
    bool m_negated = true;
    QString m_technician;
    int m_annotationSignals = 0;
    int m_annotationSignalBytes = 0;
    int m_keepSignal = -1;
    std::function<void(QList<float>)> m_keptReady;
};
