/*
 * Shows a colour property as a swatch button with its code beside it and edits it through a colour
 * dialog. A click on the swatch opens the dialog on the property's present colour; choosing one
 * writes it and then refreshes swatch, label and default button through metaValueChanged(). The
 * swatch may be dropped while the view lives on, so methods that use it after construction test
 * the pointer first.
 */
#include "ColorPropertyView.h"

#include "AbstractMetaDescription.h"
#include "PropertyPickers.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

ColorPropertyView::ColorPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    colorButton = new QPushButton;
    colorButton->setFixedSize(20, 20);
    colorButton->setAutoFillBackground(true);
    connections << connect(colorButton, &QPushButton::clicked, this, [this] { openDialog(); });

    codeLabel = new QLabel;

    auto *grid = new QGridLayout;
    grid->addWidget(colorButton, 0, 0);
    grid->addWidget(codeLabel, 0, 1);
    layout->insertLayout(0, grid);

    metaValueChanged(description->getValue());
}

QWidget *ColorPropertyView::getEditor()
{
    return colorButton;
}

void ColorPropertyView::nullifyEditor()
{
    if (!colorButton)
        return;
    disconnect(colorButton, nullptr, this, nullptr);
    // The button sits in the grid that the constructor put at index 0 of the row, so it is taken
    // out of that inner layout.
    if (QLayoutItem *item = layout->itemAt(0); item && item->layout())
        item->layout()->removeWidget(colorButton);
    delete colorButton;
    colorButton = nullptr;
    update();
}

QLabel *ColorPropertyView::getCodeLabel() const
{
    return codeLabel;
}

QColorDialog *ColorPropertyView::getColorDialog() const
{
    return colorDialog;
}

void ColorPropertyView::openDialog()
{
    // A dialog per click would pile up windows that each write when chosen;
    // the one dialog is brought back instead, set to the current value.
    if (!colorDialog) {
        colorDialog = new QColorDialog(this);
        // colorSelected() comes only when the user accepts, so trying out colours or cancelling
        // leaves the property as it was.
        connections << connect(colorDialog, &QColorDialog::colorSelected, this, [this](const QColor &colour) {
            description->setValue(colour);
            metaValueChanged(colour);
        });
    }
    colorDialog->setOption(QColorDialog::ShowAlphaChannel,
                           description->specialType.contains(QLatin1String("Alpha")));
    colorDialog->setCurrentColor(description->getValue().value<QColor>());
    PropertyPickers::current().showColorDialog(colorDialog);
}

void ColorPropertyView::metaValueChanged(QVariant value)
{
    const QString text = value.toString();
    if (colorButton) {
        colorButton->update();
        colorButton->setStyleSheet(QStringLiteral("border: 1px solid #000000; background-color:") + text
                                   + QLatin1Char(';'));
    }
    if (codeLabel)
        codeLabel->setText(text.toUpper());
    // Compared as colours, not as text, so "#FF0000" and "red" count as the same.
    setDefaultButtonChecked(value.value<QColor>() == QColor(description->defaultText));
}

void ColorPropertyView::paintEvent(QPaintEvent *event)
{
    BasePropertyView::paintEvent(event);
    if (!colorButton)
        return;
    // A checkerboard under the swatch, seen through a transparent colour.
    const QRect swatch = colorButton->geometry();
    // For the 20 x 20 swatch both halves are 10, so grey squares of 10 x 10 fill the top left and
    // bottom right quarters over white. The button is a child widget and paints afterwards, on
    // top.
    const int halfWidth = swatch.width() / 2;
    const int halfHeight = swatch.height() / 2;
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(swatch, Qt::white);
    painter.fillRect(QRect(swatch.topLeft(), QSize(halfWidth, halfHeight)), QColor(0xCC, 0xCC, 0xCC));
    painter.fillRect(QRect(swatch.topLeft() + QPoint(halfWidth, halfHeight), QSize(halfWidth, halfHeight)),
                     QColor(0xCC, 0xCC, 0xCC));
}
