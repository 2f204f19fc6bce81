/*
 * Collects the blocks a device emits through dataReady, in order of arrival, for a test to count,
 * join per channel or check for shape.
 */
#include "BlockSpy.h"

#include "AbstractDevice.h"

BlockSpy::BlockSpy(AbstractDevice *device)
{
    connect(device, &AbstractDevice::dataReady, this,
            [this](const QList<QList<float>> &block) { blocks.append(block); });
}

int BlockSpy::samplesPerChannel() const
{
    int total = 0;
    for (const QList<QList<float>> &block : blocks)
        total += block.isEmpty() ? 0 : int(block.first().size());
    return total;
}

QList<float> BlockSpy::channel(int c) const
{
    QList<float> joined;
    // A block without channel c adds nothing, so the result can be shorter than
    // samplesPerChannel().
    for (const QList<QList<float>> &block : blocks)
        if (c >= 0 && c < block.size())
            joined += block.at(c);
    return joined;
}

bool BlockSpy::allBlocksHave(int channels) const
{
    for (const QList<QList<float>> &block : blocks) {
        if (block.size() != channels)
            return false;
        for (const QList<float> &list : block)
            if (list.size() != block.first().size())
                return false;
    }
    // Also reached when no block has arrived.
    return true;
}
