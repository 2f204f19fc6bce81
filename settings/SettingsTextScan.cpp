#include "SettingsTextScan.h"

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
    m_kept += std::exchange(m_pending, QByteArray());
    return std::exchange(m_kept, QByteArray());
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
    }
    m_kept += markup;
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
