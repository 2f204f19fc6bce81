#pragma once

#include <QList>
#include <QObject>

class AbstractDevice;

// Keeps every sample block a device delivers through dataReady() (a direct
// connection, so a block is here as soon as the emitting call returns) and
// reads them back channel by channel. Not a child of the device: either may
// go first.
class BlockSpy : public QObject
{
    Q_OBJECT
public:
    explicit BlockSpy(AbstractDevice *device);

    // Blocks in the order delivered.
    QList<QList<QList<float>>> blocks;

    // Samples per channel over all blocks (lengths of the first lists).
    int samplesPerChannel() const;
    // Channel c of every block, joined; empty for a channel no block has.
    QList<float> channel(int c) const;
    // True when every block has `channels` inner lists of one length.
    bool allBlocksHave(int channels) const;
    void clear() { blocks.clear(); }
};
