#pragma once

#include "BasePropertyView.h"

class QLineEdit;

// A text in a line edit that grows with its text (an EditableLabel), or a
// plain line edit that takes the row's width with the special type
// "Stretch". Typing writes the field's text one event-loop turn later.
class StringPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    StringPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    // Also cuts the view's link to the property: the view then no longer
    // follows the value at all.
    void nullifyEditor() override;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    QLineEdit *editor = nullptr;
};
