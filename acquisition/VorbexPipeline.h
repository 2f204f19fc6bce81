#pragma once

#include "ChannelFilterChain.h"
#include "DeviceInfo.h"
#include "MontageChannel.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QMutex;
class VorbexCore;
struct VorbexPacket;

// The hub's montage, filter chains and packet pipeline: derives the montage
// channels from a device packet (device channel g1 minus reference g2, times
// scale, plus offset), filters each through its own chain and keeps the
// bounded histories the getters copy under the data mutex.
//
// The filter cut-offs and orders are hub-wide: every rebuild copies them into
// every montage channel, so a per-channel cut-off set through setFilter()
// lasts until the next rebuild only. Every rebuild starts the chains from rest
// and empties the histories.
class VorbexPipeline
{
public:
    explicit VorbexPipeline(VorbexCore &hub);
    ~VorbexPipeline();
    Q_DISABLE_COPY_MOVE(VorbexPipeline)

    // The default montage channel for device channel `index`.
    MontageChannel defaultMontageChannel(const QString &name, int index) const;
    // The montage step of a device start (see VorbexCore::applyMontage).
    void applyMontage(QList<MontageChannel> newMontage, QList<QString> names, const DeviceInfo &startInfo,
                      const QList<QString> &startNames);
    // Copies the hub-wide filter values into the montage and rebuilds the
    // chains and histories (a montage from the running device's description
    // first, when there is none).
    void recreateDataAndFilters();

    // The part of a packet's way under the data mutex: device history,
    // montage, chains, histories and grab buffers. False for a packet that
    // does not fit (nothing kept then).
    bool processPacket(const QList<QList<float>> &channelWise, VorbexPacket &packet);
    QList<int> channelIndexesFromNameString(const QString &names) const;
    QList<QString> montageChannelNames() const;
    int montageChannelIndex(const QString &name) const;
    bool hasChannel(int i) const { return i >= 0 && i < montage.size(); }

    VorbexCore &hub;
    std::unique_ptr<QMutex> dataMutex; // not recursive; guards the histories
    QList<MontageChannel> montage;
    std::vector<ChannelFilterChain> filterChains; // per montage channel
    QList<QList<float>> rawDeviceHistory;   // per device channel
    QList<QList<float>> rawHistory;         // per montage channel, before filtering
    QList<QList<float>> filteredHistory;    // per montage channel
    QList<QList<float>> grabRawBuffer;      // per montage channel, grab mode
    QList<QList<float>> grabFilteredBuffer; // per montage channel, grab mode
    bool dataGrabMode = false;
    int currentChannelCount = 0;      // device channels of the last start
    float currentDeviceFrequency = 0; // 0 = no running device
    float storageTimeSeconds = 10;
    float lpf = 40;
    float hpf = 2;
    float bsf = 50;
    float bsf2 = 0;
    int lpfOrder = 4;
    int lpfOrderFIR = 1;
    int hpfOrder = 4;
    int hpfOrderFIR = 2;
};
