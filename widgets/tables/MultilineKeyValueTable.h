#pragma once

#include "ConnectionHelper.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class QTextEdit;

// Edits pairs held in memory: each row a single-line key editor and a
// multi-line value editor (cell widgets). A value is taken when its editor
// loses the focus; a key is renamed when its editor loses the focus, unless
// another row has that key already (a warning says so and the editor gets
// the focus back).
//
// Editors find their row when they fire; an editor whose row was removed
// does nothing.
class MultilineKeyValueTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit MultilineKeyValueTable(QWidget *parent = nullptr);

    // Appends a row, whether or not the key is there already.
    void addPair(const QString &key, const QString &value);
    // A row index outside 0 .. rowCount() inserts at the nearer end.
    void insertMultilineRow(int row, const QString &key, const QString &value);
    // Removes the row and its pair; emits nothing. An index outside the table
    // changes nothing.
    void removeMultilineRow(int row);

    // Empty for a key that is not there.
    QString valueByKey(const QString &key) const;
    // In row order.
    QList<QString> getKeys() const;

signals:
    // After a value was taken from its editor and after a key was renamed.
    void changed();

private:
    // The row whose cell in that column holds the editor; -1 when none does.
    int rowOf(const QWidget *editor, int column) const;
    void checkRename(int row);
    // The editor as tall as its lines, and its row with it.
    void fitValueEditor(QTextEdit *valueEditor);

    QStringList keys;
    QHash<QString, QString> values;
    // Cut before the table's base tears the editors down, so that nothing
    // they emit then reaches the members above.
    ConnectionHelper editorConnections;
};
