#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "MontageChannel.h"

// A named, ordered list of montage channels for one sampling frequency, kept
// as a small XML file: root "Montage" (attribute "frequency" when set), one
// empty "Channel" element per channel. Reading accepts element and attribute
// names in any case and the aliases "LPF", "HPF", "BSF" and "FilterType".
class MontageList : public QObject
{
    Q_OBJECT
public:
    // Reads the file at once when path is not empty and load is true.
    explicit MontageList(const QString &path = QString(), bool load = true);

    // Appends the file's channels to `into` (a new list when null; the caller
    // owns it) and takes its frequency and title when the file carries them.
    // Returns the list, or null when the file cannot be read (nothing changed).
    static MontageList *read(const QString &path, MontageList *into = nullptr);
    // Replaces the channels with those of the file at path(); keeps everything
    // when the file cannot be read.
    void reload();

    QString saveAsString() const;
    // Writes the file atomically; returns false when it cannot be written
    // (the old file is then left as it was), with the reason in *error when
    // given. path() does not change.
    bool saveAs(const QString &path, QString *error = nullptr) const;
    // A non-empty argument first becomes path(); then saves to path().
    bool save(const QString &path = QString(), QString *error = nullptr);

    void addChannel(const MontageChannel &channel);
    // An index outside the list does nothing.
    void removeChannel(int index);
    // Swaps with the predecessor (direction <= 0) or successor; nothing when
    // either position is outside the list.
    void moveChannel(int index, int direction);
    void setChannels(const QList<MontageChannel> &channels) { m_channels = channels; }
    QList<MontageChannel> channels() const { return m_channels; }

    // Sampling frequency in Hz the montage is meant for; -1 = not set.
    void setFrequency(float hz) { m_frequency = hz; }
    float frequency() const { return m_frequency; }
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    QString path() const { return m_path; }

private:
    void parse(const QByteArray &xml);

    QString m_path;
    QString m_title;
    float m_frequency = -1;
    QList<MontageChannel> m_channels;
};
