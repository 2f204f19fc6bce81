#pragma once

#include "BasePropertyView.h"

class QCheckBox;

// A check box without text; only the user's clicks write.
class BoolPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    BoolPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    // Deleted later: the call may come from the box's own click.
    void nullifyEditor() override;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    QCheckBox *editor = nullptr;
};
