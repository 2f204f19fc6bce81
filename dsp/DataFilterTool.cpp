#include "DataFilterTool.h"

#include "ButterworthFilter.h"
#include "NotchFilter.h"

#include <algorithm>
#include <memory>
#include <vector>

DataFilterTool::DataFilterTool(QObject *parent) : QObject(parent)
{
}

namespace {

// Samples per piece: a few milliseconds of filtering, between two questions.
constexpr qsizetype kPiece = qsizetype(1) << 20;

std::vector<std::unique_ptr<AbstractFilter>> chainFor(double rate, float lp, float hp, float notch)
{
    const float fs = float(rate);
    std::vector<std::unique_ptr<AbstractFilter>> chain;
    if (notch > 0.0f)
        chain.push_back(std::make_unique<NotchFilter>(fs, notch, 1.0f));
    if (lp > 0.0f)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, 4, fs, lp, lp));
    if (hp > 0.0f)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::HighPass, 4, fs, hp, hp));
    return chain;
}

// Every stage over one piece, in order. The stages keep their state from
// piece to piece, and each sample of a stage depends only on what came
// before it: piece by piece, the channel comes out as filtered whole.
void filterPiece(const std::vector<std::unique_ptr<AbstractFilter>> &chain, float *piece, int n)
{
    for (const auto &stage : chain)
        stage->Process(piece, n);
}

} // namespace

QList<float> DataFilterTool::process(const QList<float> &data, double rate, float lp, float hp, float notch,
                                     const std::function<bool()> &stopped)
{
    const auto chain = chainFor(rate, lp, hp, notch);
    // Copied as it is filtered: a day-long channel copied first would keep a
    // stop waiting for as long as the copy takes.
    QList<float> work;
    work.reserve(data.size());
    for (qsizetype from = 0; from < data.size(); from += kPiece) {
        if (stopped && stopped())
            return {};
        const qsizetype length = std::min(kPiece, data.size() - from);
        work.append(data.cbegin() + from, data.cbegin() + from + length);
        filterPiece(chain, work.data() + from, int(length));
    }
    return work;
}

QList<float> DataFilterTool::process(QList<float> &&data, double rate, float lp, float hp, float notch,
                                     const std::function<bool()> &stopped)
{
    if (!data.isDetached())
        return process(std::as_const(data), rate, lp, hp, notch, stopped);
    const auto chain = chainFor(rate, lp, hp, notch);
    QList<float> work = std::move(data);
    for (qsizetype from = 0; from < work.size(); from += kPiece) {
        if (stopped && stopped())
            return {};
        filterPiece(chain, work.data() + from, int(std::min(kPiece, work.size() - from)));
    }
    return work;
}
