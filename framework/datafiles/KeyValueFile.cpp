/*
 * Keeps text pairs in a sorted map and mirrors them to an XML file. A change goes to the map
 * first, then to the file if it is to be saved, and is signalled last, so slots run after the save
 * attempt. reload() merges the file into the map, while saveAs() builds the whole document in
 * memory before handing it over for writing.
 */
#include "KeyValueFile.h"

#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "RegularFile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <iterator>

namespace {

const QString ItemsTag = QStringLiteral("items");
const QString ItemTag = QStringLiteral("item");
const QString KeyTag = QStringLiteral("key");
const QString ValueTag = QStringLiteral("value");

} // namespace

KeyValueFile::KeyValueFile(const QString &fileName, bool autoLoad, bool autoSave, QObject *parent)
    : QObject(parent), fileName(fileName), autoSave(autoSave)
{
    if (autoLoad)
        reload();
}

bool KeyValueFile::setFilename(const QString &name, bool save)
{
    if (name == fileName)
        return true;
    // The new name stays in force even when the write below fails.
    fileName = name;
    return save ? saveAs(fileName) : true;
}

QString KeyValueFile::filename() const
{
    return fileName;
}

bool KeyValueFile::saveIfAutoSave()
{
    return autoSave ? save() : true;
}

bool KeyValueFile::setValue(const QString &key, const QString &value)
{
    // Inserting under an existing key replaces its value and leaves the size alone. With three
    // pairs, a known key keeps three and only valueChanged is emitted; a new key makes four and
    // itemsChanged follows.
    const qsizetype before = pairs.size();
    pairs.insert(key, value);
    const bool saved = saveIfAutoSave();
    emit valueChanged(key);
    if (pairs.size() != before)
        emit itemsChanged();
    return saved;
}

bool KeyValueFile::setMap(QMap<QString, QString> map)
{
    pairs = std::move(map);
    const bool saved = saveIfAutoSave();
    emit itemsChanged();
    return saved;
}

bool KeyValueFile::removeKey(const QString &key)
{
    // An absent key counts as success, without a write or a signal.
    if (pairs.remove(key) == 0)
        return true;
    const bool saved = save();
    emit itemsChanged();
    return saved;
}

QString KeyValueFile::getValue(const QString &key, bool *found) const
{
    // The lookup adds nothing to the map. A stored empty text and a missing key return the same
    // value, so only `found` separates them.
    const auto it = pairs.constFind(key);
    if (found)
        *found = it != pairs.cend();
    return it != pairs.cend() ? *it : QString();
}

bool KeyValueFile::containsKey(const QString &key) const
{
    return pairs.contains(key);
}

QList<QString> KeyValueFile::keys() const
{
    return pairs.keys();
}

QList<QString> KeyValueFile::values() const
{
    return pairs.values();
}

int KeyValueFile::count() const
{
    return int(pairs.size());
}

int KeyValueFile::size() const
{
    return count();
}

int KeyValueFile::indexOfKey(const QString &key) const
{
    return int(keys().indexOf(key));
}

int KeyValueFile::indexOfKeyCaseInsensitive(const QString &key) const
{
    int index = 0;
    // The index counts pairs in key order and holds only until a key is added or removed. Upper
    // case sorts before lower case, so with "Rate" and "rate" stored, "RATE" finds "Rate".
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it, ++index) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

bool KeyValueFile::containsKeyCaseInsensitive(const QString &key) const
{
    return indexOfKeyCaseInsensitive(key) != -1;
}

QString KeyValueFile::getValueCaseInsensitive(const QString &key, bool *found) const
{
    const int index = indexOfKeyCaseInsensitive(key);
    if (found)
        *found = index != -1;
    return index == -1 ? QString() : std::next(pairs.cbegin(), index).value();
}

bool KeyValueFile::setValueCaseInsensitive(const QString &key, const QString &value)
{
    const int index = indexOfKeyCaseInsensitive(key);
    // Writes under the spelling already stored: setting "rate" when "Rate" exists changes "Rate"
    // and adds no second key.
    return setValue(index == -1 ? key : std::next(pairs.cbegin(), index).key(), value);
}

void KeyValueFile::reload()
{
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!RegularFile::open(file, QIODevice::ReadOnly))
        return;
    QXmlStreamReader reader(&file);
    // Malformed XML also makes atEnd() true, so both loops stop there and the pairs read before it
    // stay in the map.
    while (!reader.atEnd()) {
        // "items" and any other start tag outside an item are stepped over;
        // their content is read on.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != ItemTag)
            continue;
        // Declared anew for each item so that no key carries over to the next. Within an item the
        // key has to precede its value, the order saveAs() writes, because the pair is stored as
        // soon as the value is read. A value from the file replaces the one in memory.
        QString key;
        // The item ends with the next end tag that is not that of a key or a
        // value (reading their text consumes those).
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::EndElement)
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == KeyTag)
                key = reader.readElementText();
            else if (reader.name() == ValueTag)
                pairs.insert(key, reader.readElementText());
        }
    }
}

bool KeyValueFile::save()
{
    return saveAs(fileName);
}

bool KeyValueFile::saveAs(const QString &path)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(ItemsTag);
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        writer.writeStartElement(ItemTag);
        writer.writeTextElement(KeyTag, it.key());
        // Only the file gets the trimmed text: " 5 " stays as it is in memory and comes back as
        // "5" after a reload.
        writer.writeTextElement(ValueTag, it.value().trimmed());
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    QString error;
    if (FileUtilities::replaceFile(path, bytes, &error)) {
        lastSaveError.clear();
        return true;
    }
    // Set before the console entry is written, so a listener to that entry can already read
    // saveError().
    lastSaveError = error;
    GlobalConsole::writeItem(QStringLiteral("Cannot save the key-value file \"%1\": %2").arg(path, error),
                             QStringLiteral("KeyValueFile"));
    return false;
}
