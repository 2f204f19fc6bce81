/*
 * Binds a line edit to a text property in both directions. Typing goes out through a queued write,
 * and metaValueChanged brings values in with the editor's signals blocked, so a shown value is not
 * queued as an edit.
 */
#include "StringPropertyView.h"

#include "AbstractMetaDescription.h"
#include "EditableLabel.h"

#include <QHBoxLayout>
#include <QPointer>

StringPropertyView::StringPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    if (description->specialType == QLatin1String("Stretch")) {
        editor = new QLineEdit;
    } else {
        editor = new EditableLabel;
        editor->setFocusPolicy(Qt::ClickFocus);
        // Connected by name because editor is held as a QLineEdit pointer, a class without
        // resizeByContents; textEdited fires for typing, not for setText.
        connections << connect(editor, SIGNAL(textEdited(QString)), editor, SLOT(resizeByContents()));
    }
    editor->setPlaceholderText(placeholder());
    // The text is read when the write runs, so keystrokes queued together
    // write the latest text each time, never an older one after a newer.
    connections << connect(editor, &QLineEdit::textChanged, this, [this] { editUnwritten = true; });
    connections << connect(
        editor, &QLineEdit::textChanged, this,
        [this] {
            editUnwritten = false;
            if (editor)
                this->description->setValue(editor->text());
        },
        Qt::QueuedConnection);
    editor->setMinimumWidth(50);
    layout->insertWidget(0, editor, 100);
    if (defaultButton)
        layout->setStretch(1, 0);
    metaValueChanged(description->getValue());
}

QWidget *StringPropertyView::getEditor()
{
    return editor;
}

void StringPropertyView::nullifyEditor()
{
    if (!editor)
        return;
    // A write already queued still runs after this and finds editor null.
    connections.clear();
    dropEditor(editor);
    editor = nullptr;
}

void StringPropertyView::metaValueChanged(QVariant value)
{
    const QString text = value.toString();
    // Leaving an equal text alone keeps the cursor in place while typing.
    if (editor && editor->text() != text) {
        const QSignalBlocker blocker(editor);
        editor->setText(text);
    }
    setDefaultButtonChecked(description->defaultText == text);
}
