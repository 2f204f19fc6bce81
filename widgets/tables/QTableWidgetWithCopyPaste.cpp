/*
 * Turns the selection into clipboard data and clipboard text back into rows. Key presses start
 * both directions. Copying sorts the selected indexes and joins them into HTML and plain text;
 * pasting parses the whole text before it touches a cell, so refused input leaves the table as it
 * was. A pasted block sets the row count but has to match the column count.
 */
#include "QTableWidgetWithCopyPaste.h"

#include "MessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>

namespace {

// Opens the first row and cell too, so selectionAsHtml() adds only what stands between cells. The
// br style keeps a line break within its spreadsheet cell.
const QLatin1String htmlStart("<html><style>br{mso-data-placement:same-cell;}</style><table><tr><td>");

QString cellText(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString();
}

// Cell text is plain text: markup characters are escaped so that a cell such
// as "a<b" stays one cell, and every line break stays inside its cell.
QString htmlCell(const QModelIndex &index)
{
    // Escaping comes first; the other way round, the inserted br tags would be escaped as well.
    return cellText(index).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

} // namespace

QTableWidgetWithCopyPaste::QTableWidgetWithCopyPaste(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
}

QTableWidgetWithCopyPaste::QTableWidgetWithCopyPaste(QWidget *parent) : QTableWidget(parent) {}

QModelIndexList QTableWidgetWithCopyPaste::sortedSelection() const
{
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    // The selection model promises no order, and both joiners compare an index only with the one
    // before it to tell a new row from a new column.
    std::sort(indexes.begin(), indexes.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    return indexes;
}

QString QTableWidgetWithCopyPaste::selectionAsText() const
{
    const QModelIndexList indexes = sortedSelection();
    QString text;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        // Separators mark a change, not a distance: selected cells in columns 0 and 2 of one row
        // are joined by a single tab.
        if (i > 0)
            text += indexes[i].row() != indexes[i - 1].row() ? QLatin1Char('\n') : QLatin1Char('\t');
        text += cellText(indexes[i]);
    }
    return text;
}

QString QTableWidgetWithCopyPaste::selectionAsHtml() const
{
    const QModelIndexList indexes = sortedSelection();
    if (indexes.isEmpty())
        return QString();
    QString html = htmlStart;
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        if (i > 0)
            html += indexes[i].row() != indexes[i - 1].row() ? QLatin1String("</td></tr><tr><td>")
                                                             : QLatin1String("</td><td>");
        html += htmlCell(indexes[i]);
    }
    // Left open, as spreadsheet programs take it.
    html += QLatin1String("</td></tr>");
    return html;
}

QList<QStringList> QTableWidgetWithCopyPaste::parseBlock(const QString &text, int columns, QString *error)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // The line feed that ends the last line starts no row of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();

    QList<QStringList> rows;
    for (const QString &line : std::as_const(lines))
        rows << line.split(QLatin1Char('\t'));

    // split() yields at least one element even for empty text, so first() exists. Empty text would
    // then pass as one empty cell, hence the isEmpty() test below.
    const qsizetype width = rows.first().size();
    const bool block = !text.isEmpty()
                       && std::all_of(rows.cbegin(), rows.cend(),
                                      [width](const QStringList &row) { return row.size() == width; });
    QString reason;
    if (!block)
        reason = tr("Invalid clipboard data, unable to perform paste operation.");
    else if (width != columns)
        reason = tr("Invalid clipboard data, incorrect number of columns.");
    if (error)
        *error = reason;
    return reason.isEmpty() ? rows : QList<QStringList>();
}

void QTableWidgetWithCopyPaste::copy()
{
    if (selectionModel()->selectedIndexes().isEmpty())
        return;
    auto *data = new QMimeData;
    data->setHtml(selectionAsHtml());
    data->setText(selectionAsText());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void QTableWidgetWithCopyPaste::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasHtml())
        return;

    QString error;
    const QList<QStringList> rows = parseBlock(QApplication::clipboard()->text(), columnCount(), &error);
    if (!error.isEmpty()) {
        MessageBoxRequest request;
        request.icon = QMessageBox::Critical;
        request.title = tr("Error");
        request.text = error;
        request.parent = this;
        MessageBoxes::current().exec(request);
        return;
    }

    // Surplus rows go here. Every remaining cell gets a new item, as parseBlock() made each row
    // columnCount() wide; setItem() deletes the item it replaces.
    setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column)
            setItem(row, column, new QTableWidgetItem(rows[row][column]));
    }
}

void QTableWidgetWithCopyPaste::keyPressEvent(QKeyEvent *event)
{
    // Returns before the base class, whose own copy handling would overwrite the clipboard with
    // the current cell's text.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (pasteAllowed && event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
