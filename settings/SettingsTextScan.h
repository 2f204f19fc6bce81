#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

// What a reader of some records keeps of an XML settings document (UTF-8),
// taken in blocks of any size, so that a file of any length is read with a
// few blocks in memory: the markup and the records read (their elements
// whole) are kept, the text outside them is left out, and the text of the
// records named as bounded (a subject, a comment: free text a user may have
// pasted a document into) is cut after its first characters and ends with
// "…". The values the kept document gives (AbstractMetaDescriptor::
// readXmlValues) are those of the whole one, but for the bounded texts and
// a fault inside the text left out, which is no longer seen.
//
// Markup (tags, comments, sections of character data, the declaration) is
// taken whole, however long. Any thread.
class SettingsTextScan
{
public:
    struct Records
    {
        // Exact name -> type name of the records read.
        QHash<QString, QString> types;
        // Records of those whose text is cut, and the characters kept of it.
        QSet<QString> bounded;
        qsizetype boundedCharacters = 0;
    };

    explicit SettingsTextScan(Records records);

    // The next bytes of the document.
    void add(QByteArrayView block);
    // The kept document once every block was added; an unfinished markup
    // at the end is kept as it is, for the reader to find the fault.
    QByteArray finish();

    // The kept document of a whole one.
    static QByteArray keptOf(QByteArrayView xml, const Records &records);

private:
    enum class Place {
        Outside, // text left out
        InRecord, // a record read whole
        InBoundedText, // a record whose text is cut
    };

    // Takes what it can of the bytes: how many it took. The rest waits for
    // more (a markup not ended yet).
    qsizetype scan(QByteArrayView data);
    // The markup at the start of the view, ended within it: its length, or
    // -1 when its end is not there yet.
    qsizetype markupLength(QByteArrayView from);
    void takeMarkup(QByteArrayView markup);
    // Text of the bounded record: kept while characters remain, the rest
    // left out.
    void takeBoundedText(QByteArrayView text);

    Records m_records;
    QByteArray m_pending;
    QByteArray m_kept;
    // Where the end of an unfinished markup at the start of m_pending was
    // looked for up to, so a long one is not searched again from its start.
    qsizetype m_markupSearched = 0;
    Place m_place = Place::Outside;
    QByteArray m_recordName; // of InRecord and InBoundedText
    int m_depth = 0; // elements of that name open inside InRecord
    qsizetype m_characters = 0; // kept of the bounded text
    bool m_inEntity = false;
    bool m_cut = false;
};
