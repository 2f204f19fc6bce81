#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

// What a reader of some records keeps of an XML settings document (UTF-8),
// taken in blocks of any size, so that a file of any length is read with a
// few blocks in memory: the start and end tags and the records read (their
// elements whole) are kept; the text outside them, comments and processing
// instructions are left out. The free texts (a subject, a comment: text a
// user may have pasted a document into) are decoded as they stream by into
// the very text the XML reader gives of them (references, line ends, the
// base64 form the program writes for texts XML cannot hold, a leading
// U+FEFF, U+FFFD for bytes that are not UTF-8), and each stands as an empty
// element in the kept document:
// - a bounded one is decoded no further than its first characters
//   (cutText); sections of character data count in them, comments and
//   child elements inside it are skipped, unkept, so the whole of it costs
//   a few blocks of memory, whatever it holds;
// - one read apart is decoded whole, once, never tokenised by the reader:
//   a text of hundreds of megabytes costs about one decoded copy.
// Comments and processing instructions inside a record are kept with it:
// the reader parts the text around them (a line end on either side of one
// is a line end each) and judges them.
//
// A document type (which may declare entities the reader would expand,
// whatever their size) is refused outright: the program's files never hold
// one, and nothing of such a document is read (refusal()). Where the
// document holds what the scan does not fully understand (a reference the
// reader would refuse or a character XML does not allow, inside a free
// text; a comment, an instruction or an element inside a text read apart;
// a name with a prefix; an attribute of a free text with a reference or a
// line end in its value, which the reader replaces; a tag longer than any
// the program writes), understood() turns false and only the XML reader,
// reading the whole document, gives its values.
//
// The values the kept document gives (AbstractMetaDescriptor::readXmlValues)
// are those of the whole one, but for a fault in what is left out (text
// outside the records, a comment outside them, a bounded text past its
// cut), which is no longer seen. Any thread.
class SettingsTextScan
{
    Q_DECLARE_TR_FUNCTIONS(SettingsTextScan)

public:
    struct Records
    {
        // Exact name -> type name of the records read.
        QHash<QString, QString> types;
        // Free texts read no further than boundedCharacters characters.
        QSet<QString> bounded;
        qsizetype boundedCharacters = 0;
        // Free texts read whole, apart from the rest (none of the bounded).
        QSet<QString> apart;
    };
    // A free text as the XML reader gives it, cut where it is bounded.
    struct FreeText
    {
        QString record;
        QString text;
    };

    explicit SettingsTextScan(Records records);
    ~SettingsTextScan();
    SettingsTextScan(const SettingsTextScan &) = delete;
    SettingsTextScan &operator=(const SettingsTextScan &) = delete;

    // The next bytes of the document; nothing more is taken once the
    // document is not understood.
    void add(QByteArrayView block);
    // The kept document once every block was added; an unfinished tag at
    // the end is kept as it is, for the reader to find the fault.
    QByteArray finish();
    // False once the document holds what only the XML reader can judge, or
    // is refused.
    bool understood() const { return m_understood; }
    // Why the document is refused, nothing of it to be read by any reader;
    // empty while it is not.
    const QString &refusal() const { return m_refusal; }

    // The refusal of a document that declares a document type.
    static QString documentTypeRefusal();
    // Whether a whole document declares a document type before its first
    // element, which the XML reader would take (and expand the entities it
    // declares) before anything else.
    static bool declaresDocumentType(QStringView xml);

    // The kept document of a whole one; the whole one where it is not
    // understood.
    static QByteArray keptOf(QByteArrayView xml, const Records &records);

    // The free texts, in the document's order (a free text left unfinished
    // at the end is not among them). Once every block was added.
    QList<FreeText> takeFreeTexts();
    // The document's size, where it is known (a file's): a text read apart
    // that runs to megabytes is given room for the whole document at once
    // (memory it never fills is never used), instead of being copied again
    // and again as it grows.
    void setDocumentSize(qsizetype bytes) { m_documentSize = bytes; }

    // The text's first `characters` characters followed by "…" where it
    // goes on; never half a character of two code units.
    static QString cutText(const QString &text, qsizetype characters);

private:
    class Decoding;
    enum class Place {
        Outside, // text left out
        InRecord, // a record read whole
        InFreeText, // a free text decoded
    };
    // A markup whose content streams by (it may be of any length).
    enum class Section { None, Comment, Instruction, CharacterData };
    static QByteArrayView sectionStart(Section section);
    static QByteArrayView sectionEnd(Section section);

    // Takes what it can of the bytes: how many it took. The rest waits for
    // more (a tag not ended yet, the start of a markup).
    qsizetype scan(QByteArrayView data);
    void beginSection(Section section);
    void takeSectionText(QByteArrayView text);
    void endSection();
    // Character data, or the text of a section of it.
    void takeText(QByteArrayView text, bool section = false);
    void takeTag(QByteArrayView tag);
    void endFreeText(QByteArrayView tag);
    void notUnderstood() { m_understood = false; }
    void refuse(const QString &why)
    {
        m_refusal = why;
        m_understood = false;
    }

    Records m_records;
    QByteArray m_pending;
    QByteArray m_kept;
    Place m_place = Place::Outside;
    Section m_section = Section::None;
    QByteArray m_recordName; // of InRecord and InFreeText
    QString m_record;
    int m_depth = 0; // InRecord: elements of its name open; InFreeText: child elements open
    bool m_apart = false; // the free text is read apart
    std::unique_ptr<Decoding> m_decoding;
    QList<FreeText> m_freeTexts;
    bool m_understood = true;
    QString m_refusal;
    // A tag was met: the prolog, where a document type stands, is over.
    bool m_inElements = false;
    qsizetype m_documentSize = 0;
};
