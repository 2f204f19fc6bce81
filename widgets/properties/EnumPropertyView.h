#pragma once

#include "BasePropertyView.h"

class QComboBox;

// The keys of an enum property in a combo box, translated with the enum's
// name as context, optionally with an icon per key ("Icon" + key class info,
// recoloured in the dark theme) and an icon size ("IconSize").
class EnumPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    EnumPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    void nullifyEditor() override;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    QComboBox *editor = nullptr;
};
