#pragma once

#include "BasePropertyView.h"

class QPlainTextEdit;

// A text of several lines, without wrapping. Typing writes the whole text
// one event-loop turn later. The default button does not follow the value.
class MultilinePropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    MultilinePropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    void nullifyEditor() override;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    QPlainTextEdit *editor = nullptr;
};
