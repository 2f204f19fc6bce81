#pragma once

#include "BasePropertyView.h"

#include <QStringList>

class QComboBox;

// A drop-down over the choices the owning code put into the description,
// each shown translated (context "Generic"). A text property stores the
// chosen choice itself, untranslated; any other stores its position.
class EnumStringListPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    EnumStringListPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    QWidget *getEditor() override;
    void nullifyEditor() override;

    bool isIndexMode() const;

protected slots:
    void metaValueChanged(QVariant value) override;

private:
    // The position of the stored value among the choices, or -1.
    int positionOf(const QVariant &value) const;

    QComboBox *comboBox = nullptr;
    bool indexMode = false;
    QStringList choices;
};
