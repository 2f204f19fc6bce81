/*
 * Turns a device description into a JSON object, with the channel modes as a nested array.
 */
#include "DeviceInfo.h"

#include <QJsonArray>

QJsonObject DeviceInfo::toJson() const
{
    QJsonArray modes;
    // A map entry 8 -> 500 becomes {"channels": 8, "frequency": 500}; with no modes the array is
    // still written, empty.
    for (auto it = channelModes.cbegin(); it != channelModes.cend(); ++it) {
        QJsonObject mode;
        mode.insert(QStringLiteral("channels"), it.key());
        mode.insert(QStringLiteral("frequency"), double(it.value()));
        modes.append(mode);
    }

    QJsonObject json;
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("serialNumber"), serialNumber);
    json.insert(QStringLiteral("model"), model);
    json.insert(QStringLiteral("preferredChannelCount"), preferredChannelCount);
    json.insert(QStringLiteral("maxChannels"), maxChannels);
    json.insert(QStringLiteral("battery"), battery);
    json.insert(QStringLiteral("channelModes"), modes);
    return json;
}
