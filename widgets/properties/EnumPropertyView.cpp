/*
 * Fills a combo box with the keys of the property's enum and keeps the shown key and the property
 * in step. Items carry their key's number as data, and both directions go by that number rather
 * than by position, so the enum's values may have gaps or be negative. The constructor connects
 * the box only after filling it, then lets metaValueChanged() select the property's own key.
 */
#include "EnumPropertyView.h"

#include "AbstractMetaDescription.h"
#include "MetaDescription.h"
#include "StyleHelper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaEnum>

EnumPropertyView::EnumPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    editor = new QComboBox;
    const QMetaEnum enumerator = description->enumerator();
    auto *meta = qobject_cast<MetaDescription *>(description);
    if (meta) {
        bool ok = false;
        const int size = meta->getClassInfo(QStringLiteral("IconSize")).toInt(&ok, 10);
        if (ok)
            editor->setIconSize(QSize(size, size));
    }
    QStringList icons;
    for (int i = 0; i < enumerator.keyCount(); ++i) {
        const char *key = enumerator.key(i);
        editor->addItem(QCoreApplication::translate(enumerator.name(), key), enumerator.value(i));
        // One entry per key, empty where there is no icon, keeps the list's indexes equal to the
        // item positions used when the icons are set.
        icons << (meta ? meta->getClassInfo(QStringLiteral("Icon") + QLatin1String(key)) : QString());
    }
    // Recoloured on every theme change: an icon inked for the light theme
    // vanishes on the dark background after a live switch.
    if (!icons.join(QString()).isEmpty()) {
        QComboBox *box = editor;
        StyleHelper::Link(editor, [box, icons] {
            for (int i = 0; i < icons.size() && i < box->count(); ++i) {
                if (!icons.at(i).isEmpty())
                    box->setItemIcon(i, StyleHelper::ColoredIcon(icons.at(i), QStringLiteral("#FFF"),
                                                                 QStringLiteral("#303030")));
            }
        });
    }
    // Before the connection, so nothing is written; a value that matches no
    // key leaves the last item shown.
    editor->setCurrentIndex(editor->count() - 1);
    QComboBox *box = editor;
    connections << connect(editor, &QComboBox::currentIndexChanged, editor, [description, box](int index) {
        // For keys numbered 1 and 4, picking the second item writes 4, not its position 1.
        description->setValue(box->itemData(index).toInt());
    });
    layout->insertWidget(0, editor);
    metaValueChanged(description->getValue());
}

QWidget *EnumPropertyView::getEditor()
{
    return editor;
}

void EnumPropertyView::nullifyEditor()
{
    dropEditor(editor);
    editor = nullptr;
}

void EnumPropertyView::metaValueChanged(QVariant value)
{
    const int number = value.toInt();
    if (editor) {
        for (int i = 0; i < editor->count(); ++i) {
            // The loop does not stop at a match: when two keys share a number, the later one ends
            // up shown.
            if (editor->itemData(i).toInt() == number && i != editor->currentIndex()) {
                const QSignalBlocker blocker(editor);
                editor->setCurrentIndex(i);
            }
        }
    }
    bool ok = false;
    // The default is looked up as a key name; an unknown name leaves ok false and the button
    // unchecked.
    const int defaultValue = description->enumerator().keyToValue(description->defaultText.toLatin1().constData(), &ok);
    setDefaultButtonChecked(ok && defaultValue == number);
}
