/*
 * Edits a text property in a plain-text box, marking each change as unwritten at once and writing
 * it through a queued slot, while values coming from the property are loaded with signals blocked.
 */
#include "MultilinePropertyView.h"

#include "AbstractMetaDescription.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>

MultilinePropertyView::MultilinePropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    editor = new QPlainTextEdit;
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setPlaceholderText(placeholder());
    // Reads the text when the write runs (see StringPropertyView).
    connections << connect(editor, &QPlainTextEdit::textChanged, this, [this] { editUnwritten = true; });
    // Runs from the event loop, after the direct connection above has set the flag; the editor may
    // have been dropped by then, hence the null check.
    connections << connect(
        editor, &QPlainTextEdit::textChanged, this,
        [this] {
            editUnwritten = false;
            if (editor)
                this->description->setValue(editor->toPlainText());
        },
        Qt::QueuedConnection);
    layout->insertWidget(0, editor);
    metaValueChanged(description->getValue());
}

QWidget *MultilinePropertyView::getEditor()
{
    return editor;
}

void MultilinePropertyView::nullifyEditor()
{
    dropEditor(editor);
    editor = nullptr;
}

void MultilinePropertyView::metaValueChanged(QVariant value)
{
    const QString text = value.toString();
    // Loading resets the cursor and the undo history, so an equal text is left alone.
    if (editor && editor->toPlainText() != text) {
        const QSignalBlocker blocker(editor);
        editor->setPlainText(text);
    }
}
