#include "MultilineKeyValueTable.h"

#include "LineEditAdapter.h"
#include "MessageBoxes.h"
#include "TextEditAdapter.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>

MultilineKeyValueTable::MultilineKeyValueTable(QWidget *parent)
    : QTableWidget(parent)
{
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Key"), tr("Value")});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void MultilineKeyValueTable::addPair(const QString &key, const QString &value)
{
    insertMultilineRow(rowCount(), key, value);
}

void MultilineKeyValueTable::insertMultilineRow(int row, const QString &key, const QString &value)
{
    row = qBound(0, row, rowCount());
    insertRow(row);
    keys.insert(row, key);
    values.insert(key, value);

    auto *keyEditor = new LineEditAdapter;
    keyEditor->setText(key);
    auto *valueEditor = new TextEditAdapter;
    valueEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    valueEditor->setWordWrapMode(QTextOption::NoWrap);
    valueEditor->setLineWrapMode(QTextEdit::NoWrap);
    valueEditor->setPlainText(value);

    // Rows move as others are inserted and removed, so each editor looks its
    // row up when it fires. A removed row's editors are hidden (which takes
    // their focus) before they are deleted; they find no row and do nothing.
    editorConnections << connect(keyEditor, &LineEditAdapter::focusGained, this, [this, keyEditor] {
        const int at = rowOf(keyEditor, 0);
        if (at >= 0)
            setCurrentCell(at, 0);
    });
    editorConnections << connect(keyEditor, &LineEditAdapter::focusLost, this, [this, keyEditor] {
        const int at = rowOf(keyEditor, 0);
        if (at >= 0)
            checkRename(at);
    });
    editorConnections << connect(valueEditor, &TextEditAdapter::focusGained, this, [this, valueEditor] {
        const int at = rowOf(valueEditor, 1);
        if (at >= 0)
            setCurrentCell(at, 1);
    });
    editorConnections << connect(valueEditor, &TextEditAdapter::focusLost, this, [this, valueEditor] {
        const int at = rowOf(valueEditor, 1);
        if (at < 0)
            return;
        values.insert(keys.at(at), valueEditor->toPlainText());
        emit changed();
    });
    editorConnections << connect(valueEditor, &TextEditAdapter::textChanged, this,
                                 [this, valueEditor] { fitValueEditor(valueEditor); });

    setCellWidget(row, 0, keyEditor);
    setCellWidget(row, 1, valueEditor);
    // The value was set before the editor was watched: a multi-line value
    // would otherwise show one line until its first edit.
    fitValueEditor(valueEditor);
}

void MultilineKeyValueTable::fitValueEditor(QTextEdit *valueEditor)
{
    const int at = rowOf(valueEditor, 1);
    if (at < 0)
        return;
    const QScrollBar *bar = valueEditor->horizontalScrollBar();
    valueEditor->setFixedHeight(int(valueEditor->document()->size().height())
                                + (bar->isVisible() ? bar->height() : 0));
    resizeRowToContents(at);
}

void MultilineKeyValueTable::removeMultilineRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    removeRow(row);
    const QString key = keys.takeAt(row);
    // Another row may show the same key (addPair does not look); its value
    // stays.
    if (!keys.contains(key))
        values.remove(key);
}

QString MultilineKeyValueTable::valueByKey(const QString &key) const
{
    return values.value(key);
}

QList<QString> MultilineKeyValueTable::getKeys() const
{
    return keys;
}

int MultilineKeyValueTable::rowOf(const QWidget *editor, int column) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (cellWidget(row, column) == editor)
            return row;
    }
    return -1;
}

void MultilineKeyValueTable::checkRename(int row)
{
    auto *keyEditor = qobject_cast<LineEditAdapter *>(cellWidget(row, 0));
    if (!keyEditor)
        return;
    const QString oldKey = keys.at(row);
    const QString newKey = keyEditor->text();
    if (oldKey == newKey)
        return;
    if (values.contains(newKey)) {
        MessageBoxRequest request;
        request.icon = QMessageBox::Warning;
        request.title = tr("Key already exists!");
        request.text = tr("Define different key!");
        request.parent = this;
        // A shown box runs an event loop of its own, in which the row may go.
        QPointer<LineEditAdapter> editor = keyEditor;
        MessageBoxes::current().exec(request);
        if (editor)
            editor->setFocus();
        return;
    }
    values.insert(newKey, values.value(oldKey));
    // Another row may still show the old key (addPair does not look).
    if (keys.count(oldKey) == 1)
        values.remove(oldKey);
    keys[row] = newKey;
    emit changed();
}
