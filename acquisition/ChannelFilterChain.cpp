/*
 * Turns the cut-offs of one montage channel into a run of filter stages and passes blocks of
 * samples through them. build() adds each stage through append(), which files the owner in one
 * list and a raw pointer in another, so the two lists must grow together. process() hands the
 * pointer list to FilterChain and does nothing for an empty chain or block.
 */
#include "ChannelFilterChain.h"

#include "ButterworthFilter.h"
#include "CAdaptiveFilter.h"
#include "CFIRFilter.h"
#include "FilterChain.h"
#include "MontageChannel.h"

#include <algorithm>

// Defaulted here, where the filter headers make AbstractFilter complete, as unique_ptr needs it to
// be to delete one. The filters stay where they are on a move, so the raw pointers stay valid.
ChannelFilterChain::ChannelFilterChain(ChannelFilterChain &&) noexcept = default;
ChannelFilterChain &ChannelFilterChain::operator=(ChannelFilterChain &&) noexcept = default;
ChannelFilterChain::~ChannelFilterChain() = default;

ChannelFilterChain ChannelFilterChain::build(const MontageChannel &channel, float fs, bool useFir)
{
    ChannelFilterChain chain;
    // Order 0 still gives one section, order 4 gives two.
    const auto sections = [](int order) { return std::max(1, std::min(order, 2)); };
    if (channel.hp > 0) {
        const float hp = float(channel.hp);
        if (useFir) {
            for (int k = sections(channel.hpOrder); k > 0; --k)
                chain.append(std::make_unique<CFIRFilter>(1, hp, 2, fs, 1));
        } else {
            chain.append(std::make_unique<ButterworthFilter>(AbstractFilter::HighPass, channel.hpOrder, fs,
                                                             hp, hp));
        }
    }
    if (channel.lp > 0) {
        const float lp = float(channel.lp);
        if (useFir) {
            for (int k = sections(channel.lpOrder); k > 0; --k)
                chain.append(std::make_unique<CFIRFilter>(0, lp, 2, fs, 0));
        } else {
            chain.append(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, channel.lpOrder, fs,
                                                             lp, lp));
        }
    }
    const auto canceller = [&chain, fs](double f0) {
        auto stage = std::make_unique<CAdaptiveFilter>();
        stage->init(fs, float(f0));
        chain.append(std::move(stage));
    };
    if (channel.bs > 0)
        canceller(channel.bs);
    if (channel.bs2 > 0 && channel.bs2 != channel.bs)
        canceller(channel.bs2);
    return chain;
}

void ChannelFilterChain::process(float *data, qsizetype n) const
{
    if (!m_stages.isEmpty() && n > 0)
        FilterChain::process(m_stages, data, n);
}

void ChannelFilterChain::append(std::unique_ptr<AbstractFilter> stage)
{
    // Must come before the move, which leaves `stage` null.
    m_stages.append(stage.get());
    m_owned.push_back(std::move(stage));
}
