#pragma once

#include <QLineEdit>

// A line edit as wide as its text (plus the text margins and 10 pixels,
// never below the minimum width it had before it first fitted itself), so a
// short value does not take a whole row. Connect textEdited() to
// resizeByContents() to follow typing.
class EditableLabel : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private slots:
    // Fixes the width at the size hint and lets the parent take the change.
    void resizeByContents();

private:
    // Fixing the width also sets the minimum width; the floor is kept
    // aside, or the field could only ever grow.
    int floorWidth = -1;
};
