#include "DataFilterTool.h"

#include "ButterworthFilter.h"
#include "NotchFilter.h"

#include <memory>
#include <vector>

DataFilterTool::DataFilterTool(QObject *parent) : QObject(parent)
{
}

QList<float> DataFilterTool::process(const QList<float> &data, double rate, float lp, float hp, float notch)
{
    return process(QList<float>(data), rate, lp, hp, notch);
}

QList<float> DataFilterTool::process(QList<float> &&data, double rate, float lp, float hp, float notch)
{
    const float fs = float(rate);
    std::vector<std::unique_ptr<AbstractFilter>> chain;
    if (notch > 0.0f)
        chain.push_back(std::make_unique<NotchFilter>(fs, notch, 1.0f));
    if (lp > 0.0f)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::LowPass, 4, fs, lp, lp));
    if (hp > 0.0f)
        chain.push_back(std::make_unique<ButterworthFilter>(AbstractFilter::HighPass, 4, fs, hp, hp));

    QList<float> work = std::move(data);
    const int n = int(work.size());
    for (const auto &stage : chain)
        stage->Process(&work, n);
    return work;
}
