#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class KeyValueFile;
class QTableWidget;
class QTextEdit;

// Edits a KeyValueFile as a table: per key a multi-line key editor, a
// multi-line value editor and a delete button (shown while the row has the
// focus), and a last row where a new key is typed and added with "+".
//
// Edits of keys and values go straight into the file with its signals
// blocked, so the table is not rebuilt under the user's hands; adding and
// deleting keys go through the file's signals and rebuild the whole table.
// The file saves itself (atomically); a save that fails is reported with
// saveFailed() and, once until a save succeeds again, a warning naming the
// file.
//
// The file is not owned; it must outlive the widget or the widget stops
// editing when it goes.
class KeyValueWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KeyValueWidget(KeyValueFile *file, QWidget *parent = nullptr);

    // For each key row, the key editor's text mapped to the value editor's;
    // of two rows showing the same key the later wins.
    QMap<QString, QString> getMapFromTable() const;

    QTableWidget *table() const { return tableWidget; }

signals:
    // A change could not be written to the file named.
    void saveFailed(QString fileName);

public slots:
    // Builds the table anew from the file.
    void rebuild();

private:
    void addKeyRow(const QString &key);
    void addNewKeyRow();
    void onKeyEdited(QTextEdit *keyEditor);
    void showDeleteButtonOf(int row);
    void fitRowHeight(int row, QList<QTextEdit *> editors);
    void refreshValue(const QString &key);
    // Reports a save that failed; a successful one re-arms the warning.
    void checkSaved(bool saved);

    ConnectionHelper connections;
    QList<QTextEdit *> keyEditors;
    QList<QTextEdit *> valueEditors;
    QList<QWidget *> deleteButtons;
    QTableWidget *tableWidget;
    QPointer<KeyValueFile> file;
    bool warnedOfFailure = false;
};
