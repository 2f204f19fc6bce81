// Montage, filter chains and the packet pipeline of the hub.
#include "VorbexPipeline.h"

#include "AbstractDevice.h"
#include "VorbexAnalysis.h"
#include "VorbexCore.h"
#include "VorbexPacket.h"
#include "VorbexRecorder.h"

#include <QDebug>
#include <QMutex>

#include <algorithm>
#include <utility>

VorbexPipeline::VorbexPipeline(VorbexCore &core) : hub(core), dataMutex(std::make_unique<QMutex>()) {}

// Defaulted here and not in the header, where QMutex is only forward declared: the unique_ptr
// needs the complete type to delete the mutex.
VorbexPipeline::~VorbexPipeline() = default;

// The -1 leaves the channel without a reference, since processPacket() subtracts only a g2 of 0 or
// more. The second band-stop and the orders are set afterwards, the orders from the FIR or the
// other pair as Use_FIR selects.
MontageChannel VorbexPipeline::defaultMontageChannel(const QString &name, int index) const
{
    MontageChannel channel(name, index, -1, lpf, hpf, bsf, 1, 1, 0);
    channel.bs2 = bsf2;
    channel.lpOrder = VorbexCore::Use_FIR ? lpfOrderFIR : lpfOrder;
    channel.hpOrder = VorbexCore::Use_FIR ? hpfOrderFIR : hpfOrder;
    return channel;
}

// The first source that yields channels wins: the caller's montage, the fixed pair of a
// two-channel Kavrolinth-2, `names`, the running device's own names, then `startNames`. If all are
// empty, recreateDataAndFilters() tries hub.runningDeviceInfo.
void VorbexPipeline::applyMontage(QList<MontageChannel> newMontage, QList<QString> names,
                                  const DeviceInfo &startInfo, const QList<QString> &startNames)
{
    if (newMontage.isEmpty()) {
        if (startInfo.name.startsWith(QLatin1String("Kavrolinth-2")) && startInfo.channelCount == 2) {
            MontageChannel omega = defaultMontageChannel(QStringLiteral("Omega"), 1);
            omega.scale = 0.05;
            newMontage = {defaultMontageChannel(QStringLiteral("ECG"), 0), omega};
        } else {
            if (names.isEmpty() && hub.runningDevice)
                names = hub.runningDevice->channelNames();
            for (int i = 0; i < names.size(); ++i)
                newMontage.append(defaultMontageChannel(names[i], i));
        }
    }
    if (newMontage.isEmpty()) {
        for (int i = 0; i < startNames.size(); ++i)
            newMontage.append(defaultMontageChannel(startNames[i], i));
    }
    montage = newMontage;
    // Sized here because recreateDataAndFilters() replaces the raw history only when it has to
    // make the montage itself; processPacket() refuses packets while the two sizes differ.
    rawHistory = QList<QList<float>>(montage.size());
    recreateDataAndFilters();
}

// Takes no lock itself, although it replaces lists that dataMutex guards. The device's frequency
// and channel count must be set before the call, because the chains and the device history are
// built from them.
void VorbexPipeline::recreateDataAndFilters()
{
    if (montage.isEmpty()) {
        const DeviceInfo &info = hub.runningDeviceInfo;
        if (info.name.startsWith(QLatin1String("Kavrolinth-2")) && info.channelCount == 2) {
            MontageChannel omega = defaultMontageChannel(QStringLiteral("Omega"), 1);
            omega.visualScale = 0.05;
            montage = {defaultMontageChannel(QStringLiteral("ECG"), 0), omega};
        } else if ((info.name.startsWith(QLatin1String("ECG-VIRA")) || info.name.startsWith(QLatin1String("EMG-VIRA")))
                   && info.channelCount == 1) {
            montage = {defaultMontageChannel(QStringLiteral("ECG"), 0)};
        } else {
            for (int i = 0; i < info.channelNames.size(); ++i)
                montage.append(defaultMontageChannel(info.channelNames[i], i));
        }
        // The pipeline indexes the raw history by montage channel.
        rawHistory = QList<QList<float>>(montage.size());
    }

    // Has to come before the chains are built, which take their settings from the channel.
    for (MontageChannel &channel : montage) {
        channel.lp = lpf;
        channel.hp = hpf;
        channel.bs = bsf;
        channel.bs2 = bsf2;
        channel.lpOrder = VorbexCore::Use_FIR ? lpfOrderFIR : lpfOrder;
        channel.hpOrder = VorbexCore::Use_FIR ? hpfOrderFIR : hpfOrder;
    }

    filteredHistory.clear();
    grabFilteredBuffer.clear();
    filterChains.clear();
    grabRawBuffer.clear();
    filterChains.reserve(montage.size());
    // One entry per montage channel goes into each list, in montage order, so a single index
    // addresses a channel's settings, chain and buffers.
    for (const MontageChannel &channel : std::as_const(montage)) {
        grabRawBuffer.append(QList<float>());
        filteredHistory.append(QList<float>());
        grabFilteredBuffer.append(QList<float>());
        filterChains.push_back(ChannelFilterChain::build(channel, currentDeviceFrequency, VorbexCore::Use_FIR));
    }

    // A list cannot have a negative size, so a negative count gives an empty device history.
    const int deviceChannels = std::max(0, currentChannelCount);
    rawDeviceHistory = QList<QList<float>>(deviceChannels);
    hub.analysis->resetForMontage(deviceChannels, montageChannelNames());
    hub.recorder->annotateFilterChange();
    // Emitted last, so directly connected receivers find the chains, histories and analysis
    // already rebuilt.
    emit hub.dataRecreated();
}

// Every check comes before the first append, so a refused packet leaves all histories at equal
// length. An accepted one fills `packet` with one raw and one filtered row per montage channel.
bool VorbexPipeline::processPacket(const QList<QList<float>> &channelWise, VorbexPacket &packet)
{
    const int deviceChannels = currentChannelCount;
    if (deviceChannels <= 0)
        return false;
    // Checked against the device's channels, which the montage indexes, not
    // against the montage: a montage may hold fewer or more channels than the
    // device has. A device may deliver fewer channels than it names (the
    // 16-channel belt sends 15 re-referenced to its last one); the channels it
    // does not send are out of range for the montage, like any other.
    const int received = int(channelWise.size());
    if (received == 0 || received > deviceChannels) {
        qDebug() << "Device channels" << deviceChannels << "vs" << received;
        return false;
    }
    const qsizetype n = channelWise.first().size();
    if (n == 0 || montage.isEmpty())
        return false;
    // The reference loop below reads n samples from another channel's row; a shorter row would be
    // read past its end.
    for (const QList<float> &channel : channelWise) {
        if (channel.size() != n) {
            qDebug() << "Channels of unequal length" << n << "vs" << channel.size();
            return false;
        }
    }
    const qsizetype montageChannels = montage.size();
    if (qsizetype(filterChains.size()) != montageChannels || rawHistory.size() != montageChannels
        || filteredHistory.size() != montageChannels || rawDeviceHistory.size() != deviceChannels)
        return false;

    // The fraction of a sample is cut off: 10 s at 250 Hz keep 2500 samples, at 333.33 Hz 3333.
    const int keep = packet.keep = int(storageTimeSeconds * currentDeviceFrequency);
    for (int i = 0; i < received; ++i)
        VorbexCore::appendAndCropDataVector(rawDeviceHistory[i], channelWise[i], keep);

    QList<QList<float>> &filteredPacket = packet.result.data;
    filteredPacket.reserve(montageChannels);
    packet.raw.reserve(montageChannels);
    // Grab buffers of the wrong size only switch grabbing off for this packet; they do not refuse
    // it.
    const bool grab = dataGrabMode && grabRawBuffer.size() == montageChannels
                      && grabFilteredBuffer.size() == montageChannels;
    for (qsizetype j = 0; j < montageChannels; ++j) {
        const MontageChannel &channel = montage[j];
        QList<float> out;
        if (channel.g1 >= 0 && channel.g1 < received) {
            // Shares the packet's samples until out.data() detaches them, so the arithmetic never
            // alters the device's row, which other montage channels may still read.
            out = channelWise[channel.g1];
            // A reference outside the received channels is ignored and the channel passes
            // unreferenced. With 15 channels received, g2 = 15 subtracts nothing.
            const bool referenced = channel.g2 >= 0 && channel.g2 < received;
            if (referenced || channel.scale != 1 || channel.offset != 0) {
                float *o = out.data();
                if (referenced) {
                    const float *reference = channelWise[channel.g2].constData();
                    for (qsizetype k = 0; k < n; ++k)
                        o[k] -= reference[k];
                }
                // The order matters: with a sample of 120, a reference of 20, scale 0.5 and offset
                // 3, the result is (120 - 20) * 0.5 + 3 = 53.
                if (channel.scale != 1) {
                    const float scale = float(channel.scale);
                    for (qsizetype k = 0; k < n; ++k)
                        o[k] *= scale;
                }
                if (channel.offset != 0) {
                    const float offset = float(channel.offset);
                    for (qsizetype k = 0; k < n; ++k)
                        o[k] += offset;
                }
            }
        } else {
            // A source that was not received gives zeros, not a missing row, so every montage
            // channel advances by n samples and row j stays channel j.
            out = QList<float>(n, 0.0f);
        }
        VorbexCore::appendAndCropDataVector(rawHistory[j], out, keep);
        packet.raw.append(out);

        // A shared copy that detaches at filtered.data(), so the filter works in place while `out`
        // and packet.raw keep the unfiltered samples.
        QList<float> filtered = out;
        const ChannelFilterChain &chain = filterChains[size_t(j)];
        if (!chain.isEmpty())
            chain.process(filtered.data(), n);
        filteredPacket.append(filtered);
        VorbexCore::appendAndCropDataVector(filteredHistory[j], filtered, keep);
        if (grab) {
            VorbexCore::appendAndCropDataVector(grabFilteredBuffer[j], filtered, keep);
            VorbexCore::appendAndCropDataVector(grabRawBuffer[j], out, keep);
        }
    }

    return true;
}

// Indexes follow the order of the names; unknown names are dropped and repeated ones kept. With
// ECG at 0 and Omega at 1, "omega,X,ECG,ecg" gives 1, 0, 0. Parts are not trimmed, so a space
// after a comma counts as part of the name.
QList<int> VorbexPipeline::channelIndexesFromNameString(const QString &names) const
{
    QList<int> indexes;
    for (const QString &part : names.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
        const int index = montageChannelIndex(part);
        if (index >= 0)
            indexes.append(index);
    }
    return indexes;
}

// The recorder names its files' signals from this list and writes the packet rows by position, so
// the order must stay that of the montage.
QList<QString> VorbexPipeline::montageChannelNames() const
{
    QList<QString> names;
    names.reserve(montage.size());
    for (const MontageChannel &channel : montage)
        names.append(channel.name);
    return names;
}

// Ignores case; of several channels with the same name the first is returned, and -1 when there is
// none.
int VorbexPipeline::montageChannelIndex(const QString &name) const
{
    for (int i = 0; i < montage.size(); ++i) {
        if (montage[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
