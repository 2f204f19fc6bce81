#pragma once

#include "RhythmNormSample.h"
#include "RhythmNormalizer.h"

#include <QList>
#include <QString>

// One normalised index the hub derives from rhythm shares (meditation,
// concentration): the montage channels that feed it, its normaliser, the
// samples kept for polling clients, and the gap after which it reads 0.
struct MetaIndex
{
    // Turns the raw values into 0..100; its last sample is the index's value.
    RhythmNormalizer normalizer{0, 100, 0, 100, 1000, 0, 100, 10, 1000, 16, true};
    QList<int> channels;               // montage channel indexes; empty = idle
    QList<RhythmNormSample> history;   // kept while the hub's grab mode is on
    qint64 gapStartMs = -1;            // start of a period without values (NClock::monotonicMs()); -1 = none
    qint64 gapTimeoutMs = 1000;        // after this long without values the index reads 0
    QString name;

    MetaIndex() = default;
    explicit MetaIndex(QString indexName) : name(std::move(indexName)) {}
};
