#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// Text pairs (unique, case-sensitive keys in ascending order) kept in memory
// and in a small XML file:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <items>
//       <item>
//           <key>name</key>
//           <value>text</value>
//       </item>
//   </items>
// Values are trimmed when written. Optionally loads on construction and saves
// after every change. A save that fails leaves the change in memory, returns
// false and writes a console entry.
class KeyValueFile : public QObject
{
    Q_OBJECT
public:
    explicit KeyValueFile(const QString &fileName = QString(), bool autoLoad = true,
                          bool autoSave = true, QObject *parent = nullptr);

    // Changes the file name; with `save`, writes the pairs to the new file
    // (they are not reloaded from it). Nothing happens for the current name.
    // False when the write fails.
    bool setFilename(const QString &name, bool save);
    QString filename() const;

    // The changing operations return false only when the file had to be
    // written and could not be; the change is kept in memory either way.
    // Stores a pair; writes the file when auto-save is on.
    bool setValue(const QString &key, const QString &value);
    // Replaces all pairs; writes the file when auto-save is on.
    bool setMap(QMap<QString, QString> map);
    // Removes a pair and writes the file, whatever the auto-save setting.
    bool removeKey(const QString &key);

    // The key's value or an empty text; *found tells which.
    QString getValue(const QString &key, bool *found = nullptr) const;
    bool containsKey(const QString &key) const;
    QList<QString> keys() const;
    // In the order of their keys.
    QList<QString> values() const;
    int count() const;
    int size() const;
    // Position of the key in keys(); -1 when absent.
    int indexOfKey(const QString &key) const;

    // The same lookups ignoring letter case: the first key in ascending order
    // that matches wins. Setting through an unknown key stores it as given.
    int indexOfKeyCaseInsensitive(const QString &key) const;
    bool containsKeyCaseInsensitive(const QString &key) const;
    QString getValueCaseInsensitive(const QString &key, bool *found = nullptr) const;
    bool setValueCaseInsensitive(const QString &key, const QString &value);

signals:
    // Declared for listeners; no operation of this class emits it.
    void loaded();
    // After setValue, also when the value did not change.
    void valueChanged(QString key);
    // After the set of keys changed, and after setMap.
    void itemsChanged();

public slots:
    // Reads the file into the pairs. Pairs missing from the file stay; no
    // signal is emitted. Nothing happens when the file cannot be read.
    void reload();
    // saveAs() with the file name.
    bool save();
    // Writes the pairs to `path`; the file name and the pairs stay unchanged.
    // False (and a console entry) when the file cannot be written;
    // saveError() then says why.
    bool saveAs(const QString &path);

public:
    // Why the last save failed; empty after one that succeeded.
    QString saveError() const { return lastSaveError; }

private:
    bool saveIfAutoSave();

    QString fileName;
    QString lastSaveError;
    bool autoSave = true;
    QMap<QString, QString> pairs;
};
