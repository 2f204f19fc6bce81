/*
 * Sizes a table's columns to their contents, with a lower limit, and then makes the table wide
 * enough to show them all.
 */
#include "EditorTables.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

void EditorTables::fitColumns(QTableWidget *table, int minimumColumnWidth)
{
    table->resizeColumnsToContents();
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->columnWidth(c) < minimumColumnWidth)
            table->setColumnWidth(c, minimumColumnWidth);
    // A hidden row header takes no room, so it adds 0 to the width.
    const int header = table->verticalHeader()->isHidden() ? 0 : table->verticalHeader()->sizeHint().width();
    // Room for the vertical scroll bar too: a long montage scrolls down.
    table->setMinimumWidth(header + table->horizontalHeader()->length() + 2 * table->frameWidth()
                           + table->verticalScrollBar()->sizeHint().width());
}
