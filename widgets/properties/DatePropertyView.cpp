/*
 * Edits a property's date in a date box: a picked or typed date is written at once, and
 * metaValueChanged() shows the property's date without writing it back.
 */
#include "DatePropertyView.h"

#include "AbstractMetaDescription.h"

#include <QDateEdit>
#include <QHBoxLayout>

DatePropertyView::DatePropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    editor = new QDateEdit;
    editor->setCalendarPopup(true);
    QDateEdit *edit = editor;
    connections << connect(editor, &QDateEdit::dateChanged, editor, [description, edit](QDate date) {
        // Nothing the write sets off can make the box report again before it returns.
        const QSignalBlocker blocker(edit);
        description->setValue(date);
    });
    layout->insertWidget(0, editor);
    metaValueChanged(description->getValue());
}

QWidget *DatePropertyView::getEditor()
{
    return editor;
}

void DatePropertyView::nullifyEditor()
{
    dropEditor(editor);
    editor = nullptr;
}

void DatePropertyView::metaValueChanged(QVariant value)
{
    if (editor) {
        const QSignalBlocker blocker(editor);
        // setDate() ignores an invalid date, so a value without one leaves the date shown before.
        editor->setDate(value.toDate());
    }
}
