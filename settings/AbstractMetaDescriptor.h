#pragma once

#include "AbstractMetaDescription.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QXmlStreamReader;
class QXmlStreamWriter;

// The metadata of a whole settings object: one record per writable property,
// in meta-object order, and the operations on all of them at once: defaults,
// the name-to-value map, and the XML and compact JSON settings files.
// Only editable records are written, read and reset.
class AbstractMetaDescriptor : public QObject
{
    Q_OBJECT
public:
    explicit AbstractMetaDescriptor(QObject *parent = nullptr);

    // The records in the order they were made (base class properties first).
    QList<AbstractMetaDescription *> properties;
    // The same records by exact property name.
    QMap<QString, AbstractMetaDescription *> propertyMap;

    int count() const;
    // Null when the index is out of range.
    AbstractMetaDescription *at(int index) const;
    QList<AbstractMetaDescription *> getProperties() const;
    // Matches the name ignoring case; null when no property has it.
    AbstractMetaDescription *propertyByName(const QString &name) const;

    // Resets every editable record that has a default, in list order.
    void defaults();
    QMap<QString, QVariant> getQVariantMap();
    // Applies the entries whose key is the exact name of an editable record.
    bool loadFromQVariantMap(const QMap<QString, QVariant> &map);
    QMap<QString, QString> getPropertiesNameAndType() const;
    // By name ignoring case, editable or not; false when there is no such
    // property or it does not take the value.
    bool setTextValue(QString name, QString text);
    bool setValue(QString name, QVariant value);

    // Whether the record's visibility conditions (visibleBound) hold for the
    // current values of the properties they name, each value read as text
    // (booleans "true"/"false", enumerations their key). A condition on a
    // property the object lacks counts as met. NotVisible and Editable are
    // the caller's to check; the property editor writes the answer into
    // currentlyShown.
    bool visibleBoundHolds(const AbstractMetaDescription *record) const;
    // One condition against one value text. The condition is split at "|"
    // and "&&": a part "''" holds when the value is empty, any other part
    // when the value is exactly that part, and a leading "!" negates a part
    // ("!''": not empty). With a "|" anywhere but at its start one part
    // suffices, otherwise all must hold.
    static bool conditionHolds(const QString &condition, const QString &value);

    Q_INVOKABLE QString saveAsXmlString();
    // What saveAsXmlString() writes, with the values as they are now, in
    // copies: xmlText() makes the same text from it on any thread, while
    // this object changes or goes.
    struct XmlSnapshot
    {
        struct Value
        {
            QString name;
            QString typeName;
            QVariant value;
        };
        QString className;
        QList<Value> values;
    };
    XmlSnapshot xmlSnapshot();
    static QString xmlText(const XmlSnapshot &snapshot);
    // The same text replacing the file at path (FileUtilities::replaceFile),
    // written as it is made, a piece at a time: a text of hundreds of
    // megabytes costs the write a few blocks of memory. False, with the
    // reason in *error (when given), when it could not be written. Any
    // thread.
    static bool writeXmlFile(const QString &path, const XmlSnapshot &snapshot, QString *error = nullptr);
    // Where a document's writer writes (AbstractMetaDescriptor.cpp).
    struct TextSink;
    // Replaces the file atomically: on failure the previous file stays whole.
    // Returns false (see errorString()) when the file could not be written.
    Q_INVOKABLE bool save(QString file);
    // Applies every element up to the end of the document or the first XML
    // error; returns false (see errorString()) after an error. What was read
    // before the error stays applied.
    bool loadFromXmlString(QString xml);
    // False when the file cannot be read or is not well-formed XML.
    Q_INVOKABLE bool load(QString file);

    // An XML document read apart from the records it sets, so that a large
    // file is read and parsed on a worker thread and only its values are
    // applied on the object's thread (loadFromXmlString is the two at once).
    struct ReadValues
    {
        // Exact record name and value, in document order.
        QList<std::pair<QString, QVariant>> values;
        // Why the document was not read to its end; empty when it was.
        QString error;
    };
    // Exact name -> type name of the records a document sets (the editable
    // ones, the first of a name).
    QHash<QString, QString> documentTypes() const;
    // The values of an XML settings document for records of those types, up
    // to the end of the document or its first error. A document type is
    // such an error before anything is read (SettingsTextScan). stopped
    // (when given) is asked every few tokens; a stop ends the reading with
    // no values. Any thread.
    static ReadValues readXmlValues(const QString &xml, const QHash<QString, QString> &types,
                                    const std::function<bool()> &stopped = {});
    // The document (UTF-8) without the text outside the records of those
    // types: a record's stored R peaks are megabytes of it, which a reader
    // of a few other records would otherwise decode and tokenise whole.
    // What readXmlValues reads from it is the same, but a fault inside such
    // text is no longer seen.
    static QByteArray withoutOtherText(const QByteArray &xml, const QHash<QString, QString> &types);
    // How a reader of some records reads a settings file.
    struct RecordsReading
    {
        // Exact name -> type name of the records read.
        QHash<QString, QString> types;
        // Free texts a user may have pasted a whole document into, read no
        // further than boundedCharacters characters (then ending with "…",
        // SettingsTextScan::cutText).
        QSet<QString> boundedTexts;
        qsizetype boundedCharacters = 0;
        // Free texts read whole but apart from the rest of the document,
        // so that a text of hundreds of megabytes is never tokenised by the
        // XML reader.
        QSet<QString> apartTexts;
        // The text of the element the file's first bytes end in, when it is
        // of no record read, is taken to end at the first markup of the
        // file's last bytes when that is the element's end tag (in a file
        // the program writes, the stored peaks run up to a few short
        // records), and what lies between is not read; an element inside
        // that text would not be seen.
        bool middleSkipped = false;
    };
    // withoutOtherText of a settings file (a regular file only; false and
    // why otherwise), read in blocks: a few of them in memory whatever the
    // file's size. The free texts (bounded and apart) go to *freeTexts,
    // record and text as the XML reader gives it (a bounded one cut) in the
    // document's order, each an empty element in the bytes. A file the
    // scan refuses (a document type) fails with the refusal. Where the file
    // holds what only the XML reader can judge (SettingsTextScan), the
    // bytes are the whole file and *freeTexts is empty; the reading fails
    // then on a file longer than kWholeReadingBytes. stopped (when given)
    // is asked before every piece of the file is read (SettingsFileReads);
    // a stop ends the reading with false. Any thread.
    static bool readFileForRecords(const QString &file, const RecordsReading &how, const std::function<bool()> &stopped,
                                   QByteArray &bytes, QString *error,
                                   QList<std::pair<QString, QString>> *freeTexts = nullptr);
    // The longest file a reading of some records hands whole to the XML
    // reader.
    static constexpr qsizetype kWholeReadingBytes = 8 * 1024 * 1024;
    // What a reading that skips the middle reads of a long file: its first
    // and last bytes.
    static constexpr qsizetype kLeanHeadBytes = 4 * 1024;
    static constexpr qsizetype kLeanTailBytes = 16 * 1024;
    // The blocks in which a file is read for some records.
    static constexpr qsizetype kRecordsReadBlockBytes = 1024 * 1024;
    // The values through the records' setters, in order; false (see
    // errorString()) when the document was not read to its end.
    bool applyValues(const ReadValues &values);
    // The whole of a settings file (a regular file only); false and why
    // otherwise. Any thread.
    static bool readFileBytes(const QString &file, QByteArray &bytes, QString *error);
    // Writes this object's class element into a document the caller writes.
    bool saveXmlContent(QXmlStreamWriter &writer);
    // Reads property elements until the document ends or a start element
    // called name begins.
    void loadXmlContent(QString name, QXmlStreamReader &reader);

    Q_INVOKABLE QJsonObject saveToJson();
    Q_INVOKABLE QByteArray saveToJsonByteArray(QJsonDocument::JsonFormat format);
    Q_INVOKABLE QByteArray saveToJsonByteArray();
    Q_INVOKABLE QString saveToJsonString(QJsonDocument::JsonFormat format);
    Q_INVOKABLE QString saveToJsonString();
    // Compact JSON, replaced atomically like save().
    bool saveToJsonFile(QString file);
    // False for empty input, malformed JSON, a top level that is not an
    // object, or an object without members.
    bool loadFromJson(QByteArray json);
    bool loadFromJson(QString json);
    bool loadFromJson(QJsonDocument document);
    bool loadFromJson(QJsonObject object);

    // Why the last file or document operation failed.
    QString errorString() const;

public slots:
    // Fills the descriptor from the object's properties.
    virtual void set(QObject *object) = 0;

public:
    // The root element name of the XML document.
    virtual QString getClassName() = 0;

public slots:
    // Empties both containers; the records stay children of the descriptor.
    void clear();

protected:
    QString lastError;

private:
    AbstractMetaDescription *editableRecord(const QString &elementName) const;
    bool writeFile(const QString &file, const QByteArray &bytes);
    bool readFile(const QString &file, QByteArray &bytes);
    void writeElements(QXmlStreamWriter &writer, bool fileForms);
    // False when the sink ended the writing.
    static bool writeElement(QXmlStreamWriter &writer, const XmlSnapshot::Value &value, bool fileForms,
                             const TextSink &sink);
    static bool writeDocument(QXmlStreamWriter &writer, const XmlSnapshot &snapshot, const TextSink &sink);
    void readElement(AbstractMetaDescription *record, QXmlStreamReader &reader, bool fileForms);
    // The value of the element the reader stands on for a record of that
    // type; invalid when the element was cut off by an error.
    static QVariant readElementValue(const QString &typeName, QXmlStreamReader &reader, bool fileForms);
};
