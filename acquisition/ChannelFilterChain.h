#pragma once

#include <QList>

#include <memory>
#include <vector>

class AbstractFilter;
struct MontageChannel;

// The filters of one montage channel in processing order, owned by the chain:
// high-pass, low-pass, a mains canceller at the band-stop frequency and a
// second canceller at the second band-stop frequency. A chain lives until the
// hub rebuilds its montage, so every rebuild starts the filters from rest and
// releases the old ones.
class ChannelFilterChain
{
public:
    ChannelFilterChain() = default;
    ChannelFilterChain(ChannelFilterChain &&) noexcept;
    ChannelFilterChain &operator=(ChannelFilterChain &&) noexcept;
    ~ChannelFilterChain();

    // The chain for `channel` at `fs` Hz. A cut-off of 0 leaves its stage
    // out; a second band-stop equal to the first adds no second canceller.
    // With `useFir` the high- and low-pass are 1 or 2 second-order sections
    // each (the channel's orders, clamped), else one Butterworth stage each of
    // the channel's order.
    static ChannelFilterChain build(const MontageChannel &channel, float fs, bool useFir);

    // The stages in processing order; the chain keeps them.
    const QList<AbstractFilter *> &stages() const { return m_stages; }
    bool isEmpty() const { return m_stages.isEmpty(); }

    // Filters the samples in place, keeping every stage's state for the next
    // call.
    void process(float *data, qsizetype n) const;

private:
    void append(std::unique_ptr<AbstractFilter> stage);

    std::vector<std::unique_ptr<AbstractFilter>> m_owned;
    QList<AbstractFilter *> m_stages;
};
