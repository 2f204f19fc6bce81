/*
 * Lets the user edit a key/value file in place, with one row of text editors per key and a last
 * row for a new one. Edits to existing rows go to the file at once, with the file's signals
 * blocked so that the row being typed in is not rebuilt. Removing or adding a key leaves the
 * signals on, so the file's report can reach rebuild. keyEditors, valueEditors and deleteButtons
 * run in parallel: one index names the same row in all three and in the table. Every write reports
 * its outcome to checkSaved.
 */
#include "KeyValueWidget.h"

#include "KeyValueFile.h"
#include "MessageBoxes.h"
#include "StyleHelper.h"
#include "TextEditAdapter.h"
#include "UIHelper.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextDocument>

namespace {

const int MinimumRowHeight = 30;

TextEditAdapter *newEditor(const QString &text)
{
    auto *editor = new TextEditAdapter;
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setWordWrapMode(QTextOption::NoWrap);
    editor->setLineWrapMode(QTextEdit::NoWrap);
    // Set before the caller connects anything, so the first text does not count as an edit.
    editor->setPlainText(text);
    return editor;
}

// Height that shows the whole document without scrolling. Lines do not wrap, so a long line brings
// the horizontal bar, which needs room once it is visible; before the editor is shown isVisible is
// false and the bar is left out.
int heightNeeded(const QTextEdit *editor)
{
    const QScrollBar *bar = editor->horizontalScrollBar();
    return int(editor->document()->size().height()) + 6 + (bar->isVisible() ? bar->height() : 0);
}

} // namespace

KeyValueWidget::KeyValueWidget(KeyValueFile *file, QWidget *parent)
    : QWidget(parent)
    , connections(QStringLiteral("KeyValueWidget rows"))
    , tableWidget(new QTableWidget)
    , file(file)
{
    // The editors are white in a light theme; a dark one writes light text,
    // so there they take the theme's field colour instead.
    StyleHelper::Link(this, [this] {
        const QString field = StyleHelper::ThemeColor(QStringLiteral("--n-field-bg"), Qt::white).name();
        setStyleSheet(QStringLiteral("QTextEdit { border: 1px solid %1; background: %1; margin: 2px; } "
                                     "QTextEdit:focus { border: 1px solid #258}")
                          .arg(StyleHelper::Instance()->isDark() ? field : QStringLiteral("#FFF")));
    });
    setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(tableWidget, 0, 0);

    tableWidget->setColumnCount(3);
    tableWidget->setWordWrap(true);
    tableWidget->verticalHeader()->hide();
    QHeaderView *header = tableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    tableWidget->setColumnWidth(2, 16);

    if (file) {
        // Queued: a value set from elsewhere shows once the setter's caller
        // is done, not in the middle of it.
        connect(file, &KeyValueFile::valueChanged, this, &KeyValueWidget::refreshValue, Qt::QueuedConnection);
        connect(file, &KeyValueFile::itemsChanged, this, &KeyValueWidget::rebuild);
        connect(file, &KeyValueFile::loaded, this, &KeyValueWidget::rebuild);
    }
    rebuild();
}

void KeyValueWidget::rebuild()
{
    qDebug() << "Rebuilding";
    // Cut first: the rows' widgets are released below (hidden now, deleted
    // later), and nothing they still emit may reach this widget.
    connections.clear();
    tableWidget->clear();
    tableWidget->setRowCount(0);
    keyEditors.clear();
    valueEditors.clear();
    deleteButtons.clear();

    // clear() took the header labels away too, so they are set on each rebuild.
    tableWidget->setHorizontalHeaderLabels({tr("Ключ"), tr("Значение"), QString()});
    tableWidget->setColumnWidth(2, 30);
    if (!file)
        return;
    const QList<QString> keys = file->keys();
    for (const QString &key : keys)
        addKeyRow(key);
    // Has to stay the last row: its text handler finds the row through rowCount() - 1.
    addNewKeyRow();
}

void KeyValueWidget::addKeyRow(const QString &key)
{
    const int row = tableWidget->rowCount();
    tableWidget->setRowCount(row + 1);
    TextEditAdapter *keyEditor = newEditor(key);
    TextEditAdapter *valueEditor = newEditor(file->getValue(key));
    QPushButton *deleteButton =
        UIHelper::GenerateSvgButton(QStringLiteral(":/icons/delete.svg"), QSize(24, 24), QSize(30, 30));
    // The icon's dark ink would vanish on a dark row.
    StyleHelper::SetButtonIcon(deleteButton, QStringLiteral(":/icons/delete.svg"));
    auto *buttonCell = new QWidget;
    UIHelper::InsertToWidget(buttonCell, deleteButton, 0, Qt::AlignLeft | Qt::AlignTop);

    connections << connect(deleteButton, &QPushButton::clicked, this, [this, keyEditor] {
        if (file)
            checkSaved(file->removeKey(keyEditor->toPlainText()));
    });
    connections << connect(keyEditor, &QTextEdit::textChanged, this, [this, keyEditor] { onKeyEdited(keyEditor); });
    connections << connect(keyEditor, &TextEditAdapter::focusGained, this, [this, keyEditor] {
        const int at = int(keyEditors.indexOf(keyEditor));
        tableWidget->selectRow(at);
        showDeleteButtonOf(at);
    });
    connections << connect(valueEditor, &TextEditAdapter::focusGained, this,
                           [this, valueEditor] { showDeleteButtonOf(int(valueEditors.indexOf(valueEditor))); });
    // A new width can bring or remove the horizontal bar and so change the height needed. While
    // the row is being built the editor is not in valueEditors yet; indexOf then gives -1, and
    // fitRowHeight ignores a negative row.
    connections << connect(valueEditor, &TextEditAdapter::resized, this, [this, valueEditor] {
        const int at = int(valueEditors.indexOf(valueEditor));
        fitRowHeight(at, {keyEditors.value(at), valueEditor});
    });
    connections << connect(valueEditor, &QTextEdit::textChanged, this, [this, keyEditor, valueEditor] {
        const int at = int(valueEditors.indexOf(valueEditor));
        fitRowHeight(at, {keyEditors.value(at), valueEditor});
        if (!file)
            return;
        bool saved;
        {
            // Keeps the file from reporting this edit back to the widget; the block covers
            // whatever the file emits during the write, for its other listeners too. The scope
            // ends before checkSaved, so a message box does not run while the file is silenced.
            const QSignalBlocker blocker(file.data());
            saved = file->setValue(keyEditor->toPlainText(), valueEditor->toPlainText());
        }
        checkSaved(saved);
    });

    tableWidget->setCellWidget(row, 0, keyEditor);
    tableWidget->setCellWidget(row, 1, valueEditor);
    tableWidget->setCellWidget(row, 2, buttonCell);
    deleteButton->hide();
    keyEditors.append(keyEditor);
    valueEditors.append(valueEditor);
    deleteButtons.append(deleteButton);
    fitRowHeight(row, {keyEditor, valueEditor});
}

void KeyValueWidget::addNewKeyRow()
{
    const int row = tableWidget->rowCount();
    tableWidget->setRowCount(row + 1);
    // Not added to keyEditors, so getMapFromTable leaves a half-typed new key out of the file.
    TextEditAdapter *keyEditor = newEditor(QString());
    keyEditor->setPlaceholderText(tr("Новый"));
    auto *buttonCell = new QWidget;
    auto *rowLayout = new QHBoxLayout(buttonCell);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *addButton = new QPushButton(tr("+"));
    addButton->setFixedSize(30, 30);
    rowLayout->addWidget(addButton, 0, Qt::AlignLeft | Qt::AlignTop);

    connections << connect(keyEditor, &QTextEdit::textChanged, this, [this, keyEditor, addButton] {
        const QString trimmed = keyEditor->toPlainText().trimmed();
        // Compared without outer blanks: with "name" in the file, "name " turns red and hides the
        // button.
        const bool exists = file && file->containsKey(trimmed);
        keyEditor->setStyleSheet(exists && !trimmed.isEmpty() ? QStringLiteral("color: red") : QString());
        addButton->setVisible(!trimmed.isEmpty() && !exists);
        fitRowHeight(tableWidget->rowCount() - 1, {keyEditor});
    });
    connections << connect(addButton, &QPushButton::clicked, this, [this, keyEditor] {
        // The file reports the new key, and the table is rebuilt.
        if (file)
            checkSaved(file->setValue(keyEditor->toPlainText(), QString()));
    });

    tableWidget->setCellWidget(row, 0, keyEditor);
    tableWidget->setCellWidget(row, 1, buttonCell);
    tableWidget->setVerticalHeaderItem(row, new QTableWidgetItem(QString()));
    addButton->hide();
    fitRowHeight(row, {keyEditor});
}

// Renames by handing the file the whole table as a map, in which the old key no longer occurs.
// With rows a=1 and b=2, typing a into ac sends {ac: 1, b: 2}. A text the file already holds as a
// key is not sent: turning a into b only colours the editor, and this edit writes nothing.
void KeyValueWidget::onKeyEdited(QTextEdit *keyEditor)
{
    const int at = int(keyEditors.indexOf(keyEditor));
    fitRowHeight(at, {keyEditor, valueEditors.value(at)});
    if (!file)
        return;
    const QString key = keyEditor->toPlainText();
    const bool taken = file->containsKey(key);
    if (!taken) {
        bool saved;
        {
            // Without the block an itemsChanged from setMap would rebuild the table and take away
            // the editor under the cursor.
            const QSignalBlocker blocker(file.data());
            saved = file->setMap(getMapFromTable());
        }
        checkSaved(saved);
    }
    keyEditor->setStyleSheet(taken ? QStringLiteral("color: red") : QString());
}

void KeyValueWidget::showDeleteButtonOf(int row)
{
    for (int index = 0; index < deleteButtons.size(); ++index)
        deleteButtons.at(index)->setVisible(index == row);
}

void KeyValueWidget::fitRowHeight(int row, QList<QTextEdit *> editors)
{
    // Callers look editors up with value(), which gives null for an index outside the list.
    editors.removeAll(nullptr);
    if (row < 0 || editors.isEmpty())
        return;
    int height = MinimumRowHeight;
    for (const QTextEdit *editor : editors)
        height = qMax(height, heightNeeded(editor));
    // Both editors of a row take the larger height: needs of 22 and 58 give 58 for each.
    for (QTextEdit *editor : editors)
        editor->setFixedHeight(height);
    tableWidget->resizeRowToContents(row);
}

// Runs after the change that asked for it, so the row may have been renamed or removed by then;
// without a match nothing happens. The value is read from the file now, so several waiting calls
// all show the latest one.
void KeyValueWidget::refreshValue(const QString &key)
{
    if (!file)
        return;
    for (int index = 0; index < keyEditors.size(); ++index) {
        if (keyEditors.at(index)->toPlainText() != key)
            continue;
        QTextEdit *valueEditor = valueEditors.at(index);
        const QString value = file->getValue(key);
        // Setting the same text again would only move the cursor.
        if (valueEditor->toPlainText() != value)
            valueEditor->setPlainText(value);
        return;
    }
}

QMap<QString, QString> KeyValueWidget::getMapFromTable() const
{
    QMap<QString, QString> map;
    for (int index = 0; index < keyEditors.size(); ++index)
        map.insert(keyEditors.at(index)->toPlainText(), valueEditors.at(index)->toPlainText());
    return map;
}

// Announces each failure through saveFailed but shows one box per run of them: fail, fail,
// success, fail emits three signals and shows two boxes.
void KeyValueWidget::checkSaved(bool saved)
{
    if (saved) {
        warnedOfFailure = false;
        return;
    }
    const QString fileName = file ? file->filename() : QString();
    emit saveFailed(fileName);
    // Edits save at every keystroke: one warning per run of failures.
    if (warnedOfFailure)
        return;
    // Raised before the box opens, so a save that fails while it is open adds no second box.
    warnedOfFailure = true;
    MessageBoxRequest request;
    request.icon = QMessageBox::Warning;
    request.title = tr("Cannot save");
    request.text = tr("The changes could not be written to \"%1\".").arg(fileName);
    // The reason as the file layer gave it (a full disk, no right to write).
    if (file && !file->saveError().isEmpty())
        request.text += QLatin1Char('\n') + file->saveError();
    request.parent = this;
    MessageBoxes::current().exec(request);
}
