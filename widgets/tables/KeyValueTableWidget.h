#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class QGridLayout;
class QTableWidget;
class QTableWidgetItem;

// Edits the pairs of a small text file in a two-column table (key, value) and
// rewrites the file after every stored change. One empty row always follows
// the pairs: a key typed there adds a pair.
//
// The pairs file: for each pair, in key order, the key on one line and the
// value on the next (UTF-8, the platform's line ends). Nothing is escaped, so
// keys and values are single lines. A file that cannot be read gives an empty
// table; one that cannot be written keeps the changes in memory (a console
// entry says so).
//
// Renaming a key adds a pair under the new text; the old pair stays. Delete
// on a key cell drops the pair from the table at once and from the file at
// the next save.
class KeyValueTableWidget : public QWidget
{
    Q_OBJECT
public:
    KeyValueTableWidget(const QString &filePath, bool saveOnDestroy, QWidget *parent = nullptr);
    // Rewrites the file when saveOnDestroy was given.
    ~KeyValueTableWidget() override;

    QMap<QString, QString> pairs() const { return pairMap; }
    QTableWidget *table() const { return tableWidget; }

signals:
    // After every stored change and after every key press the widget gets.
    void dataChanged();

public slots:
    // Takes the row's pair into the map and rewrites the file.
    void onCellChanged(int row, int col);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void load();
    void save();

    QMap<QString, QString> pairMap;
    QString filePath;
    bool saveOnDestroy;
    QTableWidget *tableWidget;
    QString currentKey;
    QString currentValue;
    QTableWidgetItem *keyItem = nullptr;
    QTableWidgetItem *valueItem = nullptr;
    QGridLayout *grid;
};
