#pragma once

#include "BaseItem.h"

// The top row: the records folder. Accepts drops; cannot be selected,
// dragged or checked, and has no check box.
class RootItem : public BaseItem
{
public:
    RootItem(QTreeWidget *tree, RecordsTableWidget *table);
    void setChecked(bool checked) override;
};
