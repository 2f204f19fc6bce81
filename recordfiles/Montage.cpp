/*
 * Keeps an ordered list of heap-allocated channels and converts it to and from JSON, and from text
 * with one channel per line. The list owns its pointers, so code that drops a channel either
 * deletes it or gives it back to the caller, and copying builds new channel objects. resize() can
 * leave null entries: setCurrentSampleFreq() and the two filter-list methods step over them, while
 * the name, index, ECG and JSON walks dereference each entry and need the gaps filled first.
 */
#include "Montage.h"

#include <QJsonArray>

#include <utility>

Montage::Montage(const QList<AmplifierChannel *> &channels) : m_channels(channels) {}

Montage::Montage(const QJsonObject &object)
{
    fromJson(object);
}

Montage::Montage(const QString &text)
{
    makeNewListFromFile(text);
}

Montage::Montage(const Montage &other)
    : m_fileName(other.m_fileName), m_name(other.m_name),
      m_currentSampleFreq(other.m_currentSampleFreq)
{
    // m_channels is still empty here, so copyChannels() has nothing to delete and just fills it.
    other.copyChannels(m_channels);
}

Montage::Montage(Montage &&other) noexcept
    : m_fileName(std::exchange(other.m_fileName, QString())),
      m_name(std::exchange(other.m_name, QString())),
      m_channels(std::exchange(other.m_channels, QList<AmplifierChannel *>())),
      m_currentSampleFreq(std::exchange(other.m_currentSampleFreq, 0.0f))
{
}

Montage &Montage::operator=(const Montage &other)
{
    // Copying onto itself would delete the very channels it is about to copy.
    if (this == &other)
        return *this;
    m_fileName = other.m_fileName;
    m_name = other.m_name;
    other.copyChannels(m_channels);
    return *this;
}

Montage::~Montage()
{
    // This has to come before clearChannel(), because it reaches the filter chains through the
    // pointers that clearChannel() deletes.
    removeChannelFilterList();
    clearChannel();
}

AmplifierChannel *Montage::operator[](int i) const
{
    if (i < 0 || i >= m_channels.size())
        return nullptr;
    return m_channels.at(i);
}

void Montage::push_back(AmplifierChannel *channel)
{
    m_channels.append(channel);
}

void Montage::insert(int position, AmplifierChannel *channel)
{
    // With three channels, position 9 becomes 3 (append) and -2 becomes 0, so the list is not
    // given an index outside its range.
    m_channels.insert(qBound(0, position, size()), channel);
}

AmplifierChannel *Montage::erase(int position)
{
    if (position < 0 || position >= m_channels.size())
        return nullptr;
    // Erasing position 1 of a, b, c returns c. Since the result is the successor, the caller must
    // have fetched the removed pointer beforehand, for instance with operator[], or nobody can
    // delete it any more.
    m_channels.removeAt(position);
    return position < m_channels.size() ? m_channels.at(position) : nullptr;
}

void Montage::removeChannel(int i)
{
    if (i < 0 || i >= m_channels.size())
        return;
    delete m_channels.takeAt(i);
}

void Montage::resize(uint n)
{
    // Shrinks from the end. Deleting a null entry left by an earlier growth does nothing.
    while (uint(m_channels.size()) > n)
        delete m_channels.takeLast();
    while (uint(m_channels.size()) < n)
        m_channels.append(nullptr);
}

void Montage::clearChannel()
{
    qDeleteAll(m_channels);
    m_channels.clear();
}

void Montage::copyChannels(QList<AmplifierChannel *> &destination) const
{
    // Copy first: destination may share channels with this montage.
    QList<AmplifierChannel *> copies;
    copies.reserve(m_channels.size());
    for (const AmplifierChannel *channel : m_channels)
        copies.append(new AmplifierChannel(channel));
    qDeleteAll(destination);
    destination = copies;
}

QList<QString> Montage::getChannelNames() const
{
    QList<QString> names;
    names.reserve(m_channels.size());
    for (const AmplifierChannel *channel : m_channels)
        names.append(channel->getName());
    return names;
}

int Montage::getIndexByName(const QString &name) const
{
    // When several channels share a name, the lowest index wins.
    for (int i = 0; i < m_channels.size(); ++i) {
        if (*m_channels.at(i) == name)
            return i;
    }
    return -1;
}

void Montage::setCurrentSampleFreq(float rate)
{
    m_currentSampleFreq = rate;
    for (AmplifierChannel *channel : std::as_const(m_channels)) {
        if (channel)
            channel->getFilterRef().sampleRate = rate;
    }
}

void Montage::rebuildMontageChannelList()
{
    for (int k = 0; k < m_channels.size(); ++k)
        m_channels.at(k)->setIndex(k + 1);
}

QSet<int> Montage::getECGChannel() const
{
    QSet<int> positions;
    for (int k = 0; k < m_channels.size(); ++k) {
        // Uses the same k + 1 numbering that rebuildMontageChannelList() gives to the channels.
        if (m_channels.at(k)->getChannelType() == ChannelECG)
            positions.insert(k + 1);
    }
    return positions;
}

void Montage::makeChannelDataList(QList<ChannelData> &list) const
{
    list.resize(m_channels.size());
    for (int k = 0; k < m_channels.size(); ++k)
        list[k].name = m_channels.at(k)->getName();
}

QJsonObject Montage::toJson() const
{
    QJsonArray channels;
    for (const AmplifierChannel *channel : m_channels)
        channels.append(channel->toJson());
    QJsonObject object;
    object.insert(QStringLiteral("chan_list"), channels);
    object.insert(QStringLiteral("file_name"), m_fileName);
    object.insert(QStringLiteral("name"), m_name);
    return object;
}

void Montage::fromJson(const QJsonObject &object)
{
    // The file name is derived from the name, "EEG" giving "EEG.xml"; the "file_name" that
    // toJson() writes is not read here. An object without "name" leaves both texts as they were.
    if (object.contains(QStringLiteral("name"))) {
        m_name = object.value(QStringLiteral("name")).toString();
        m_fileName = m_name.contains(QStringLiteral(".xml")) ? m_name
                                                              : m_name + QStringLiteral(".xml");
    }
    if (object.contains(QStringLiteral("chan_list"))) {
        const QJsonArray channels = object.value(QStringLiteral("chan_list")).toArray();
        for (const QJsonValue &value : channels)
            m_channels.append(new AmplifierChannel(value.toObject()));
    }
}

void Montage::createChannelFilterList()
{
    for (AmplifierChannel *channel : std::as_const(m_channels)) {
        if (channel)
            channel->buildFilterChain();
    }
}

void Montage::removeChannelFilterList()
{
    for (AmplifierChannel *channel : std::as_const(m_channels)) {
        if (channel)
            channel->clearFilterChain();
    }
}

void Montage::makeNewListFromFile(const QString &text)
{
    // A final newline yields an empty last piece: "a\nb\n" splits into three pieces and gives two
    // channels.
    const QList<QString> lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    clearChannel();
    for (const QString &line : lines) {
        if (!line.isEmpty())
            m_channels.append(new AmplifierChannel(line));
    }
}
