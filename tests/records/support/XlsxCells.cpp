/*
 * Reads a workbook by following the links between the parts of its zip archive: the workbook part
 * lists the sheets with relation ids, the relations part maps an id to a sheet part, and that part
 * holds the cells. Shared strings are loaded before the sheets, because a cell may hold only an
 * index into them. The parsing helpers keep no state, so the order of the steps lies in
 * readXlsxCells alone.
 */
#include "XlsxCells.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QXmlStreamReader>

namespace recordstest {

namespace {

// Makes the named entry the archive's current one, which the QuaZipFile on the same archive then
// opens, so entries are read one after another. On false *content keeps what it had.
bool readEntry(QuaZip &zip, const QString &name, QByteArray *content)
{
    if (!zip.setCurrentFile(name))
        return false;
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    file.close();
    return true;
}

// The text of every <si> of the shared strings, runs joined.
QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (inItem && reader.isStartElement() && reader.name() == QLatin1String("t")) {
            // Reads on to the closing tag of the run, so the runs "Mean" and " RR" of one item
            // become "Mean RR".
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            // An empty item is appended too: cells refer to items by position, and a skipped one
            // would shift those after it.
            strings.append(current);
            inItem = false;
        }
    }
    return strings;
}

QMap<QString, QString> sheetCells(const QByteArray &xml, const QStringList &shared)
{
    QMap<QString, QString> cells;
    QXmlStreamReader reader(xml);
    QString reference, type, value;
    bool inCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("c")) {
            inCell = true;
            reference = reader.attributes().value(QLatin1String("r")).toString();
            type = reader.attributes().value(QLatin1String("t")).toString();
            value.clear();
        } else if (inCell && reader.isStartElement()
                   && (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t"))) {
            value += reader.readElementText();
        } else if (inCell && reader.isEndElement() && reader.name() == QLatin1String("c")) {
            inCell = false;
            // The text so far is then an index from zero: "2" becomes the third shared string, and
            // an index past the list gives an empty one.
            if (type == QLatin1String("s"))
                value = shared.value(value.toInt());
            cells.insert(reference, value);
        }
    }
    return cells;
}

} // namespace

bool readXlsxCells(const QString &path, XlsxCells *workbook, QString *error)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = QStringLiteral("not a zip archive");
        return false;
    }
    QByteArray workbookXml, relations, sharedXml;
    if (!readEntry(zip, QStringLiteral("xl/workbook.xml"), &workbookXml)
        || !readEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &relations)) {
        *error = QStringLiteral("no workbook part");
        return false;
    }
    // The result is not checked, since a workbook without shared strings may lack this part; the
    // list then stays empty.
    readEntry(zip, QStringLiteral("xl/sharedStrings.xml"), &sharedXml);
    const QStringList shared = sharedStrings(sharedXml);

    QMap<QString, QString> targets; // relation id -> part
    QXmlStreamReader links(relations);
    while (!links.atEnd()) {
        links.readNext();
        if (links.isStartElement() && links.name() == QLatin1String("Relationship"))
            targets.insert(links.attributes().value(QLatin1String("Id")).toString(),
                           links.attributes().value(QLatin1String("Target")).toString());
    }

    *workbook = XlsxCells();
    QXmlStreamReader reader(workbookXml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("workbookView")) {
            workbook->activeSheet = reader.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (reader.name() == QLatin1String("sheet")) {
            const QString name = reader.attributes().value(QLatin1String("name")).toString();
            QString id;
            // Compares the name without its namespace prefix, so r:id matches whatever the prefix,
            // while sheetId does not.
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toString();
            }
            QString part = targets.value(id);
            // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both give
            // "xl/worksheets/sheet1.xml", the form of the archive's entry names.
            part = part.startsWith(QLatin1Char('/')) ? part.mid(1) : QStringLiteral("xl/") + part;
            QByteArray sheetXml;
            if (!readEntry(zip, part, &sheetXml)) {
                *error = QStringLiteral("sheet part missing: ") + part;
                return false;
            }
            workbook->sheets.append(name);
            workbook->cells.insert(name, sheetCells(sheetXml, shared));
        }
    }
    // The loop ends on malformed XML as well as at the document's end; this tells the two apart.
    if (reader.hasError()) {
        *error = reader.errorString();
        return false;
    }
    return true;
}

} // namespace recordstest
