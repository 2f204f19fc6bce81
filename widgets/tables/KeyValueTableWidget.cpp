/*
 * Keeps a sorted map as the stored state and the table as its view. load fills both from the file;
 * after that a cell change runs onCellChanged, which puts the row's pair into the map, saves the
 * whole map and emits dataChanged. The Delete key either empties a value, which takes that same
 * path, or removes the pair from map and table without saving.
 */
#include "KeyValueTableWidget.h"

#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "RegularFile.h"

#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTextStream>

KeyValueTableWidget::KeyValueTableWidget(const QString &filePath, bool saveOnDestroy, QWidget *parent)
    : QWidget(parent)
    , filePath(filePath)
    , saveOnDestroy(saveOnDestroy)
    , tableWidget(new QTableWidget(1, 2))
    , grid(new QGridLayout(this))
{
    tableWidget->setHorizontalHeaderLabels({tr("Key/Name"), tr("Value")});
    grid->addWidget(tableWidget, 0, 0);
    // Loaded before cellChanged is connected; otherwise each filled cell would store its
    // half-built row and rewrite the file.
    load();
    connect(tableWidget, &QTableWidget::cellChanged, this, &KeyValueTableWidget::onCellChanged);
}

KeyValueTableWidget::~KeyValueTableWidget()
{
    // The table goes after this object's members; an editor it closes on
    // the way out must not store into them.
    disconnect(tableWidget, nullptr, this, nullptr);
    // Also brings to the file a key removed by Delete that no later edit has saved.
    if (saveOnDestroy)
        save();
}

void KeyValueTableWidget::load()
{
    QFile file(filePath);
    if (file.exists() && RegularFile::open(file, QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            const QString key = stream.readLine();
            // An odd last line is a key with an empty value. A key that occurs twice keeps its
            // last value.
            const QString value = stream.atEnd() ? QString() : stream.readLine();
            pairMap.insert(key, value);
        }
    }
    int row = 0;
    for (auto it = pairMap.cbegin(); it != pairMap.cend(); ++it, ++row) {
        tableWidget->setItem(row, 0, new QTableWidgetItem(it.key()));
        tableWidget->setItem(row, 1, new QTableWidgetItem(it.value()));
        // Grows the table one row ahead of the fill: the pair in row 0 makes two rows, so row 1
        // exists for the next pair or stays empty for typing.
        tableWidget->setRowCount(row + 2);
    }
}

void KeyValueTableWidget::save()
{
    QString text;
    QTextStream stream(&text);
    // An empty value still takes its own line; load depends on the strict alternation of key and
    // value.
    for (auto it = pairMap.cbegin(); it != pairMap.cend(); ++it)
        stream << it.key() << '\n' << it.value() << '\n';
    stream.flush();
#ifdef Q_OS_WIN
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
#endif
    // Replaced whole, so that a crash or a full disk mid-write leaves the
    // previous pairs rather than a cut file.
    QString error;
    if (!FileUtilities::replaceFile(filePath, text.toUtf8(), &error))
        GlobalConsole::writeItem(QStringLiteral("Cannot save the pairs file \"%1\": %2").arg(filePath, error),
                                 QStringLiteral("KeyValueTableWidget"));
}

void KeyValueTableWidget::onCellChanged(int row, int col)
{
    keyItem = tableWidget->item(row, 0);
    valueItem = tableWidget->item(row, 1);
    // A value typed before its key is held in the table only, and is stored once the key cell
    // changes.
    if (col != 0) {
        if (!keyItem)
            return;
        currentKey = keyItem->text();
        currentValue = valueItem ? valueItem->text() : QString();
    } else {
        currentKey = keyItem ? keyItem->text() : QString();
        currentValue = valueItem ? valueItem->text() : QString();
        if (row == tableWidget->rowCount() - 1)
            tableWidget->setRowCount(row + 2);
    }
    pairMap.insert(currentKey, currentValue);
    save();
    emit dataChanged();
}

void KeyValueTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        if (QTableWidgetItem *item = tableWidget->currentItem()) {
            if (item->column() != 0) {
                // The cell-changed signal stores the emptied value.
                item->setText(QString());
            } else {
                pairMap.remove(item->text());
                tableWidget->removeRow(item->row());
            }
        }
    }
    emit dataChanged();
}
