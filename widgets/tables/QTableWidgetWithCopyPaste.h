#pragma once

#include <QStringList>
#include <QTableWidget>

class QKeyEvent;

// A table widget that copies its selected cells to the clipboard both as an
// HTML table (which spreadsheet programs paste cell by cell, keeping line
// breaks inside a cell) and as tab-separated text, and, when allowed, pastes
// tab-separated text from the clipboard, replacing all rows.
//
// Pasting refuses, with a message box and without changing the table, text
// that is not a rectangular block of cells or whose column count differs
// from the table's. Clipboard data that also carries HTML (as a
// spreadsheet's copy, and this table's own, do) is not pasted.
//
// GUI thread only.
class QTableWidgetWithCopyPaste : public QTableWidget
{
    Q_OBJECT
public:
    QTableWidgetWithCopyPaste(int rows, int columns, QWidget *parent = nullptr);
    explicit QTableWidgetWithCopyPaste(QWidget *parent = nullptr);

    // Off at first.
    void allowPaste(bool allow) { pasteAllowed = allow; }
    bool isPasteAllowed() const { return pasteAllowed; }

public slots:
    // Copy and (when allowed) Paste key sequences of the platform act here;
    // every other key goes to the table.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void copy();
    void paste();
    QModelIndexList sortedSelection() const;
    // The clipboard texts of the selected cells, in row then column order:
    // tab-separated plain text and the HTML table. Both empty without a
    // selection.
    QString selectionAsText() const;
    QString selectionAsHtml() const;
    // The cells of tab-separated text, row by row: one row per line (a line
    // feed ends a line; the last line needs none). Empty, with a translated
    // reason in *error, when the text is no block of cells or its column
    // count is not `columns`.
    static QList<QStringList> parseBlock(const QString &text, int columns, QString *error);

    bool pasteAllowed = false;
};
