#pragma once

class QTableWidget;

// Sizing of the editors' tables of spin boxes and fields.
class EditorTables
{
public:
    // Each column as wide as its title and its widest cell widget need, and
    // at least `minimumColumnWidth`; the table asks for room for every
    // column, so nothing is cut off or scrolled sideways.
    static void fitColumns(QTableWidget *table, int minimumColumnWidth);
};
