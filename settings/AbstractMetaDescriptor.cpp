#include "AbstractMetaDescriptor.h"

#include "FileUtilities.h"
#include "RegularFile.h"
#include "SettingsFileReads.h"
#include "SettingsTextScan.h"
#include "SettingsValueText.h"
#include "StringMap.h"

#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QPoint>
#include <QPointF>
#include <QRegularExpression>
#include <QSize>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>

namespace {

bool typeIs(const QString &typeName, const char *wanted)
{
    return typeName.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

bool typeIs(const AbstractMetaDescription *record, const char *wanted)
{
    return typeIs(record->typeName, wanted);
}

// A map key becomes an element name; one that is not a valid name would make
// the whole file unreadable from that point on.
bool isElementName(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_.-]*$"));
    return pattern.match(key).hasMatch();
}

// A key that is no element name ("two words", "9lives", "") is written as
// <item key="two words">, and read back from that attribute.
const QString MapItemElement = QStringLiteral("item");
const QString MapKeyAttribute = QStringLiteral("key");

// Texts users type must come back as typed. A parser turns every carriage
// return of element text into a line feed unless it is a character
// reference, and the writer drops the characters XML 1.0 cannot hold at all
// (most control characters, lone surrogates): a text with any of those is
// stored as the base64 of its UTF-8 under encoding="base64". Files without
// the attribute read as they always did.
const QString EncodingAttribute = QStringLiteral("encoding");
const QString Base64Encoding = QStringLiteral("base64");

bool xmlCanHold(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Where the writer of a document writes: the text it writes into, which
// the long texts of the document are escaped into directly, and a call
// after each piece of them.
struct AbstractMetaDescriptor::TextSink
{
    // The writer's own text; null where the writer writes elsewhere (a
    // caller's device), and takes the long texts itself. The writer appends
    // to its text as it goes, keeping nothing back, so what is appended
    // between two of its calls stands where it would have written it.
    QString *text = nullptr;
    // A document written to a file as it is made passes each piece on, so
    // that a text of hundreds of megabytes is never escaped, encoded or
    // held whole a second time. False ends the writing. Empty: the
    // document is made whole.
    std::function<bool()> pieceDone;
};

namespace {

using TextSink = AbstractMetaDescriptor::TextSink;

// The characters a piece holds: a few blocks of memory however long the text.
constexpr qsizetype kPieceCharacters = 1024 * 1024;

// The end of the first piece of the text: never between the two code units
// of a pair, which would be written as two characters standing alone.
qsizetype pieceEnd(QStringView text, qsizetype characters = kPieceCharacters)
{
    qsizetype size = std::min(text.size(), characters);
    if (size < text.size() && size > 1 && text.at(size - 1).isHighSurrogate())
        --size;
    return size;
}

// The text escaped as QXmlStreamWriter::writeCharacters escapes it (the
// text holds nothing it would drop: xmlCanHold), a run of plain
// characters at a time, where the writer appends one character at a time,
// tens of seconds on a text of hundreds of megabytes.
void appendEscaped(QString &out, QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1StringView entity;
        switch (text.at(i).unicode()) {
        case u'<':
            entity = QLatin1StringView("&lt;");
            break;
        case u'>':
            entity = QLatin1StringView("&gt;");
            break;
        case u'&':
            entity = QLatin1StringView("&amp;");
            break;
        case u'"':
            entity = QLatin1StringView("&quot;");
            break;
        default:
            continue;
        }
        out.append(text.sliced(run, i - run));
        out.append(entity);
        run = i + 1;
    }
    out.append(text.sliced(run));
}

// The text as character data, a piece at a time. An empty text still ends
// the start tag (<Name></Name>).
bool writeInPieces(QXmlStreamWriter &writer, QStringView text, const TextSink &sink)
{
    // The start tag ended, as the writer's own text would end it.
    writer.writeCharacters(QString());
    while (!text.isEmpty()) {
        const qsizetype size = pieceEnd(text);
        if (sink.text)
            appendEscaped(*sink.text, text.first(size));
        else
            writer.writeCharacters(text.first(size).toString());
        text = text.sliced(size);
        if (sink.pieceDone && !sink.pieceDone())
            return false;
    }
    return true;
}

// The base64 of the text's stored bytes, a piece of the text at a time:
// each piece's bytes but the last one to three, which go on with the next,
// so that the groups fall as in the base64 of all the bytes at once.
bool writeBase64InPieces(QXmlStreamWriter &writer, QStringView text, const TextSink &sink)
{
    // The few copies a piece takes on its way (its bytes, their base64 and
    // its text) stay small enough for the memory the allocator keeps at
    // hand: copies of a megabyte each were given fresh pages every time,
    // ten times the time of the writing itself.
    constexpr qsizetype kBase64PieceCharacters = 12 * 1024;
    QByteArray bytes;
    do {
        const qsizetype size = pieceEnd(text, kBase64PieceCharacters);
        bytes += SettingsValueText::storedBytes(text.first(size));
        text = text.sliced(size);
        const qsizetype whole = text.isEmpty() ? bytes.size() : bytes.size() - bytes.size() % 3;
        if (!writeInPieces(writer, QString::fromLatin1(QByteArrayView(bytes).first(whole).toByteArray().toBase64()),
                           sink))
            return false;
        bytes.remove(0, whole);
    } while (!text.isEmpty());
    return true;
}

// The element's text, after its start element and attributes.
bool writeTypedText(QXmlStreamWriter &writer, const QString &text, const TextSink &sink)
{
    if (!xmlCanHold(text)) {
        writer.writeAttribute(EncodingAttribute, Base64Encoding);
        return writeBase64InPieces(writer, text, sink);
    }
    // A text of hundreds of megabytes is not copied for its writing.
    QStringView rest = text;
    for (qsizetype end = rest.indexOf(u'\r'); end >= 0; end = rest.indexOf(u'\r')) {
        if (!writeInPieces(writer, rest.first(end), sink))
            return false;
        writer.writeEntityReference(QStringLiteral("#xd"));
        rest = rest.sliced(end + 1);
    }
    return writeInPieces(writer, rest, sink);
}

bool writeTypedTextElement(QXmlStreamWriter &writer, const QString &name, const QString &text, const TextSink &sink)
{
    writer.writeStartElement(name);
    const bool written = writeTypedText(writer, text, sink);
    writer.writeEndElement();
    return written;
}

// The text of the element the reader stands on, as writeTypedText stored it.
QString readTypedText(QXmlStreamReader &reader)
{
    const bool base64 = reader.attributes().value(EncodingAttribute) == Base64Encoding;
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
    if (!base64)
        return text;
    return SettingsValueText::storedText(QByteArray::fromBase64(text.toLatin1()));
}

bool writeStringMap(QXmlStreamWriter &writer, const QVariant &value, const TextSink &sink)
{
    const StringMap map = value.value<StringMap>();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (isElementName(it.key())) {
            if (!writeTypedTextElement(writer, it.key(), it.value(), sink))
                return false;
            continue;
        }
        writer.writeStartElement(MapItemElement);
        writer.writeAttribute(MapKeyAttribute, it.key());
        const bool written = writeTypedText(writer, it.value(), sink);
        writer.writeEndElement();
        if (!written)
            return false;
    }
    return true;
}

// A float goes through double in QVariant::toString and comes out with
// sixteen digits; the shortest text that reads back to the same float is
// what a person editing the file expects.
QString floatText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString valueText(const QString &typeName, const QVariant &value)
{
    if (typeIs(typeName, "uchar"))
        return QString::number(value.value<uchar>());
    if (typeIs(typeName, "char"))
        return QString::number(int(static_cast<signed char>(value.value<char>())));
    if (typeIs(typeName, "QPointF")) {
        const QPointF point = value.toPointF();
        return QString::number(point.x(), 'g', 6) + QLatin1Char(';')
            + QString::number(point.y(), 'g', 6);
    }
    if (typeIs(typeName, "QPoint")) {
        const QPoint point = value.toPoint();
        return QString::number(point.x()) + QLatin1Char(';') + QString::number(point.y());
    }
    if (typeIs(typeName, "QSize")) {
        const QSize size = value.toSize();
        return QString::number(size.width()) + QLatin1Char(';') + QString::number(size.height());
    }
    if (typeIs(typeName, "float") && value.metaType().id() == QMetaType::Float)
        return floatText(value.toFloat());
    return value.toString();
}

QString valueText(const AbstractMetaDescription *record, const QVariant &value)
{
    return valueText(record->typeName, value);
}

// A point or size from its file text ("800;600"); (0, 0) without a ';'.
QVariant pointOrSizeText(const QString &typeName, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    double a = 0.0;
    double b = 0.0;
    if (parts.size() >= 2) {
        a = parts.at(0).toDouble();
        b = parts.at(1).toDouble();
    }
    return SettingsValueText::pointOrSize(typeName, a, b);
}

// JSON has no form of its own for points, sizes, single characters and text
// maps: the library would write null or a character for them, which never
// reads back. They go out as their file texts ("800;600", "200"), and a map
// as an object of texts.
QJsonValue jsonValue(const AbstractMetaDescription *record, const QVariant &value)
{
    if (typeIs(record, "StringMap")) {
        QJsonObject object;
        const StringMap map = value.value<StringMap>();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }
    if (typeIs(record, "uchar") || typeIs(record, "char") || SettingsValueText::isPointOrSize(record->typeName))
        return valueText(record, value);
    return QJsonValue::fromVariant(value);
}

QVariant valueOfJson(const AbstractMetaDescription *record, const QJsonValue &value)
{
    if (typeIs(record, "StringMap") && value.isObject()) {
        StringMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), it.value().toVariant().toString());
        return QVariant::fromValue(map);
    }
    if (SettingsValueText::isPointOrSize(record->typeName) && value.isString())
        return pointOrSizeText(record->typeName, value.toString());
    return value.toVariant();
}

} // namespace

AbstractMetaDescriptor::AbstractMetaDescriptor(QObject *parent)
    : QObject(parent)
{
}

int AbstractMetaDescriptor::count() const
{
    return int(properties.size());
}

AbstractMetaDescription *AbstractMetaDescriptor::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return properties.at(index);
}

QList<AbstractMetaDescription *> AbstractMetaDescriptor::getProperties() const
{
    return properties;
}

AbstractMetaDescription *AbstractMetaDescriptor::propertyByName(const QString &name) const
{
    for (auto it = propertyMap.cbegin(); it != propertyMap.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return nullptr;
}

void AbstractMetaDescriptor::clear()
{
    properties.clear();
    propertyMap.clear();
}

void AbstractMetaDescriptor::defaults()
{
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->editable && record->hasDefault)
            record->setDefault();
    }
}

QMap<QString, QVariant> AbstractMetaDescriptor::getQVariantMap()
{
    QMap<QString, QVariant> map;
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->editable)
            map.insert(record->name, record->getValue());
    }
    return map;
}

bool AbstractMetaDescriptor::loadFromQVariantMap(const QMap<QString, QVariant> &map)
{
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->editable && map.contains(record->name))
            record->setValue(map.value(record->name));
    }
    return true;
}

QMap<QString, QString> AbstractMetaDescriptor::getPropertiesNameAndType() const
{
    QMap<QString, QString> map;
    for (AbstractMetaDescription *record : properties)
        map.insert(record->name, record->typeName);
    return map;
}

bool AbstractMetaDescriptor::setTextValue(QString name, QString text)
{
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->name.compare(name, Qt::CaseInsensitive) == 0)
            return record->setTextValue(text);
    }
    return false;
}

bool AbstractMetaDescriptor::setValue(QString name, QVariant value)
{
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->name.compare(name, Qt::CaseInsensitive) == 0)
            return record->setValue(value);
    }
    return false;
}

bool AbstractMetaDescriptor::visibleBoundHolds(const AbstractMetaDescription *record) const
{
    for (auto it = record->visibleBound.cbegin(); it != record->visibleBound.cend(); ++it) {
        AbstractMetaDescription *other = propertyByName(it.key());
        if (other && !conditionHolds(it.value(), other->getValue().toString()))
            return false;
    }
    return true;
}

bool AbstractMetaDescriptor::conditionHolds(const QString &condition, const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("\\||&&"));
    const bool anyOne = condition.lastIndexOf(QLatin1Char('|')) > 0;
    const QStringList parts = condition.split(separators, Qt::SkipEmptyParts);
    // "!" negates the rest, so "!''" means "not empty".
    auto holds = [&value](const QString &part) {
        const bool negated = part.startsWith(QLatin1Char('!'));
        const QString rest = negated ? part.mid(1) : part;
        const bool matches = rest == QLatin1String("''") ? value.isEmpty() : value == rest;
        return matches != negated;
    };
    return anyOne ? std::any_of(parts.cbegin(), parts.cend(), holds)
                  : std::all_of(parts.cbegin(), parts.cend(), holds);
}

AbstractMetaDescription *AbstractMetaDescriptor::editableRecord(const QString &elementName) const
{
    for (AbstractMetaDescription *record : properties) {
        if (record->editable && record->name == elementName)
            return record;
    }
    return nullptr;
}

QString AbstractMetaDescriptor::errorString() const
{
    return lastError;
}

// ---- XML ----

// fileForms: the settings file writes numbers of 8 bits, points and sizes in
// forms of its own; the embedded class element uses the plain variant text.
void AbstractMetaDescriptor::writeElements(QXmlStreamWriter &writer, bool fileForms)
{
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->editable)
            writeElement(writer, {record->name, record->typeName, record->getValue()}, fileForms, TextSink());
    }
}

bool AbstractMetaDescriptor::writeElement(QXmlStreamWriter &writer, const XmlSnapshot::Value &value,
                                          bool fileForms, const TextSink &sink)
{
    if (typeIs(value.typeName, "StringMap")) {
        writer.writeStartElement(value.name);
        const bool written = writeStringMap(writer, value.value, sink);
        writer.writeEndElement();
        return written;
    }
    if (typeIs(value.typeName, "QByteArray")) {
        writer.writeTextElement(value.name, FileUtilities::base64_encode(value.value.toByteArray()));
        return true;
    }
    return writeTypedTextElement(writer, value.name,
                                 fileForms ? valueText(value.typeName, value.value) : value.value.toString(), sink);
}

bool AbstractMetaDescriptor::writeDocument(QXmlStreamWriter &writer, const XmlSnapshot &snapshot,
                                           const TextSink &sink)
{
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(snapshot.className);
    for (const XmlSnapshot::Value &value : snapshot.values) {
        if (!writeElement(writer, value, true, sink))
            return false;
    }
    writer.writeEndDocument();
    return true;
}

QString AbstractMetaDescriptor::saveAsXmlString()
{
    return xmlText(xmlSnapshot());
}

AbstractMetaDescriptor::XmlSnapshot AbstractMetaDescriptor::xmlSnapshot()
{
    XmlSnapshot snapshot;
    snapshot.className = getClassName();
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->editable)
            snapshot.values.append({record->name, record->typeName, record->getValue()});
    }
    return snapshot;
}

QString AbstractMetaDescriptor::xmlText(const XmlSnapshot &snapshot)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writeDocument(writer, snapshot, {&text, {}});
    return text;
}

bool AbstractMetaDescriptor::writeXmlFile(const QString &path, const XmlSnapshot &snapshot, QString *error)
{
    const auto write = [&snapshot](int fd) {
        // The writer's text goes to the file, as UTF-8, whenever it has
        // grown past a piece, and is let go.
        QString text;
        QXmlStreamWriter writer(&text);
        QString why;
        const auto pass = [&text, &why, fd] {
            why = FileUtilities::writeAll(fd, text.toUtf8());
            text.clear();
            return why.isEmpty();
        };
        const TextSink sink{&text, [&text, &pass] { return text.size() < kPieceCharacters || pass(); }};
        if (writeDocument(writer, snapshot, sink))
            pass();
        return why;
    };
    return FileUtilities::replaceFileWith(path, write, error);
}

bool AbstractMetaDescriptor::saveXmlContent(QXmlStreamWriter &writer)
{
    writer.writeStartElement(getClassName());
    writeElements(writer, false);
    writer.writeEndElement();
    return true;
}

// Reads the element the reader stands on into the record. Child elements of
// a plain value are skipped rather than treated as an error, so a value
// written by a newer or foreign version never stops the rest of the file.
void AbstractMetaDescriptor::readElement(AbstractMetaDescription *record, QXmlStreamReader &reader,
                                         bool fileForms)
{
    const QVariant value = readElementValue(record->typeName, reader, fileForms);
    if (value.isValid())
        record->setValue(value);
}

QVariant AbstractMetaDescriptor::readElementValue(const QString &typeName, QXmlStreamReader &reader,
                                                  bool fileForms)
{
    if (typeIs(typeName, "StringMap")) {
        StringMap map;
        while (reader.readNextStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString key = reader.name() == MapItemElement && attributes.hasAttribute(MapKeyAttribute)
                ? attributes.value(MapKeyAttribute).toString()
                : reader.name().toString();
            map.insert(key, readTypedText(reader));
        }
        if (reader.hasError())
            return QVariant();
        return QVariant::fromValue(map);
    }
    const QString text = typeIs(typeName, "QByteArray") ? reader.readElementText(QXmlStreamReader::SkipChildElements)
                                                        : readTypedText(reader);
    // An element cut off by the error is not applied half-read.
    if (reader.hasError())
        return QVariant();
    if (typeIs(typeName, "QByteArray"))
        return FileUtilities::base64_decode_as_bytes(text);
    if (fileForms && SettingsValueText::isPointOrSize(typeName))
        return pointOrSizeText(typeName, text);
    return QVariant(text);
}

QHash<QString, QString> AbstractMetaDescriptor::documentTypes() const
{
    QHash<QString, QString> types;
    for (AbstractMetaDescription *record : properties) {
        if (record->editable && !types.contains(record->name))
            types.insert(record->name, record->typeName);
    }
    return types;
}

namespace {

// Element names as the lean reading tells them: markup is ASCII, and a byte
// of a multi-byte character counts as a letter.
bool isNameStart(char c)
{
    const uchar u = uchar(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// The name of a bare start tag, "<Name>", from its '<' to its '>'; empty
// for any other markup (attributes, ends and the rest are the reader's).
QByteArrayView bareStartTagName(QByteArrayView tag)
{
    if (tag.size() < 3 || tag.front() != '<' || tag.back() != '>')
        return {};
    const QByteArrayView name = tag.sliced(1, tag.size() - 2);
    if (!isNameStart(name.front()) || !std::all_of(name.begin(), name.end(), isNameChar))
        return {};
    return name;
}

QByteArray endTag(QByteArrayView name)
{
    QByteArray tag("</");
    tag.append(name).append('>');
    return tag;
}

} // namespace

QByteArray AbstractMetaDescriptor::withoutOtherText(const QByteArray &xml, const QHash<QString, QString> &types)
{
    return SettingsTextScan::keptOf(xml, {types, {}, 0, {}});
}

bool AbstractMetaDescriptor::readFileForRecords(const QString &file, const RecordsReading &how,
                                                const std::function<bool()> &stopped, QByteArray &bytes,
                                                QString *error, QList<std::pair<QString, QString>> *freeTexts)
{
    QFile in(file);
    // Read straight into the blocks: no more than asked for is copied.
    if (!RegularFile::open(in, QIODevice::ReadOnly | QIODevice::Unbuffered, error))
        return false;
    const auto failed = [&in, error] {
        if (error)
            *error = in.errorString();
        return false;
    };
    const SettingsTextScan::Records records{how.types, how.boundedTexts, how.boundedCharacters, how.apartTexts};
    const auto stopNow = [&stopped, error] {
        if (!stopped || !stopped())
            return false;
        if (error)
            *error = QStringLiteral("the reading was stopped");
        return true;
    };
    const auto done = [&bytes, freeTexts](SettingsTextScan &scan) {
        bytes = scan.finish();
        if (freeTexts) {
            freeTexts->clear();
            for (SettingsTextScan::FreeText &text : scan.takeFreeTexts())
                freeTexts->append({std::move(text.record), std::move(text.text)});
        }
        return true;
    };
    // Every piece of the input, read or skipped to, is a moment to stop.
    const auto nextPiece = [&file, &in, &stopNow] {
        if (stopNow())
            return false;
        SettingsFileReads::beforePiece(file, in.pos());
        return true;
    };
    if (how.middleSkipped && in.size() > kLeanHeadBytes + kLeanTailBytes) {
        if (!nextPiece())
            return false;
        const QByteArray head = in.read(kLeanHeadBytes);
        if (in.error() != QFileDevice::NoError)
            return failed();
        // The head ends inside the text of the element its last markup starts.
        const qsizetype open = head.lastIndexOf('<');
        const qsizetype openEnd = open < 0 ? -1 : head.indexOf('>', open + 1);
        const QByteArrayView name =
            openEnd < 0 ? QByteArrayView() : bareStartTagName(QByteArrayView(head).sliced(open, openEnd + 1 - open));
        if (!name.isEmpty() && !how.types.contains(QString::fromUtf8(name)) && in.seek(in.size() - kLeanTailBytes)) {
            if (!nextPiece())
                return false;
            const QByteArray tail = in.readAll();
            if (in.error() != QFileDevice::NoError)
                return failed();
            const qsizetype markup = tail.indexOf('<');
            if (markup >= 0 && QByteArrayView(tail).sliced(markup).startsWith(endTag(name))) {
                SettingsTextScan ends(records);
                ends.add(head.left(openEnd + 1).append(QByteArrayView(tail).sliced(markup)));
                if (ends.understood())
                    return done(ends);
            }
        }
        if (!in.seek(0))
            return failed();
    }
    SettingsTextScan scan(records);
    scan.setDocumentSize(in.size());
    QByteArray block(std::min<qint64>(kRecordsReadBlockBytes, in.size() + 1), Qt::Uninitialized);
    while (scan.understood()) {
        if (!nextPiece())
            return false;
        const qint64 read = in.read(block.data(), block.size());
        if (read < 0 || in.error() != QFileDevice::NoError)
            return failed();
        if (read == 0)
            break;
        scan.add(QByteArrayView(block).first(read));
    }
    block = QByteArray();
    if (stopNow())
        return false;
    if (scan.understood())
        return done(scan);
    if (freeTexts)
        freeTexts->clear();
    if (!scan.refusal().isEmpty()) {
        if (error)
            *error = scan.refusal();
        return false;
    }
    // What the XML reader alone can judge: it reads the whole document
    // where that is still a short reading, the document held a few times
    // over in memory.
    if (in.size() > kWholeReadingBytes) {
        if (error)
            *error = tr("it holds markup that only a reading of the whole file understands (an unknown reference, "
                        "a prefixed name, markup inside a subject or comment), and at %1 MB it is too long for one")
                         .arg(QString::number(double(in.size()) / (1024 * 1024), 'f', 1));
        return false;
    }
    return readFileBytes(file, bytes, error);
}

AbstractMetaDescriptor::ReadValues AbstractMetaDescriptor::readXmlValues(const QString &xml,
                                                                          const QHash<QString, QString> &types,
                                                                          const std::function<bool()> &stopped)
{
    ReadValues read;
    // The reader would take the entities it declares and expand each
    // reference to them, however many there are.
    if (SettingsTextScan::declaresDocumentType(xml)) {
        read.error = SettingsTextScan::documentTypeRefusal();
        return read;
    }
    QXmlStreamReader reader(xml);
    // A token is a short step; a stop is asked before the first and every
    // few after.
    constexpr int kTokensBetweenStops = 64;
    int tokens = 0;
    while (!reader.atEnd()) {
        if (stopped && tokens++ % kTokensBetweenStops == 0 && stopped()) {
            read.values.clear();
            read.error = QStringLiteral("the reading was stopped");
            return read;
        }
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        const auto type = types.constFind(name);
        if (type == types.cend())
            continue;
        QVariant value = readElementValue(type.value(), reader, true);
        if (value.isValid())
            read.values.append({name, std::move(value)});
    }
    if (reader.hasError()) {
        read.error = QStringLiteral("XML error at line %1, column %2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(reader.errorString());
    }
    return read;
}

bool AbstractMetaDescriptor::applyValues(const ReadValues &values)
{
    for (const auto &[name, value] : values.values) {
        if (AbstractMetaDescription *record = editableRecord(name))
            record->setValue(value);
    }
    lastError = values.error;
    return lastError.isEmpty();
}

bool AbstractMetaDescriptor::loadFromXmlString(QString xml)
{
    return applyValues(readXmlValues(xml, documentTypes()));
}

void AbstractMetaDescriptor::loadXmlContent(QString name, QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == name)
            return;
        if (AbstractMetaDescription *record = editableRecord(reader.name().toString()))
            readElement(record, reader, false);
    }
}

// ---- files ----

bool AbstractMetaDescriptor::writeFile(const QString &file, const QByteArray &bytes)
{
    return FileUtilities::replaceFile(file, bytes, &lastError);
}

bool AbstractMetaDescriptor::readFile(const QString &file, QByteArray &bytes)
{
    lastError.clear();
    return readFileBytes(file, bytes, &lastError);
}

bool AbstractMetaDescriptor::readFileBytes(const QString &file, QByteArray &bytes, QString *error)
{
    QFile in(file);
    if (!RegularFile::open(in, QIODevice::ReadOnly, error))
        return false;
    SettingsFileReads::beforePiece(file, 0);
    bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        if (error)
            *error = in.errorString();
        return false;
    }
    return true;
}

bool AbstractMetaDescriptor::save(QString file)
{
    return writeFile(file, saveAsXmlString().toUtf8());
}

bool AbstractMetaDescriptor::load(QString file)
{
    QByteArray bytes;
    if (!readFile(file, bytes))
        return false;
    return loadFromXmlString(QString::fromUtf8(bytes));
}

bool AbstractMetaDescriptor::saveToJsonFile(QString file)
{
    return writeFile(file, saveToJsonByteArray(QJsonDocument::Compact));
}

// ---- JSON ----

QJsonObject AbstractMetaDescriptor::saveToJson()
{
    QJsonObject object;
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->editable)
            object.insert(record->name, jsonValue(record, record->getValue()));
    }
    return object;
}

QByteArray AbstractMetaDescriptor::saveToJsonByteArray(QJsonDocument::JsonFormat format)
{
    return QJsonDocument(saveToJson()).toJson(format);
}

QByteArray AbstractMetaDescriptor::saveToJsonByteArray()
{
    return saveToJsonByteArray(QJsonDocument::Compact);
}

QString AbstractMetaDescriptor::saveToJsonString(QJsonDocument::JsonFormat format)
{
    return QString::fromUtf8(saveToJsonByteArray(format));
}

QString AbstractMetaDescriptor::saveToJsonString()
{
    return saveToJsonString(QJsonDocument::Compact);
}

bool AbstractMetaDescriptor::loadFromJson(QString json)
{
    if (json.isEmpty()) {
        lastError = QStringLiteral("JSON text is empty");
        return false;
    }
    return loadFromJson(json.toUtf8());
}

bool AbstractMetaDescriptor::loadFromJson(QByteArray json)
{
    if (json.isEmpty()) {
        lastError = QStringLiteral("JSON text is empty");
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        lastError = QStringLiteral("JSON error at offset %1: %2").arg(error.offset).arg(error.errorString());
        return false;
    }
    return loadFromJson(document);
}

bool AbstractMetaDescriptor::loadFromJson(QJsonDocument document)
{
    if (document.isEmpty() || document.isNull()) {
        lastError = QStringLiteral("JSON document is empty");
        return false;
    }
    if (!document.isObject()) {
        qDebug() << "JSON is not an object." << __func__;
        lastError = QStringLiteral("JSON is not an object.");
        return false;
    }
    return loadFromJson(document.object());
}

bool AbstractMetaDescriptor::loadFromJson(QJsonObject object)
{
    if (object.isEmpty()) {
        qDebug() << "JSON object is empty" << __func__;
        lastError = QStringLiteral("JSON object is empty");
        return false;
    }
    lastError.clear();
    for (AbstractMetaDescription *record : std::as_const(properties)) {
        if (record->editable && object.contains(record->name))
            record->setValue(valueOfJson(record, object.value(record->name)));
    }
    return true;
}
