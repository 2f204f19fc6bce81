#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class RecordLabel;
class VXSettings;

// The ten annotation presets of the live view, kept as one text value of a
// settings object under a key the creator chooses: one line per preset, in
// preset order, "text;Key_name" with the key's name in Qt::Key (an empty name
// for a key the enumeration does not name), lines joined by "\n".
//
// There are always ten presets; without a settings object or a key they
// live in memory only. Every change is written at once; the value is read
// only at construction.
class RecordLabelsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int Count = 10;

    // Reads the presets from the settings (not owned) under the key.
    RecordLabelsModel(VXSettings *settings, QString key, QObject *parent = nullptr);
    ~RecordLabelsModel() override;

    // The presets, owned by this model, in preset order.
    QList<RecordLabel *> labels() const;
    // The text of the first preset whose key is `key`; empty when none has it.
    QString textForKey(int key) const;
    // Index 0 to 9; any other index is ignored.
    void setKey(int index, int key);
    // Index 0 to 9; any other index is ignored. Line breaks become blanks.
    void setText(int index, QString text);

private:
    void load();
    void save();

    QPointer<VXSettings> m_settings;
    QString m_key;
    QList<RecordLabel *> m_labels;
};
