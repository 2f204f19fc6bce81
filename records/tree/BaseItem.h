#pragma once

#include "ConnectionHelper.h"

#include <QSet>
#include <QStringList>
#include <QTreeWidgetItem>

class QTreeWidget;
class RecordsTableWidget;

// A row of the records tree: the root (the records folder), a folder, a
// record or a segment of a record. Rows know their texts, icon and flags,
// keep the table's checked sets up to date when they are checked, and order
// themselves for the tree's sorting.
//
// Every row but the root carries a check box in column 3, painted by the
// tree's delegate from the row's data (RecordsTableWidget::addCheckBox). A
// click on it is a click on the row and only code changes it; its state,
// the row's selection and the row's membership in the table's checked set
// of its kind are set together by markChecked().
class BaseItem : public QTreeWidgetItem
{
public:
    enum class Kind { Root, Folder, Record, Segment };

    BaseItem(QTreeWidget *tree, RecordsTableWidget *table, const QStringList &texts, Kind kind);
    ~BaseItem() override;

    Kind kind() const { return m_kind; }

    // Checks or unchecks the row; records and folders pass it on to every
    // row below them. The root does nothing.
    virtual void setChecked(bool checked) = 0;

    // Selection, check box and set membership of this row, together.
    void markChecked(bool checked, QSet<BaseItem *> &set);
    // Adds the child with its check box where the tree's order puts it;
    // returns it.
    QTreeWidgetItem *addChildWithCheckBox(QTreeWidgetItem *child);
    // Adds the child where the tree's order puts it among this row's
    // children.
    void insertSorted(QTreeWidgetItem *child);
    // Whether the tree's present order (operator<, turned by the header's
    // sort indicator) shows a before b. The tree sorts its rows itself
    // (RecordsTreeWidget): rows are added where they belong, so that a row
    // added to a tree of thousands never sorts them all again.
    static bool comesBefore(const QTreeWidget *tree, const QTreeWidgetItem *a, const QTreeWidgetItem *b);
    // The column-0 icon drawn for the current theme, redrawn on every theme
    // change while the row lives.
    void setThemeIcon(const QString &path);

    // Folders before records, then names by column 0 from A to Z in UTF-16
    // code-unit order, whatever column is sorted; segments of a record in the
    // order of its segment list. The relation is written the
    // other way round, since the header's default indicator is descending.
    bool operator<(const QTreeWidgetItem &other) const override;

    // setChecked on every child, in order.
    void checkChildren(bool checked);

    QTreeWidget *tree = nullptr;
    RecordsTableWidget *table = nullptr;
    ConnectionHelper connections;

private:
    Kind m_kind;
};
