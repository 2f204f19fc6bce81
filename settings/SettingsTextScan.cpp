#include "SettingsTextScan.h"

#include "SettingsValueText.h"

#include <algorithm>
#include <utility>

namespace {

const QChar kEllipsis(0x2026);

// The longest tag the scan waits for: far above any the program writes.
constexpr qsizetype kLongestTag = 64 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameEnd(char c)
{
    return c == '>' || c == '/' || isSpace(c);
}

// The name of a tag from its first letter on (after "<" or "</").
QByteArrayView tagName(QByteArrayView tag, qsizetype from)
{
    qsizetype end = from;
    while (end < tag.size() && !isNameEnd(tag.at(end)))
        ++end;
    return tag.sliced(from, end - from);
}

bool isEndTag(QByteArrayView tag)
{
    return tag.startsWith("</");
}

// A tag's length from its '<' to its '>', a '>' inside a quoted attribute
// value being no end; -1 when the end is not there yet.
qsizetype tagLength(QByteArrayView from)
{
    for (qsizetype i = 1; i < from.size(); ++i) {
        const char c = from.at(i);
        if (c == '>')
            return i + 1;
        if (c == '"' || c == '\'') {
            const qsizetype close = from.indexOf(c, i + 1);
            if (close < 0)
                return -1;
            i = close;
        }
    }
    return -1;
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An attribute name the scan takes as the reader does: plain ASCII, no
// prefix, none of the names XML keeps for itself.
bool isPlainAttributeName(QByteArrayView name)
{
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == '_'))
        return false;
    if (name.size() >= 3 && QByteArrayView(name.first(3)).compare("xml", Qt::CaseInsensitive) == 0)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

// The attributes of a free text's start tag, as the reader takes them:
// base64 set when the text is stored in that form. False when only the
// reader can judge them (a reference or a line end in a value, which the
// reader replaces, a name taken twice, a prefix, a malformed tag).
bool freeTextAttributes(QByteArrayView tag, qsizetype nameEnd, bool &base64)
{
    base64 = false;
    QSet<QByteArray> names;
    const qsizetype end = tag.size() - (tag.endsWith("/>") ? 2 : 1);
    qsizetype at = nameEnd;
    for (;;) {
        const qsizetype spaceFrom = at;
        while (at < end && isSpace(tag.at(at)))
            ++at;
        if (at == end)
            return true;
        // Attributes are parted by white space.
        if (at == spaceFrom)
            return false;
        const qsizetype nameFrom = at;
        while (at < end && tag.at(at) != '=' && !isSpace(tag.at(at)))
            ++at;
        const QByteArrayView name = tag.sliced(nameFrom, at - nameFrom);
        if (!isPlainAttributeName(name) || names.contains(name.toByteArray()))
            return false;
        names.insert(name.toByteArray());
        while (at < end && isSpace(tag.at(at)))
            ++at;
        if (at == end || tag.at(at) != '=')
            return false;
        ++at;
        while (at < end && isSpace(tag.at(at)))
            ++at;
        if (at == end || (tag.at(at) != '"' && tag.at(at) != '\''))
            return false;
        const qsizetype close = tag.indexOf(tag.at(at), at + 1);
        if (close < 0 || close >= end)
            return false;
        const QByteArrayView value = tag.sliced(at + 1, close - at - 1);
        if (std::any_of(value.begin(), value.end(), [](char c) { return c == '<' || c == '&' || (isSpace(c) && c != ' '); }))
            return false;
        if (name == "encoding")
            base64 = value == "base64";
        at = close + 1;
    }
}

// A character an XML document may hold (XML 1.0), as the reader tells it.
bool xmlAllows(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character a reference ("lt", "#60", "#x3C") stands for; 0 for one
// the reader refuses or alone can judge (an entity a document type may
// declare).
char32_t referenceCharacter(QStringView name)
{
    if (name == u"lt")
        return '<';
    if (name == u"gt")
        return '>';
    if (name == u"amp")
        return '&';
    if (name == u"quot")
        return '"';
    if (name == u"apos")
        return '\'';
    if (name.size() < 2 || name.front() != u'#')
        return 0;
    const bool hex = name.at(1) == u'x';
    const QStringView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty())
        return 0;
    char32_t code = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    return xmlAllows(code) ? code : 0;
}

// UTF-8 decoded in pieces as it was decoded whole: a character whose bytes
// a piece's end parts is decoded with the next piece, and the bytes left
// at the end give U+FFFD each, as they do before the '<' that follows
// them in the file.
class Utf8Pieces
{
public:
    // stored: the bytes of a text stored in base64 (SettingsValueText::storedText).
    explicit Utf8Pieces(bool stored = false) : m_stored(stored) {}


    void decode(QByteArrayView bytes, QString &out)
    {
        if (!m_carry.isEmpty()) {
            const qsizetype need = sequenceLength(uchar(m_carry.front())) - m_carry.size();
            qsizetype take = 0;
            while (take < need && take < bytes.size() && isContinuation(uchar(bytes.at(take))))
                ++take;
            m_carry += bytes.first(take);
            bytes = bytes.sliced(take);
            if (take < need && bytes.isEmpty())
                return;
            flush(out);
        }
        const qsizetype keep = incompleteEnd(bytes);
        out += text(bytes.first(bytes.size() - keep));
        m_carry = bytes.last(keep).toByteArray();
    }

    void flush(QString &out)
    {
        if (m_carry.isEmpty())
            return;
        out += text(m_carry);
        m_carry.clear();
    }

private:
    QString text(QByteArrayView bytes) const
    {
        return m_stored ? SettingsValueText::storedText(bytes) : SettingsValueText::utf8Text(bytes);
    }

    static bool isContinuation(uchar c) { return (c & 0xC0) == 0x80; }

    static qsizetype sequenceLength(uchar lead)
    {
        if (lead >= 0xF0)
            return 4;
        if (lead >= 0xE0)
            return 3;
        return lead >= 0xC0 ? 2 : 1;
    }

    // The bytes of a character the end of the piece may still complete.
    static qsizetype incompleteEnd(QByteArrayView bytes)
    {
        for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
            const uchar c = uchar(bytes.at(bytes.size() - back));
            if (isContinuation(c))
                continue;
            return c >= 0xC0 && sequenceLength(c) > back ? back : 0;
        }
        return 0;
    }

    const bool m_stored;
    QByteArray m_carry;
};

// Base64 decoded in pieces as QByteArray::fromBase64 decodes it whole:
// whatever is not of the alphabet is passed over.
class Base64Pieces
{
public:
    void add(char16_t c, QByteArray &out)
    {
        int d = -1;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        if (d < 0)
            return;
        m_bits = (m_bits << 6) | uint(d);
        m_count += 6;
        if (m_count >= 8) {
            m_count -= 8;
            out += char(m_bits >> m_count);
            m_bits &= (1u << m_count) - 1;
        }
    }

private:
    uint m_bits = 0;
    int m_count = 0;
};

} // namespace

// The text of a free text, decoded from its pieces (character data and
// sections of it) as they stream by.
class SettingsTextScan::Decoding
{
public:
    // limit: the characters wanted (the text is cut after them), -1 for all.
    Decoding(bool base64, qsizetype limit, qsizetype documentSize)
        : m_base64(base64), m_limit(limit), m_documentSize(documentSize)
    {
    }

    bool understood() const { return m_understood; }


    // A markup parts the pieces: nothing of one goes on into the next.
    void endPiece()
    {
        if (full())
            return;
        m_units.clear();
        m_utf8.flush(m_units);
        process(false);
        takeDecoded();
        if (m_inReference)
            m_understood = false;
        m_inReference = false;
        m_afterReturn = false;
        m_brackets = 0;
    }

    QString finish()
    {
        endPiece();
        if (m_base64 && !full())
            m_bytes.flush(m_text);
        return std::exchange(m_text, QString());
    }

    // Character data, or the text of a section of it.
    void take(QByteArrayView raw, bool section)
    {
        if (full() || !m_understood)
            return;
        m_units.clear();
        m_utf8.decode(raw, m_units);
        process(section);
        takeDecoded();
    }

private:
    bool full() const { return m_limit >= 0 && m_text.size() > m_limit; }

    // Line ends, references and the characters XML refuses, as the reader
    // takes them, over the units of a piece. A text read whole takes the
    // runs of units it keeps as they are at once.
    void process(bool section)
    {
        const QChar *data = m_units.constData();
        const qsizetype size = m_units.size();
        const bool runs = !m_base64 && m_limit < 0;
        qsizetype run = -1;
        const auto endRun = [&](qsizetype end) {
            if (run >= 0)
                append(data + run, end - run);
            run = -1;
        };
        for (qsizetype i = 0; i < size && m_understood && !full(); ++i) {
            const char16_t c = data[i].unicode();
            if (m_inReference) {
                if (c == ';') {
                    m_inReference = false;
                    const char32_t code = referenceCharacter(m_reference);
                    if (!code) {
                        m_understood = false;
                        return;
                    }
                    if (QChar::requiresSurrogates(code)) {
                        put(QChar::highSurrogate(code));
                        put(QChar::lowSurrogate(code));
                    } else {
                        put(char16_t(code));
                    }
                } else if (m_reference.size() < 32) {
                    m_reference += QChar(c);
                } else {
                    m_understood = false;
                }
                continue;
            }
            const bool afterReturn = std::exchange(m_afterReturn, false);
            if (c == '\r') {
                // "\r\n" and a lone "\r" end a line as "\n" does.
                endRun(i);
                m_afterReturn = true;
                m_brackets = 0;
                put(u'\n');
                continue;
            }
            if (c == '\n' && afterReturn)
                continue;
            if (!section) {
                if (c == '&') {
                    endRun(i);
                    m_inReference = true;
                    m_reference.clear();
                    m_brackets = 0;
                    continue;
                }
                // "]]>" may not stand in text.
                if (c == '>' && m_brackets >= 2) {
                    m_understood = false;
                    return;
                }
                m_brackets = c == ']' ? m_brackets + 1 : 0;
            }
            // Surrogates come in pairs only, from the decoding of UTF-8.
            if (!QChar::isSurrogate(c) && !xmlAllows(c)) {
                m_understood = false;
                return;
            }
            if (!runs)
                put(c);
            else if (run < 0)
                run = i;
        }
        endRun(size);
    }

    void put(char16_t c)
    {
        if (!m_base64) {
            const QChar unit(c);
            append(&unit, 1);
            return;
        }
        m_alphabet.add(c, m_decoded);
        // A bounded text is full at the same character however its pieces
        // fall: what comes after it is never looked at. A text read whole
        // takes its bytes a few kilobytes at a time: the copies they pass
        // through stay in memory the allocator keeps at hand, where those
        // of a whole block were given fresh pages each time.
        if (m_limit >= 0 || m_decoded.size() >= kDecodedBytes)
            takeDecoded();
    }

    // The bytes the base64 of a piece gave, into the text.
    void takeDecoded()
    {
        if (m_decoded.isEmpty())
            return;
        // Through append(), which gives a long text its room at once.
        m_chunk.resize(0);
        m_bytes.decode(m_decoded, m_chunk);
        append(m_chunk.constData(), m_chunk.size());
        m_decoded.resize(0);
    }

    void append(const QChar *units, qsizetype size)
    {
        // A text of megabytes gets the document's size at once: the memory
        // it does not fill is never used, and it is never copied as it grows.
        constexpr qsizetype kLongText = 1024 * 1024;
        if (m_text.size() + size > m_text.capacity() && m_text.size() >= kLongText
            && m_documentSize > m_text.capacity())
            m_text.reserve(m_documentSize);
        m_text.append(units, size);
    }

    static constexpr qsizetype kDecodedBytes = 16 * 1024;
    const bool m_base64;
    const qsizetype m_limit;
    const qsizetype m_documentSize;
    Utf8Pieces m_utf8;
    QString m_units;
    QString m_text;
    QString m_reference;
    bool m_inReference = false;
    bool m_afterReturn = false;
    int m_brackets = 0;
    bool m_understood = true;
    Base64Pieces m_alphabet;
    QByteArray m_decoded;
    QString m_chunk;
    Utf8Pieces m_bytes{true};
};

QByteArrayView SettingsTextScan::sectionStart(Section section)
{
    return section == Section::Comment       ? QByteArrayView("<!--")
           : section == Section::Instruction ? QByteArrayView("<?")
                                             : QByteArrayView("<![CDATA[");
}

QByteArrayView SettingsTextScan::sectionEnd(Section section)
{
    return section == Section::Comment       ? QByteArrayView("-->")
           : section == Section::Instruction ? QByteArrayView("?>")
                                             : QByteArrayView("]]>");
}

SettingsTextScan::SettingsTextScan(Records records) : m_records(std::move(records))
{
}

SettingsTextScan::~SettingsTextScan() = default;

QByteArray SettingsTextScan::keptOf(QByteArrayView xml, const Records &records)
{
    SettingsTextScan scan(records);
    scan.add(xml);
    QByteArray kept = scan.finish();
    return scan.understood() ? kept : xml.toByteArray();
}

QString SettingsTextScan::documentTypeRefusal()
{
    return tr("it declares a document type, which the program's settings files never hold");
}

bool SettingsTextScan::declaresDocumentType(QStringView xml)
{
    const auto space = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    qsizetype at = xml.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (;;) {
        while (at < xml.size() && space(xml.at(at)))
            ++at;
        const QStringView rest = xml.sliced(at);
        QStringView opening = u"<?";
        QStringView ending = u"?>";
        if (rest.startsWith(u"<!--")) {
            opening = u"<!--";
            ending = u"-->";
        } else if (!rest.startsWith(opening)) {
            return rest.startsWith(u"<!") && !rest.startsWith(u"<![CDATA[");
        }
        const qsizetype end = rest.indexOf(ending, opening.size());
        // Unended: the reader finds the fault before any document type.
        if (end < 0)
            return false;
        at += end + ending.size();
    }
}

QString SettingsTextScan::cutText(const QString &text, qsizetype characters)
{
    if (text.size() <= characters)
        return text;
    qsizetype size = std::max<qsizetype>(characters, 0);
    if (size > 0 && text.at(size - 1).isHighSurrogate())
        --size;
    return text.first(size) + kEllipsis;
}

void SettingsTextScan::add(QByteArrayView block)
{
    if (!m_understood)
        return;
    // Most blocks are taken where they lie: only a markup not ended at a
    // block's end waits for the next.
    if (m_pending.isEmpty()) {
        m_pending = block.sliced(scan(block)).toByteArray();
        return;
    }
    m_pending.append(block);
    m_pending.remove(0, scan(m_pending));
}

QByteArray SettingsTextScan::finish()
{
    if (m_place == Place::InFreeText)
        m_decoding.reset();
    if (m_section == Section::None || m_place == Place::InRecord)
        m_kept += std::exchange(m_pending, QByteArray());
    m_pending.clear();
    return std::exchange(m_kept, QByteArray());
}

QList<SettingsTextScan::FreeText> SettingsTextScan::takeFreeTexts()
{
    return std::exchange(m_freeTexts, {});
}

qsizetype SettingsTextScan::scan(QByteArrayView data)
{
    qsizetype at = 0;
    while (at < data.size() && m_understood) {
        if (m_section != Section::None) {
            const QByteArrayView ending = sectionEnd(m_section);
            const qsizetype end = data.indexOf(ending, at);
            if (end < 0) {
                // The bytes that may begin the ending wait for the next block.
                const qsizetype taken = std::max(at, data.size() - (ending.size() - 1));
                takeSectionText(data.sliced(at, taken - at));
                return taken;
            }
            takeSectionText(data.sliced(at, end - at));
            endSection();
            at = end + ending.size();
            continue;
        }
        if (data.at(at) != '<') {
            const qsizetype next = data.indexOf('<', at);
            const qsizetype end = next < 0 ? data.size() : next;
            takeText(data.sliced(at, end - at));
            at = end;
            continue;
        }
        const QByteArrayView from = data.sliced(at);
        if (from.size() < 2)
            break;
        if (from.at(1) == '!') {
            const QByteArrayView comment("<!--");
            const QByteArrayView characterData("<![CDATA[");
            if (from.startsWith(comment)) {
                beginSection(Section::Comment);
                at += comment.size();
            } else if (from.startsWith(characterData)) {
                beginSection(Section::CharacterData);
                at += characterData.size();
            } else if (comment.startsWith(from) || characterData.startsWith(from)) {
                // Too few bytes yet to tell a comment from a section.
                break;
            } else if (!m_inElements) {
                // A document type may declare entities the reader expands,
                // however many times they are referenced.
                refuse(documentTypeRefusal());
            } else {
                // A fault the reader finds where it stands.
                notUnderstood();
            }
            continue;
        }
        if (from.at(1) == '?') {
            beginSection(Section::Instruction);
            at += 2;
            continue;
        }
        const qsizetype length = tagLength(from.first(std::min(from.size(), kLongestTag)));
        if (length < 0) {
            if (from.size() >= kLongestTag)
                notUnderstood();
            break;
        }
        takeTag(from.first(length));
        at += length;
    }
    return at;
}

void SettingsTextScan::beginSection(Section section)
{
    m_section = section;
    if (m_place == Place::InFreeText) {
        // A comment, an instruction or an element inside a text read whole
        // is the reader's to judge; a section of character data is text.
        if (m_apart && section != Section::CharacterData)
            notUnderstood();
        else if (m_depth == 0)
            m_decoding->endPiece();
    } else if (m_place == Place::InRecord) {
        m_kept += sectionStart(section);
    }
}

void SettingsTextScan::takeSectionText(QByteArrayView text)
{
    if (m_place == Place::InRecord)
        m_kept += text;
    else if (m_section == Section::CharacterData)
        takeText(text, true);
}

void SettingsTextScan::endSection()
{
    if (m_place == Place::InRecord)
        m_kept += sectionEnd(m_section);
    else if (m_place == Place::InFreeText && m_depth == 0)
        m_decoding->endPiece();
    m_section = Section::None;
}

void SettingsTextScan::takeText(QByteArrayView text, bool section)
{
    if (m_place == Place::InRecord) {
        m_kept += text;
    } else if (m_place == Place::InFreeText && m_depth == 0) {
        m_decoding->take(text, section);
        if (!m_decoding->understood())
            notUnderstood();
    }
}

void SettingsTextScan::takeTag(QByteArrayView tag)
{
    const bool end = isEndTag(tag);
    const bool empty = !end && tag.endsWith("/>");
    const qsizetype nameFrom = end ? 2 : 1;
    const QByteArrayView name = tagName(tag, nameFrom);
    m_inElements = true;
    // With a prefix the reader takes the name after it.
    if (name.contains(':')) {
        notUnderstood();
        return;
    }
    switch (m_place) {
    case Place::Outside: {
        m_kept += tag;
        const QString record = QString::fromUtf8(name);
        if (end || !m_records.types.contains(record))
            return;
        const bool bounded = m_records.bounded.contains(record);
        const bool apart = !bounded && m_records.apart.contains(record);
        if (bounded || apart) {
            bool base64 = false;
            if (!freeTextAttributes(tag, nameFrom + name.size(), base64)) {
                notUnderstood();
                return;
            }
            if (empty) {
                m_freeTexts.append({record, QString()});
                return;
            }
            m_place = Place::InFreeText;
            m_record = record;
            m_recordName = name.toByteArray();
            m_apart = apart;
            m_depth = 0;
            m_decoding = std::make_unique<Decoding>(base64, apart ? -1 : m_records.boundedCharacters, m_documentSize);
        } else if (!empty) {
            m_place = Place::InRecord;
            m_recordName = name.toByteArray();
            m_depth = 1;
        }
        return;
    }
    case Place::InRecord:
        // A record's entries (a map's) may bear any name, its own too.
        if (!end && !empty && name == m_recordName)
            ++m_depth;
        else if (end && name == m_recordName && --m_depth == 0)
            m_place = Place::Outside;
        m_kept += tag;
        return;
    case Place::InFreeText:
        if (end && m_depth == 0) {
            endFreeText(tag);
            return;
        }
        // A child element is passed over, its text with it, as the reader
        // passes it over; in a text read whole it is the reader's to judge.
        if (m_apart) {
            notUnderstood();
            return;
        }
        if (m_depth == 0)
            m_decoding->endPiece();
        if (end)
            --m_depth;
        else if (!empty)
            ++m_depth;
        return;
    }
}

void SettingsTextScan::endFreeText(QByteArrayView tag)
{
    // Only white space may follow the name in an end tag.
    const QByteArrayView rest = tag.sliced(2 + m_recordName.size()).chopped(1);
    if (tagName(tag, 2) != m_recordName || !std::all_of(rest.begin(), rest.end(), isSpace)) {
        notUnderstood();
        return;
    }
    QString text = m_decoding->finish();
    if (!m_decoding->understood()) {
        notUnderstood();
        return;
    }
    m_decoding.reset();
    m_freeTexts.append({m_record, m_apart ? std::move(text) : cutText(text, m_records.boundedCharacters)});
    m_kept += tag;
    m_place = Place::Outside;
}
