#include "SettingsTextScan.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

const QByteArrayView kEllipsis("\xE2\x80\xA6");

bool isNameEnd(char c)
{
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The name of a tag from its first letter on (after "<" or "</").
QByteArrayView tagName(QByteArrayView tag, qsizetype from)
{
    qsizetype end = from;
    while (end < tag.size() && !isNameEnd(tag.at(end)))
        ++end;
    return tag.sliced(from, end - from);
}

bool isStartTag(QByteArrayView markup)
{
    const char c = markup.size() > 1 ? markup.at(1) : '>';
    return c != '/' && c != '!' && c != '?' && !isNameEnd(c);
}

bool isEndTag(QByteArrayView markup)
{
    return markup.startsWith("</");
}

bool isEntityCharacter(uchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

} // namespace

SettingsTextScan::SettingsTextScan(Records records) : m_records(std::move(records))
{
}

QByteArray SettingsTextScan::keptOf(QByteArrayView xml, const Records &records)
{
    SettingsTextScan scan(records);
    scan.add(xml);
    return scan.finish();
}

void SettingsTextScan::add(QByteArrayView block)
{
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
    if (m_place == Place::InApartText)
        m_apartPlain = false;
    m_kept += std::exchange(m_pending, QByteArray());
    return std::exchange(m_kept, QByteArray());
}

QList<SettingsTextScan::ApartText> SettingsTextScan::takeApartTexts()
{
    return std::exchange(m_apart, {});
}

qsizetype SettingsTextScan::scan(QByteArrayView data)
{
    qsizetype at = 0;
    while (at < data.size()) {
        if (data.at(at) == '<') {
            const qsizetype length = markupLength(data.sliced(at));
            if (length < 0)
                break;
            takeMarkup(data.sliced(at, length));
            at += length;
            continue;
        }
        const qsizetype next = data.indexOf('<', at);
        const qsizetype end = next < 0 ? data.size() : next;
        const QByteArrayView text = data.sliced(at, end - at);
        if (m_place == Place::InRecord)
            m_kept += text;
        else if (m_place == Place::InBoundedText)
            takeBoundedText(text);
        else if (m_place == Place::InApartText)
            takeApartText(text);
        at = end;
    }
    return at;
}

qsizetype SettingsTextScan::markupLength(QByteArrayView from)
{
    // A markup's kind is told by its first bytes, its end by what the kind
    // ends with.
    struct Kind
    {
        QByteArrayView opening;
        QByteArrayView ending;
    };
    static const Kind kinds[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    QByteArrayView ending(">");
    qsizetype searchFrom = 1;
    for (const Kind &kind : kinds) {
        const qsizetype common = std::min(from.size(), kind.opening.size());
        if (from.first(common) != kind.opening.first(common))
            continue;
        // Too few bytes yet to tell this kind from a shorter one.
        if (common < kind.opening.size())
            return -1;
        ending = kind.ending;
        searchFrom = kind.opening.size();
        break;
    }
    searchFrom = std::max(searchFrom, m_markupSearched - ending.size() + 1);
    const qsizetype end = from.indexOf(ending, searchFrom);
    if (end < 0) {
        m_markupSearched = from.size();
        return -1;
    }
    m_markupSearched = 0;
    return end + ending.size();
}

void SettingsTextScan::takeMarkup(QByteArrayView markup)
{
    switch (m_place) {
    case Place::Outside:
        if (isStartTag(markup) && !markup.endsWith("/>")) {
            const QByteArrayView name = tagName(markup, 1);
            const QString record = QString::fromUtf8(name);
            if (m_records.types.contains(record)) {
                m_recordName = name.toByteArray();
                if (m_records.bounded.contains(record)) {
                    m_place = Place::InBoundedText;
                    m_characters = 0;
                    m_inEntity = false;
                    m_cut = false;
                } else if (m_records.apart.contains(record)) {
                    m_place = Place::InApartText;
                    m_apart.append({record, QByteArray()});
                } else {
                    m_place = Place::InRecord;
                    m_depth = 1;
                }
            }
        }
        break;
    case Place::InRecord:
        // A record's entries (a map's) may bear any name, its own too.
        if (isStartTag(markup) && !markup.endsWith("/>") && tagName(markup, 1) == m_recordName)
            ++m_depth;
        else if (isEndTag(markup) && tagName(markup, 2) == m_recordName && --m_depth == 0)
            m_place = Place::Outside;
        break;
    case Place::InBoundedText:
        if (isEndTag(markup) && tagName(markup, 2) == m_recordName) {
            if (m_cut)
                m_kept += kEllipsis;
            m_place = Place::Outside;
        }
        break;
    case Place::InApartText:
        if (isEndTag(markup) && tagName(markup, 2) == m_recordName) {
            m_place = Place::Outside;
        } else {
            m_apartPlain = false;
        }
        break;
    }
    m_kept += markup;
}

void SettingsTextScan::takeApartText(QByteArrayView text)
{
    QByteArray &raw = m_apart.last().raw;
    // A text of megabytes gets the document's size at once: the memory it
    // does not fill is never used, and it is never copied as it grows.
    constexpr qsizetype kLongText = 1024 * 1024;
    if (raw.size() + text.size() > std::max(raw.capacity(), kLongText) && m_documentSize > raw.capacity())
        raw.reserve(m_documentSize);
    raw += text;
}

void SettingsTextScan::takeBoundedText(QByteArrayView text)
{
    if (m_cut)
        return;
    // Characters are counted whole: a character of several bytes, or an
    // entity ("&amp;"), is never cut.
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const uchar c = uchar(text.at(i));
        if (m_inEntity) {
            if (c == ';') {
                m_inEntity = false;
                continue;
            }
            if (isEntityCharacter(c))
                continue;
            m_inEntity = false;
        }
        if ((c & 0xC0) == 0x80)
            continue;
        if (m_characters == m_records.boundedCharacters) {
            m_cut = true;
            break;
        }
        ++m_characters;
        m_inEntity = c == '&';
    }
    m_kept += text.first(i);
}

namespace {

// The character an entity ("lt", "#60", "#x3C") stands for; 0 for one the
// XML reader alone can judge.
char32_t entityCharacter(QStringView name)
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
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    return ok ? char32_t(code) : 0;
}

// A character an XML document may hold (XML 1.0).
bool xmlAllows(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

bool SettingsTextScan::decodedText(QByteArrayView raw, QString &text, const std::function<bool()> &stopped)
{
    // Never in an element's text, which the reader would refuse.
    if (raw.contains("]]>"))
        return false;
    constexpr qsizetype kStep = 4 * 1024 * 1024;
    QStringDecoder utf8(QStringDecoder::Utf8);
    text.clear();
    text.reserve(raw.size());
    for (qsizetype at = 0; at < raw.size(); at += kStep) {
        if (stopped && stopped())
            return false;
        text += utf8.decode(raw.sliced(at, std::min(kStep, raw.size() - at)));
    }
    if (utf8.hasError())
        return false;
    // Entities and line ends in place: each is at least as long as what it
    // stands for.
    QChar *data = text.data();
    const qsizetype size = text.size();
    qsizetype to = 0;
    qsizetype nextAsk = kStep;
    for (qsizetype from = 0; from < size;) {
        if (from >= nextAsk) {
            nextAsk += kStep;
            if (stopped && stopped())
                return false;
        }
        const QChar c = data[from];
        if (c == u'\r') {
            // "\r\n" and a lone "\r" end a line as "\n" does.
            data[to++] = u'\n';
            from += from + 1 < size && data[from + 1] == u'\n' ? 2 : 1;
            continue;
        }
        if (c == u'&') {
            qsizetype end = from + 1;
            while (end < size && end - from <= 10 && data[end] != u';')
                ++end;
            if (end >= size || data[end] != u';')
                return false;
            const char32_t code = entityCharacter(QStringView(data + from + 1, end - from - 1));
            if (!code || !xmlAllows(code))
                return false;
            if (QChar::requiresSurrogates(code)) {
                data[to++] = QChar(QChar::highSurrogate(code));
                data[to++] = QChar(QChar::lowSurrogate(code));
            } else {
                data[to++] = QChar(char16_t(code));
            }
            from = end + 1;
            continue;
        }
        if (c.isSurrogate()) {
            // A pair from the file is a character of its own.
            if (from + 1 >= size || !c.isHighSurrogate() || !data[from + 1].isLowSurrogate())
                return false;
            data[to++] = c;
            data[to++] = data[from + 1];
            from += 2;
            continue;
        }
        if (!xmlAllows(c.unicode()))
            return false;
        data[to++] = c;
        ++from;
    }
    text.truncate(to);
    return true;
}
