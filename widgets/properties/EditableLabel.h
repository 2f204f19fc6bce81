#pragma once

#include <QLineEdit>

// A line edit as wide as its text (plus the text margins and 10 pixels,
// never below the minimum width it had before it first fitted itself), so a
// short value does not take a whole row. A long one (a subject of thousands
// of characters) takes half of the screen's width at most, so what stands
// beside the field stays on the screen; while the field is not edited it
// shows the text's beginning ending in an ellipsis then (textCut()).
// Connect textEdited() to resizeByContents() to follow typing.
class EditableLabel : public QLineEdit
{
    Q_OBJECT
public:
    explicit EditableLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether the field is too narrow for its whole text.
    bool textCut() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private slots:
    // Fixes the width at the size hint (in a drop-down's panel, no wider
    // than the panel's room) and lets the parent take the change.
    void resizeByContents();

private:
    // The beginning of the text as the line edit shows it (line ends and
    // other control characters as spaces), as much as a line holds.
    QString shownBeginning() const;
    // Where the line edit draws its text.
    QRect textRoom() const;

    // Fixing the width also sets the minimum width; the floor is kept
    // aside, or the field could only ever grow.
    int floorWidth = -1;
    // The line edit paints itself (its own scrolling follows that).
    bool plainPaint = false;
    // The last paint showed the text cut.
    bool cutShown = false;
};
