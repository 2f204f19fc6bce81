#include "NClock.h"

namespace {

std::function<qint64()> &source()
{
    static std::function<qint64()> function;
    return function;
}

} // namespace

qint64 NClock::currentMSecsSinceEpoch()
{
    const std::function<qint64()> &replacement = source();
    return replacement ? replacement() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime NClock::currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

void NClock::setSource(std::function<qint64()> msSinceEpoch)
{
    source() = std::move(msSinceEpoch);
}

bool NClock::isReplaced()
{
    return bool(source());
}
