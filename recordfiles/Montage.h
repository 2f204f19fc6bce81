#pragma once

#include "AmplifierChannel.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

enum Montage_Type : int { Montage_File = 0 };

// An ordered list of amplifier channels with a montage name, a file name and
// the current sample rate in Hz. The montage owns its channels from the
// moment they are added until erase() hands one out or it deletes them.
//
// JSON: {"name", "file_name", "chan_list": [channel objects]}.
// Plain text: one channel line per line, empty lines skipped.
class Montage
{
public:
    struct ChannelData
    {
        QString name;
        QColor color;
        QString text;
    };

    Montage() = default;
    // Takes ownership of the channels.
    explicit Montage(const QList<AmplifierChannel *> &channels);
    explicit Montage(const QJsonObject &object);
    explicit Montage(const QString &text);
    // Copies names, rate and channels; the copy owns channels of its own.
    Montage(const Montage &other);
    // The source is left empty: no channels, empty texts, rate 0.
    Montage(Montage &&other) noexcept;
    // Copies the names and the channels, not the current sample rate.
    Montage &operator=(const Montage &other);
    virtual ~Montage();

    // Null for a position outside the list.
    AmplifierChannel *operator[](int i) const;
    int size() const { return int(m_channels.size()); }
    bool empty() const { return m_channels.isEmpty(); }
    const QList<AmplifierChannel *> &getData() const { return m_channels; }

    void push_back(AmplifierChannel *channel);
    void insert(int position, AmplifierChannel *channel);
    // Hands the channel at position to the caller without deleting it; returns
    // the channel now at that position, or null.
    AmplifierChannel *erase(int position);
    // Deletes the channel at i; nothing for a position outside the list.
    void removeChannel(int i);
    // New positions hold null until a caller fills them; channels past a
    // shorter length are deleted.
    void resize(uint n);
    void clearChannel();
    // Replaces the channels of destination (deleting them) with copies of ours.
    void copyChannels(QList<AmplifierChannel *> &destination) const;

    QList<QString> getChannelNames() const;
    // Exact, case-sensitive; -1 when no channel has the name.
    int getIndexByName(const QString &name) const;
    QString getMontageName() const { return m_name; }
    void setMontageName(const QString &name) { m_name = name; }
    QString getMontageFileName() const { return m_fileName; }
    float getCurrentSampleFreq() const { return m_currentSampleFreq; }
    // Also stored in every channel's filter settings; built chains stay as they are.
    void setCurrentSampleFreq(float rate);
    // Channel at position k gets index k + 1.
    void rebuildMontageChannelList();
    // 1-based positions of the ECG channels.
    QSet<int> getECGChannel() const;
    // One entry per channel; entry k takes channel k's name, other fields stay.
    void makeChannelDataList(QList<ChannelData> &list) const;

    virtual QJsonObject toJson() const;
    // Appends the channels of "chan_list" to those already held; the file name
    // follows the name (".xml" added unless the name contains it).
    virtual void fromJson(const QJsonObject &object);
    virtual Montage_Type getType() const { return Montage_File; }

protected:
    void createChannelFilterList();
    void removeChannelFilterList();
    // Replaces the channels with those of the text's lines.
    void makeNewListFromFile(const QString &text);

private:
    QString m_fileName;
    QString m_name;
    QList<AmplifierChannel *> m_channels;
    float m_currentSampleFreq = 0;
};
