/*
 * Keeps the worksheets in the order they were added, with the index of the current one, and passes
 * cell, width and chart calls on to that sheet. addSheet is the one way in: it settles a valid,
 * unused name before the sheet is made, and remembers the name asked for so that selectSheet can
 * find the sheet by it later. saveAs hands the sheets in that order to an XlsxFileWriter.
 */
#include "XlsxDocument.h"

#include "TextHelper.h"
#include "XlsxChart.h"
#include "XlsxFileWriter.h"
#include "XlsxWorksheet.h"

#include <algorithm>

namespace {

bool isForbiddenInSheetName(QChar c)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    return c.unicode() < 0x20 || forbidden.contains(c);
}

QString validSheetName(const QString &asked)
{
    QString name = asked;
    for (QChar &c : name) {
        if (isForbiddenInSheetName(c))
            c = QLatin1Char('_');
    }
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // Reached with an empty name also when the text held nothing but apostrophes.
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    name = TextHelper::cutToLength(name, XlsxDocument::MaxSheetNameLength);
    // Cutting may leave an apostrophe at the end.
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name;
}

} // namespace

XlsxDocument::XlsxDocument(QObject *parent) : QObject(parent)
{
}

// Defined here because destroying the unique_ptr members needs the complete XlsxWorksheet, which
// the header only declares.
XlsxDocument::~XlsxDocument() = default;

QString XlsxDocument::uniqueSheetName(const QString &asked) const
{
    const QString base = validSheetName(asked);
    const QStringList taken = sheetNames();
    if (!taken.contains(base, Qt::CaseInsensitive))
        return base;
    for (int number = 2;; ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        // The base is cut to leave room for the suffix: with " (2)" it keeps at most 27 of the 31
        // characters. Each candidate is checked again, since a cut name may itself be taken.
        const QString candidate =
            TextHelper::cutToLength(base, MaxSheetNameLength - suffix.size()) + suffix;
        if (!taken.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
}

XlsxWorksheet *XlsxDocument::addSheet(const QString &name)
{
    // An empty name is numbered by position: the third sheet asks for "Sheet3".
    const QString asked = name.isEmpty() ? QStringLiteral("Sheet%1").arg(m_sheets.size() + 1) : name;
    SheetEntry entry;
    entry.sheet = std::make_unique<XlsxWorksheet>(uniqueSheetName(asked));
    entry.askedName = asked;
    m_sheets.push_back(std::move(entry));
    m_current = int(m_sheets.size()) - 1;
    m_currentJustAdded = true;
    return m_sheets.back().sheet.get();
}

bool XlsxDocument::selectSheet(const QString &name)
{
    // After adding "Data" twice, the second sheet is called "Data (2)", yet selectSheet("Data")
    // stays on it. The flag is set only by addSheet, so m_current is a valid index whenever it is
    // true.
    if (m_currentJustAdded && m_sheets[m_current].askedName == name)
        return true;
    const auto select = [this](auto matches) {
        for (size_t i = 0; i < m_sheets.size(); ++i) {
            if (matches(m_sheets[i])) {
                m_current = int(i);
                m_currentJustAdded = false;
                return true;
            }
        }
        return false;
    };
    // Each pass goes through all the sheets before the next one starts, so an exact match late in
    // the list wins over an earlier one that differs in case.
    return select([&](const SheetEntry &e) { return e.sheet->name() == name; })
        || select([&](const SheetEntry &e) {
               return e.sheet->name().compare(name, Qt::CaseInsensitive) == 0;
           })
        || select([&](const SheetEntry &e) { return e.askedName == name; });
}

QStringList XlsxDocument::sheetNames() const
{
    QStringList names;
    for (const SheetEntry &entry : m_sheets)
        names.append(entry.sheet->name());
    return names;
}

XlsxWorksheet *XlsxDocument::currentWorksheet() const
{
    return m_current >= 0 ? m_sheets[m_current].sheet.get() : nullptr;
}

XlsxWorksheet *XlsxDocument::sheet(const QString &name) const
{
    for (const SheetEntry &entry : m_sheets) {
        // Exact match only, unlike selectSheet: the name has to be the one the sheet got, not the
        // one asked for.
        if (entry.sheet->name() == name)
            return entry.sheet.get();
    }
    return nullptr;
}

bool XlsxDocument::write(int row, int column, const QVariant &value)
{
    // addSheet makes the new sheet current, so the pointer used below is not null.
    if (!currentWorksheet())
        addSheet(QStringLiteral("Sheet1"));
    return currentWorksheet()->write(row, column, value);
}

QVariant XlsxDocument::read(int row, int column) const
{
    const XlsxWorksheet *current = currentWorksheet();
    return current ? current->read(row, column) : QVariant();
}

XlsxCellRange XlsxDocument::dimension() const
{
    const XlsxWorksheet *current = currentWorksheet();
    return current ? current->dimension() : XlsxCellRange();
}

bool XlsxDocument::autosizeColumnWidth()
{
    XlsxWorksheet *current = currentWorksheet();
    return current && current->autosizeColumnWidth();
}

XlsxChart *XlsxDocument::insertChart(int row, int column, const QSize &size)
{
    XlsxWorksheet *current = currentWorksheet();
    return current ? current->insertChart(row, column, size) : nullptr;
}

bool XlsxDocument::saveAs(const QString &path)
{
    std::vector<const XlsxWorksheet *> sheets;
    for (const SheetEntry &entry : m_sheets)
        sheets.push_back(entry.sheet.get());
    XlsxFileWriter writer;
    // Without sheets m_current is -1; the writer is given 0 instead.
    const bool saved = writer.save(sheets, path, std::max(m_current, 0));
    // Copied because the writer ends with this call; each save replaces the text of the one
    // before.
    m_errorString = writer.errorString();
    return saved;
}
