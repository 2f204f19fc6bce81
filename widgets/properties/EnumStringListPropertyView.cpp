/*
 * Offers a fixed list of texts in a combo box for a property that holds either the chosen text or,
 * when its type is not QString, the index of the choice. Items carry their index into choices as
 * data, which a pick turns into the value to write. metaValueChanged() goes the other way with
 * signals blocked.
 */
#include "EnumStringListPropertyView.h"

#include "AbstractMetaDescription.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListView>

EnumStringListPropertyView::EnumStringListPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
    , indexMode(description->typeName != QLatin1String("QString"))
    , choices(description->choices)
{
    comboBox = new QComboBox;
    comboBox->setView(new QListView);
    for (int i = 0; i < choices.size(); ++i)
        comboBox->addItem(QCoreApplication::translate("Generic", choices.at(i).toLocal8Bit().constData()), i);
    // Adding the first item to an empty combo box selects it, so a value that matches no choice
    // has to set -1 to show nothing. Coming before the connection, this writes nothing.
    comboBox->setCurrentIndex(positionOf(description->getValue()));

    // Both modes write from the position: the shown text is a translation,
    // which is not one of the choices under a catalogue.
    QComboBox *box = comboBox;
    connections << connect(comboBox, &QComboBox::currentIndexChanged, this, [this, box](int position) {
        // Clearing the selection reports -1, which stands for no choice and is not written.
        if (position < 0)
            return;
        const int choice = box->itemData(position).toInt();
        if (indexMode)
            this->description->setValue(choice);
        else if (choice >= 0 && choice < choices.size())
            this->description->setValue(choices.at(choice));
    });
    layout->insertWidget(0, comboBox);
    metaValueChanged(description->getValue());
}

QWidget *EnumStringListPropertyView::getEditor()
{
    return comboBox;
}

void EnumStringListPropertyView::nullifyEditor()
{
    dropEditor(comboBox);
    comboBox = nullptr;
}

bool EnumStringListPropertyView::isIndexMode() const
{
    return indexMode;
}

// With three choices in index mode, 2 gives 2, while 3 or a value that is not a number gives -1.
// In text mode indexOf() gives -1 for an unlisted text.
int EnumStringListPropertyView::positionOf(const QVariant &value) const
{
    if (indexMode) {
        bool ok = false;
        const int position = value.toInt(&ok);
        return ok && position >= -1 && position < choices.size() ? position : -1;
    }
    return choices.indexOf(value.toString());
}

void EnumStringListPropertyView::metaValueChanged(QVariant value)
{
    if (indexMode) {
        bool ok = false;
        const int position = value.toInt(&ok);
        if (comboBox && ok && position >= -1 && position < comboBox->count()) {
            const QSignalBlocker blocker(comboBox);
            comboBox->setCurrentIndex(position);
        }
        if (description->hasDefault)
            setDefaultButtonChecked(ok && position == description->defaultText.toInt());
        return;
    }
    const QString text = value.toString();
    const int position = choices.indexOf(text);
    // An unlisted text leaves the selection as it was.
    if (comboBox && position >= 0) {
        const QSignalBlocker blocker(comboBox);
        comboBox->setCurrentIndex(position);
    }
    if (description->hasDefault)
        setDefaultButtonChecked(text == description->defaultText);
}
