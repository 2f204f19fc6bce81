#pragma once

#include "BasePropertyView.h"

class QColorDialog;
class QLabel;
class QPushButton;

// A colour: a 20 x 20 swatch (over a checkerboard, so transparency shows)
// that opens a colour dialog, and the colour's code beside it. The dialog
// offers the alpha channel when the special type contains "Alpha". One
// dialog per view: a second click brings the open one back to the front.
class ColorPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    ColorPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    // The swatch button; the code label stays when it is dropped.
    QWidget *getEditor() override;
    void nullifyEditor() override;

    QLabel *getCodeLabel() const;
    // Null until the swatch was first clicked.
    QColorDialog *getColorDialog() const;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openDialog();

    QPushButton *colorButton = nullptr;
    QLabel *codeLabel = nullptr;
    QColorDialog *colorDialog = nullptr;
};
