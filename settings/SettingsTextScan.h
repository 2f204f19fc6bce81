#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// What a reader of some records keeps of an XML settings document (UTF-8),
// taken in blocks of any size, so that a file of any length is read with a
// few blocks in memory: the markup and the records read (their elements
// whole) are kept, the text outside them is left out, and the text of the
// records named as bounded (a subject, a comment: free text a user may have
// pasted a document into) is cut after its first characters and ends with
// "…". The text of the records named as apart (the same free texts, read
// whole for the analysis that shows and writes them) is taken out of the
// document as it stands in the file, for decodedText() to make into the
// text the XML reader would give, without the reader tokenising a text of
// hundreds of megabytes. The values the kept document gives
// (AbstractMetaDescriptor::readXmlValues) are those of the whole one, but
// for the bounded texts, the apart texts (empty there) and a fault inside
// the text left out, which is no longer seen.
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
        // Records of those whose text is taken apart (none of the bounded).
        QSet<QString> apart;
    };
    // The text of a record taken apart, as the file holds it.
    struct ApartText
    {
        QString record;
        QByteArray raw;
    };

    explicit SettingsTextScan(Records records);

    // The next bytes of the document.
    void add(QByteArrayView block);
    // The kept document once every block was added; an unfinished markup
    // at the end is kept as it is, for the reader to find the fault.
    QByteArray finish();

    // The kept document of a whole one.
    static QByteArray keptOf(QByteArrayView xml, const Records &records);

    // The texts taken apart, in the document's order; each stands as an
    // empty element in the kept document. Once every block was added.
    QList<ApartText> takeApartTexts();
    // False when a text taken apart held markup (an element, a comment, a
    // section of character data) or did not end: only the whole document
    // read by the XML reader gives its value then.
    bool apartTextsPlain() const { return m_apartPlain; }
    // The document's size, where it is known (a file's): a text taken
    // apart that runs to megabytes is given room for the whole document at
    // once (memory it never fills is never used), instead of being copied
    // again and again as it grows.
    void setDocumentSize(qsizetype bytes) { m_documentSize = bytes; }

    // The text an element holds, as the XML reader gives it, from its bytes
    // as they stand in the file (UTF-8, entities, line ends as written);
    // false when only the reader can judge it (an unknown entity, a
    // character XML does not allow, bytes that are not UTF-8) or stopped
    // (asked every few megabytes) ended the work.
    static bool decodedText(QByteArrayView raw, QString &text, const std::function<bool()> &stopped = {});

private:
    enum class Place {
        Outside, // text left out
        InRecord, // a record read whole
        InBoundedText, // a record whose text is cut
        InApartText, // a record whose text is taken apart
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
    void takeApartText(QByteArrayView text);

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
    QList<ApartText> m_apart;
    bool m_apartPlain = true;
    qsizetype m_documentSize = 0;
};
