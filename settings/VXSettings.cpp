/*
 * Loads, saves and describes the properties of an object, kept in one XML or JSON file, through a
 * descriptor built on demand. Reading has two halves: a closure from fileReader() fills a
 * FileContent without touching the object, then reloadFrom() applies it. Writing likewise takes a
 * snapshot into a closure, whose outcome goes back through finishWrite(). The direct calls run
 * both halves at once, while auto-save hands the closure to the SettingsSaves queue. An incomplete
 * read sets damagedFile, which makes the next write to the same path set the old file aside first.
 */
#include "VXSettings.h"

#include "DamagedSettingsFiles.h"
#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "MetaDescriptor.h"
#include "RegularFile.h"
#include "SettingsSaves.h"
#include "SettingsTextScan.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonValue>
#include <QXmlStreamWriter>

#include <utility>

namespace {

// The source text comes back when no translation is found, and insertTranslation relies on that to
// tell whether there is one.
QString translated(const char *context, const QString &text)
{
    return QCoreApplication::translate(context, text.toUtf8().constData());
}

// A member holding the translation, only when there is one.
void insertTranslation(QJsonObject &object, const QString &member, const QString &text)
{
    const QString translation = translated("Generic", text);
    if (translation != text)
        object.insert(member, translation);
}

// A unit text marked "!-" is shown as it is, without the marker.
QString withoutMarker(const QString &text)
{
    return text.startsWith(QLatin1String("!-")) ? text.mid(2) : text;
}

QJsonArray textArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

} // namespace

VXSettings::VXSettings(QString filePath, bool autoSave, QObject *parent, VXSettingsFormat format)
    : AbstractSettings(parent)
{
    // This may create the file's folder, but reads nothing: the properties keep their initial
    // values until a reload.
    setFilepath(filePath);
    this->autoSave = autoSave;
    this->format = format;
}

VXSettings::~VXSettings()
{
    delete descriptor;
}

// Built on first use, because metaObject() is virtual and, while a base constructor runs, names
// only that base class. Once the object is complete, the class no longer changes and the same
// descriptor is returned each time.
AbstractMetaDescriptor *VXSettings::metaDescriptor()
{
    // A descriptor made while a base class constructor ran saw only the base
    // class's properties; the finished object gets one of its own.
    if (descriptor && descriptorClass != metaObject()) {
        delete descriptor;
        descriptor = nullptr;
    }
    if (!descriptor) {
        descriptorClass = metaObject();
        descriptor = new MetaDescriptor();
        descriptor->set(this);
    }
    return descriptor;
}

// The first record whose name matches, ignoring case. The result is null for an unknown name and
// also for a record that is not a MetaDescription, so callers must check it.
MetaDescription *VXSettings::getPropertyByName(QString name)
{
    for (AbstractMetaDescription *record : metaDescriptor()->getProperties()) {
        if (record->name.compare(name, Qt::CaseInsensitive) == 0)
            return qobject_cast<MetaDescription *>(record);
    }
    return nullptr;
}

// The default stands in only for an unknown name; a known property that is empty returns its empty
// value.
QVariant VXSettings::getValue(QString name, QVariant defaultValue)
{
    if (MetaDescription *record = getPropertyByName(name))
        return record->getValue();
    return defaultValue;
}

bool VXSettings::setValue(QString name, QVariant value)
{
    return metaDescriptor()->setValue(name, value);
}

bool VXSettings::setTextValue(QString name, QString text)
{
    return metaDescriptor()->setTextValue(name, text);
}

// An unknown name and a value that has no text form both give an empty string; containsProperty()
// tells the first case apart.
QString VXSettings::getTextValue(QString name)
{
    if (MetaDescription *record = getPropertyByName(name))
        return record->getValue().toString();
    return QString();
}

bool VXSettings::containsProperty(QString name)
{
    return getPropertyByName(name) != nullptr;
}

QList<QString> VXSettings::getPropertiesNames()
{
    QList<QString> names;
    for (AbstractMetaDescription *record : metaDescriptor()->getProperties())
        names.append(record->name);
    return names;
}

QString VXSettings::getClassName()
{
    return QString::fromLatin1(metaObject()->className());
}

QMap<QString, QVariant> VXSettings::getQVariantMap()
{
    return metaDescriptor()->getQVariantMap();
}

void VXSettings::report(const QString &problem)
{
    // An auto-save that fails fails again at every keystroke of an edit:
    // one entry until something changes.
    if (problem != lastError)
        GlobalConsole::writeItem(problem, QStringLiteral("SETTINGS"));
    // A successful write or the next applied read clears this, after which the same problem is
    // logged again.
    lastError = problem;
}

// The empty stop check means this read cannot be interrupted. Without a path there is no reader,
// and the result is false with no reloaded() signal.
bool VXSettings::reload()
{
    const FileReader read = fileReader();
    return read && reloadFrom(read({}));
}

// Replaces the earlier list of names. Readers already made hold their own copy, so this counts
// from the next fileReader() on.
void VXSettings::readTextsUpTo(const QStringList &names, qsizetype characters)
{
    boundedTexts = QSet<QString>(names.cbegin(), names.cend());
    boundedCharacters = characters;
}

void VXSettings::readTextsApart(const QStringList &names)
{
    apartTexts = QSet<QString>(names.cbegin(), names.cend());
}

// All the closure needs is copied into it here, so it uses no member and stays valid when the
// object changes or is destroyed. The result is an empty function when there is no path, which
// callers must test before calling it.
VXSettings::FileReader VXSettings::fileReader()
{
    if (filePath.isEmpty())
        return {};
    QHash<QString, QString> types;
    if (format != JSON)
        types = metaDescriptor()->documentTypes();
    // A name in both sets is treated as bounded only, because the scan expects the two sets not to
    // overlap.
    AbstractMetaDescriptor::RecordsReading records{std::move(types), boundedTexts, boundedCharacters,
                                                   apartTexts - boundedTexts, readsOwnRecordsOnly};
    // Reading just some records works on XML tags, so a JSON file is read whole whatever texts
    // were named.
    const bool some = format != JSON && (readsOwnRecordsOnly || !boundedTexts.isEmpty() || !apartTexts.isEmpty());
    return [path = filePath, json = format == JSON, records = std::move(records), some](const StopCheck &stopped) {
        // The newest values, not those of a write still on its way.
        SettingsSaves::settle(path);
        // The failures below are returned inside the content instead of being reported, as the
        // closure has no object to report through.
        FileContent content;
        // A missing file is the first start: the properties keep their defaults.
        content.exists = QFileInfo::exists(path);
        if (!content.exists)
            return content;
        // A FIFO or a folder holds nothing to keep; a file cut short or
        // garbled holds what the user may want back.
        content.regularFile = QFileInfo(path).isFile() && RegularFile::specialKind(path).isEmpty();
        QByteArray bytes;
        bool stopSeen = false;
        // Remembers the last answer, so that a read that ended because it was stopped can be told
        // from one that failed. An empty stop check counts as never stopping.
        const StopCheck seen = [&stopped, &stopSeen] { return stopSeen = stopped && stopped(); };
        QList<std::pair<QString, QString>> freeTexts;
        // A file read whole is one piece, asked about before it is read.
        const bool read = some ? AbstractMetaDescriptor::readFileForRecords(path, records, seen, bytes,
                                                                            &content.readError, &freeTexts)
                               : !seen() && AbstractMetaDescriptor::readFileBytes(path, bytes, &content.readError);
        if (!read) {
            // A stopped read may also receive the general error text below; reloadFrom() looks at
            // stopped first and so does not take the file for damaged.
            content.stopped = stopSeen;
            if (content.readError.isEmpty())
                content.readError = QStringLiteral("the file could not be read");
            return content;
        }
        if (json) {
            content.json = std::move(bytes);
        } else {
            const QString text = QString::fromUtf8(bytes);
            // Releases the raw bytes before parsing, so that a large document is not held as UTF-8
            // and UTF-16 at the same time.
            bytes = QByteArray();
            content.xml = AbstractMetaDescriptor::readXmlValues(text, records.types, seen);
            // Values read up to the stop are dropped, because a partial set must not be applied as
            // if it were the file.
            if (stopSeen) {
                content.stopped = true;
                content.xml = {};
                return content;
            }
        }
        auto &values = content.xml.values;
        // Each free text in the place of its empty element.
        qsizetype next = 0;
        // One forward pass is enough because both lists follow the document's order. With values
        // A, B, A and two free texts for A, the first fills place 0 and the second place 2, since
        // next moves past each place it fills. A text without a matching element ends the pass.
        for (auto &[record, text] : freeTexts) {
            while (next < values.size() && values.at(next).first != record)
                ++next;
            if (next == values.size())
                break;
            // Moved, not copied, as such a text may be very large.
            values[next++].second = QVariant(std::move(text));
        }
        // Those the XML reader read whole are cut as the lean reading cuts
        // (a cut text stays as it is).
        if (!records.boundedTexts.isEmpty()) {
            for (auto &[record, value] : values) {
                if (records.boundedTexts.contains(record) && value.typeId() == QMetaType::QString)
                    value = SettingsTextScan::cutText(value.toString(), records.boundedCharacters);
            }
        }
        return content;
    };
}

// Applies what a fileReader() closure brought back. A missing file counts as success and leaves
// the properties as they are. The reloaded() signal is sent after a failed read too, so that
// listeners show whatever was applied, but not after a stopped one or without a path.
bool VXSettings::reloadFrom(const FileContent &content)
{
    if (filePath.isEmpty())
        return false;
    // Nothing was read: the file is as it was, not damaged.
    if (content.stopped)
        return false;
    AbstractMetaDescriptor *d = metaDescriptor();
    lastError.clear();
    bool ok = true;
    damagedFile = false;
    if (content.exists) {
        QString why = content.readError;
        if (why.isEmpty()) {
            // While this is set, changedProperty() still announces each change but starts no
            // auto-save; otherwise a half-applied set of values could be written over the file
            // just read.
            loading = true;
            ok = format == JSON ? d->loadFromJson(content.json) : d->applyValues(content.xml);
            loading = false;
            if (!ok)
                why = d->errorString();
        }
        if (!why.isEmpty()) {
            // Both a failed read and a document that could not be applied completely arrive here.
            // The flag makes the next write keep a copy of the file first; a FIFO or a folder has
            // no content to keep, so it is not flagged.
            ok = false;
            damagedFile = content.regularFile;
            lastError = readProblem(filePath, why);
            // The last argument is true only when reading itself failed, not when the document was
            // read but applied in part.
            if (tellsReadProblems)
                tellReadProblem(filePath, why, content.regularFile && !content.readError.isEmpty());
        }
    }
    emit reloaded();
    return ok;
}

QString VXSettings::readProblem(const QString &file, const QString &why)
{
    return QStringLiteral("Settings file %1 not read completely: %2").arg(file, why);
}

void VXSettings::tellReadProblem(const QString &file, const QString &why, bool nothingRead)
{
    GlobalConsole::writeItem(readProblem(file, why), QStringLiteral("SETTINGS"));
    // Whatever of the file was read shows; where nothing was, only this
    // tells why the file's values are missing.
    if (nothingRead)
        DamagedSettingsFiles::instance()->announceUnread(file, why);
}

// Without a path there is nothing to store, which counts as success here, whereas saveAs() returns
// false for an empty path. The result is also false when a damaged file could not be set aside,
// since no writer is made then.
bool VXSettings::save()
{
    if (filePath.isEmpty())
        return true;
    // After the queued writes, whose outcomes are of older values: taken
    // now, so that none of them comes after this one's.
    finishBackgroundSave();
    const FileWriter write = fileWriter();
    return write && fileWritten(write());
}

void VXSettings::saveInBackground()
{
    if (filePath.isEmpty())
        return;
    // The values are taken now, so edits made after this call belong to a later write. An empty
    // writer needs no message here: setAsideDamagedFile() has already reported the reason.
    FileWriter write = fileWriter();
    if (!write)
        return;
    const QString path = filePath;
    SettingsSaves::write(path, this, std::move(write), [this, path](const QString &failure) {
        // The path may have moved on since (a record saved under another
        // name): saved() belongs to the file it names now.
        if (finishWrite(path, failure) && path == filePath)
            emit saved();
    });
}

void VXSettings::finishBackgroundSave()
{
    if (filePath.isEmpty())
        return;
    // The writes still queued for this path must end before their outcomes can be delivered, so
    // these two calls cannot be swapped.
    SettingsSaves::settle(filePath);
    SettingsSaves::deliverEnded(filePath);
}

VXSettings::FileWriter VXSettings::fileWriter()
{
    return writerFor(filePath);
}

// Takes the result of a fileWriter() closure that the caller ran itself. An empty text means
// success and leads to saved(); any other text is the reason of the failure.
bool VXSettings::fileWritten(const QString &failure)
{
    if (!finishWrite(filePath, failure))
        return false;
    emit saved();
    return true;
}

// Makes a closure that holds its own copy of the path, the guard and the values, and returns an
// empty text on success or the reason of the failure. An empty function means that nothing may be
// written: there is no path, or the damaged file there could not be set aside.
VXSettings::FileWriter VXSettings::writerFor(const QString &path)
{
    if (path.isEmpty())
        return {};
    // Only the object's own file is known to be damaged; writing to another path leaves it where
    // it is.
    if (path == filePath && !setAsideDamagedFile())
        return {};
    // A failure without a reason still needs some text, because an empty one would be taken for
    // success.
    const auto outcome = [](bool written, const QString &why) {
        return written ? QString() : why.isEmpty() ? tr("the file could not be written") : why;
    };
    // The guard is copied now but asked when the write runs, so it judges the path as it stands at
    // that moment, which may be later for a queued write.
    const auto refusal = [path, guard = writeGuard] { return guard ? guard(path) : QString(); };
    if (format == JSON) {
        // JSON is turned into bytes here, while XML takes only a snapshot of the values and is put
        // into text during the write.
        const QByteArray bytes = metaDescriptor()->saveToJsonByteArray(QJsonDocument::Compact);
        return [path, outcome, refusal, bytes] {
            if (QString refused = refusal(); !refused.isEmpty())
                return refused;
            QString why;
            return outcome(FileUtilities::replaceFile(path, bytes, &why), why);
        };
    }
    // Written as it is made: a subject or comment of hundreds of megabytes
    // is never held a second time, whole, in the document's text.
    return [path, outcome, refusal, values = metaDescriptor()->xmlSnapshot()] {
        if (QString refused = refusal(); !refused.isEmpty())
            return refused;
        QString why;
        return outcome(AbstractMetaDescriptor::writeXmlFile(path, values, &why), why);
    };
}

// The common end of each write, direct or queued. It does not send saved() itself: the callers do,
// because a write to another path must not announce that this object's file was saved.
bool VXSettings::finishWrite(const QString &path, const QString &failure)
{
    // Called on success too, with an empty failure.
    SettingsSaves::noteFailure(path, failure);
    if (!failure.isEmpty()) {
        report(QStringLiteral("Settings file %1 not saved: %2").arg(path, failure));
        // A failure of a path the object has since left is logged, but not signalled as a failure
        // of the current file.
        if (path == filePath)
            emit saveFailed(path, failure);
        return false;
    }
    lastError.clear();
    return true;
}

// Returns whether the file may now be written. The flag is cleared once a copy is kept or the file
// is gone, so one incomplete read leads to at most one copy.
bool VXSettings::setAsideDamagedFile()
{
    if (!damagedFile)
        return true;
    if (!QFileInfo::exists(filePath)) {
        damagedFile = false;
        return true;
    }
    QString reason;
    const QString copy = FileUtilities::setAsideDamaged(filePath, &reason);
    if (copy.isEmpty()) {
        // The flag stays set, so the next write tries again and the file is not replaced in the
        // meantime. The signal is sent here because no writer is made, and finishWrite() therefore
        // never sees this failure.
        report(QStringLiteral("Settings file %1 not saved: it was not read completely and could not be set aside: %2")
                   .arg(filePath, reason));
        emit saveFailed(filePath, tr("it was not read completely and could not be set aside: %1").arg(reason));
        return false;
    }
    damagedFile = false;
    GlobalConsole::writeItem(QStringLiteral("Settings file %1 was not read completely; kept as %2").arg(filePath, copy),
                             QStringLiteral("SETTINGS"));
    DamagedSettingsFiles::instance()->announce(filePath, copy);
    return true;
}

// Writes the current values to a path without making it the object's own, and sends no saved()
// signal. Writes already queued for that path are settled first, so that an older one cannot land
// on top of this one.
bool VXSettings::saveAs(QString path)
{
    if (!path.isEmpty())
        SettingsSaves::settle(path);
    const FileWriter write = writerFor(path);
    return write && finishWrite(path, write());
}

QString VXSettings::errorString() const
{
    return lastError;
}

// Listeners hear of the change before the auto-save takes its snapshot, so what they adjust in
// response is still included. The save runs in the background to keep an edit from waiting for the
// disk.
void VXSettings::changedProperty(QString name)
{
    emit propertyChanged(name);
    if (autoSave && !loading)
        saveInBackground();
}

// The loading flag is not set here, so with auto-save on, changes that reach changedProperty() are
// stored, unlike those made while reading the file.
void VXSettings::loadDefaults()
{
    metaDescriptor()->defaults();
    emit reloaded();
}

// Sends reloaded() even when the text was not applied completely. The JSON and map variants below
// send no such signal, so their callers must refresh what depends on it.
bool VXSettings::loadFromXMLString(QString xml)
{
    const bool ok = metaDescriptor()->loadFromXmlString(xml);
    emit reloaded();
    return ok;
}

bool VXSettings::loadFromJson(QByteArray json)
{
    return metaDescriptor()->loadFromJson(json);
}

bool VXSettings::loadFromJson(QJsonDocument document)
{
    return metaDescriptor()->loadFromJson(document);
}

bool VXSettings::loadFromJson(QJsonObject object)
{
    return metaDescriptor()->loadFromJson(object);
}

bool VXSettings::loadFromJson(QString json)
{
    return metaDescriptor()->loadFromJson(json);
}

bool VXSettings::loadFromQVariantMap(QMap<QString, QVariant> map)
{
    return metaDescriptor()->loadFromQVariantMap(map);
}

QString VXSettings::saveToString()
{
    return metaDescriptor()->saveAsXmlString();
}

QJsonObject VXSettings::saveToJson()
{
    return metaDescriptor()->saveToJson();
}

QString VXSettings::saveToJsonString(QJsonDocument::JsonFormat format)
{
    return metaDescriptor()->saveToJsonString(format);
}

QString VXSettings::saveToJsonByteArray()
{
    return metaDescriptor()->saveToJsonString(QJsonDocument::Compact);
}

QString VXSettings::getFilepath() const
{
    return filePath;
}

// Creates the folder so that a later write finds it. The file is neither read nor moved, and
// writes already queued keep the path they were made with.
void VXSettings::setFilepath(QString path)
{
    if (!path.isEmpty())
        FileUtilities::createIfNotExists(QFileInfo(path).absolutePath());
    filePath = path;
    emit filePathChanged();
}

bool VXSettings::getAutoSave() const
{
    return autoSave;
}

void VXSettings::setAutoSave(bool value)
{
    autoSave = value;
}

VXSettings::VXSettingsFormat VXSettings::getFormat() const
{
    return format;
}

// Counts from the next reader or writer made; closures made before keep the old format.
void VXSettings::setFormat(VXSettingsFormat value)
{
    format = value;
}

// Returns whether the list changed. The item is trimmed, but compared exactly with the entries:
// adding " a " to an empty list stores "a", and adding "a" again returns false. Removing takes out
// the first match only.
bool VXSettings::toogleItemInStringList(QList<QString> &list, QString item, bool add)
{
    item = item.trimmed();
    if (item.isEmpty())
        return false;
    const qsizetype index = list.indexOf(item);
    if (add) {
        if (index >= 0)
            return false;
        list.append(item);
        return true;
    }
    if (index < 0)
        return false;
    list.removeAt(index);
    return true;
}

QJsonObject VXSettings::getPropertyCapabilities(AbstractMetaDescription *record)
{
    // Optional members are left out instead of being written empty, so a reader must take a
    // missing "min", for example, as no limit. A null record gives an empty object.
    QJsonObject object;
    if (!record)
        return object;
    object.insert(QStringLiteral("name"), record->name);
    object.insert(QStringLiteral("type"), record->typeName);
    insertTranslation(object, QStringLiteral("nameTranslated"), record->name);
    object.insert(QStringLiteral("value"), QJsonValue::fromVariant(record->getValue()));
    if (record->hasDefault)
        object.insert(QStringLiteral("default"), record->defaultText);
    if (record->hasMinimum)
        object.insert(QStringLiteral("min"), record->minimum);
    if (record->hasMaximum)
        object.insert(QStringLiteral("max"), record->maximum);
    if (record->hasStep)
        object.insert(QStringLiteral("step"), record->step);
    if (record->hasSpecialType)
        object.insert(QStringLiteral("specialType"), record->specialType);
    if (!record->category.isEmpty()) {
        object.insert(QStringLiteral("category"), record->category);
        insertTranslation(object, QStringLiteral("categoryTranslated"), record->category);
    }
    // The position matters: insert() replaces an existing member, so an extra can override the
    // members above, while the members below override an extra of the same name.
    for (auto it = record->extras.cbegin(); it != record->extras.cend(); ++it)
        object.insert(it.key(), it.value());
    if (!record->specialKind.isEmpty())
        object.insert(QStringLiteral("pickOption"), record->specialKind);
    if (!record->specialArg.isEmpty())
        object.insert(QStringLiteral("pickExtensions"), record->specialArg);
    if (!record->suffix.isEmpty()) {
        // The marker is removed before the translation is looked up: "!-ms" is given out as "ms"
        // and translated as "ms".
        const QString suffix = withoutMarker(record->suffix);
        object.insert(QStringLiteral("suffix"), suffix);
        insertTranslation(object, QStringLiteral("suffixTranslated"), suffix);
    }
    if (!record->prefix.isEmpty()) {
        const QString prefix = withoutMarker(record->prefix);
        object.insert(QStringLiteral("prefix"), prefix);
        insertTranslation(object, QStringLiteral("prefixTranslated"), prefix);
    }
    // The extra itself was already inserted unchanged under its own name; this lower-case member
    // carries the translation, or the source text where there is none.
    const auto description = record->extras.constFind(QStringLiteral("Description"));
    if (description != record->extras.cend())
        object.insert(QStringLiteral("description"), translated("Generic", description.value()));
    // Choices set at run time go under "enums", the keys of a real enumeration under "enum" below.
    // In both cases the translations match the entries by index.
    if (!record->choices.isEmpty()) {
        QStringList translations;
        for (const QString &choice : std::as_const(record->choices))
            translations.append(translated("Generic", choice));
        object.insert(QStringLiteral("enums"), textArray(record->choices));
        object.insert(QStringLiteral("enumsTranslations"), textArray(translations));
    }
    if (record->isEnumType()) {
        const QMetaEnum enumeration = record->enumerator();
        QStringList keys;
        QStringList translations;
        for (int i = 0; i < enumeration.keyCount(); ++i) {
            const QString key = QString::fromLatin1(enumeration.key(i));
            keys.append(key);
            // Keys are translated in the context of the enumeration's own name, not in "Generic"
            // as other texts are.
            translations.append(translated(enumeration.name(), key));
        }
        object.insert(QStringLiteral("enum"), textArray(keys));
        object.insert(QStringLiteral("enumTranslations"), textArray(translations));
    }
    // These flags are written only when they differ from the usual state, so a missing one means
    // shown, writable or visible.
    if (!record->showDefault)
        object.insert(QStringLiteral("hideDefault"), true);
    if (record->readOnly)
        object.insert(QStringLiteral("readOnly"), true);
    if (!record->visible)
        object.insert(QStringLiteral("hidden"), true);
    // The conditions become one text of key and value pairs, in the form "Mode:1;Level:2".
    if (!record->visibleBound.isEmpty()) {
        QStringList conditions;
        for (auto it = record->visibleBound.cbegin(); it != record->visibleBound.cend(); ++it)
            conditions.append(it.key() + QLatin1Char(':') + it.value());
        object.insert(QStringLiteral("visibleBound"), conditions.join(QLatin1Char(';')));
    }
    return object;
}

QJsonArray VXSettings::getAllCapabilitiesJson(bool all)
{
    QJsonArray array;
    for (AbstractMetaDescription *record : metaDescriptor()->getProperties()) {
        // Without all, a property must be both visible and editable to be listed.
        if (all || (record->visible && record->editable))
            array.append(getPropertyCapabilities(record));
    }
    return array;
}

// Builds a text of the form ["name"="Size", "type"="int", ...]. Unlike the JSON form, it includes
// the default even when it is empty, and gives the limits only for the three numeric type names.
QString VXSettings::getPropertyCapabilitiesString(AbstractMetaDescription *record)
{
    if (!record)
        return QString();
    QStringList items;
    const auto add = [&items](const char *key, const QString &value) {
        items.append(QLatin1Char('"') + QLatin1String(key) + QLatin1String("\"=\"") + value
                     + QLatin1Char('"'));
    };
    add("name", record->name);
    add("type", record->typeName);
    add("default", record->defaultText);
    add("value", record->getValue().toString());
    const QString &type = record->typeName;
    if (type == QLatin1String("int") || type == QLatin1String("float") || type == QLatin1String("double")) {
        // Six significant digits are kept, so a limit of 1234567 appears as 1.23457e+06.
        add("minimum", QString::number(record->minimum, 'g', 6));
        add("maximum", QString::number(record->maximum, 'g', 6));
        add("step", QString::number(record->step, 'g', 6));
    }
    return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Each map holds a single entry, name to description, so that the list keeps the order of the
// properties, which one map sorted by key would lose.
QList<QMap<QString, QString>> VXSettings::getAllCapabilities()
{
    QList<QMap<QString, QString>> list;
    for (AbstractMetaDescription *record : metaDescriptor()->getProperties())
        list.append({{record->name, getPropertyCapabilitiesString(record)}});
    return list;
}

// The name must match exactly, including case, unlike in getPropertyByName(); an unknown name
// gives an empty map.
QMap<QString, QString> VXSettings::getPropertyCapabilities(QString name)
{
    for (AbstractMetaDescription *record : metaDescriptor()->getProperties()) {
        if (record->name == name)
            return {{name, getPropertyCapabilitiesString(record)}};
    }
    return {};
}

// Puts the content of each object, in list order, under one Component element; null entries are
// skipped.
QString VXSettings::writeComponentsToString(QList<VXSettings *> &list)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Component"));
    for (VXSettings *settings : std::as_const(list)) {
        if (settings)
            settings->metaDescriptor()->saveXmlContent(writer);
    }
    // Also closes the Component element, which is still open here.
    writer.writeEndDocument();
    return text;
}

void VXSettings::writeComponentsToFile(QIODevice &device, QList<VXSettings *> &list)
{
    // The device must be passed in closed, as it is opened and closed here. If it cannot be
    // opened, nothing is written.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    device.write(writeComponentsToString(list).toUtf8());
    device.close();
}

// Writes to the given path directly, without the save queue or the objects' own files, so none of
// them sends saved() or saveFailed().
bool VXSettings::saveListFromString(QList<VXSettings *> &list, QString path)
{
    return FileUtilities::replaceFile(path, writeComponentsToString(list).toUtf8());
}
