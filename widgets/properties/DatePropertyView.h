#pragma once

#include "BasePropertyView.h"

class QDateEdit;

// A date with a calendar pop-up. A date-and-time property shows its date
// and takes the picked date (at midnight). The default button does not
// follow the value.
class DatePropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    DatePropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    void nullifyEditor() override;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    QDateEdit *editor = nullptr;
};
