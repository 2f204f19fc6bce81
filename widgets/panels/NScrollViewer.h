#pragma once

#include <QWidget>

class NStackPanel;
class QGridLayout;
class QLabel;
class QScrollArea;

// A scrollable NStackPanel with an optional placeholder (a widget laid over
// the scroll area) that shows exactly while the panel has no item. The
// kit's and the application's lists of cards and buttons are built on it.
//
// Items are owned as in NStackPanel: remove() hands one back unparented,
// clear() deletes them later; an item its owner deletes drops out and the
// placeholder follows. The viewer owns its placeholder; setting a new one
// deletes the old.
class NScrollViewer : public QWidget
{
    Q_OBJECT
public:
    explicit NScrollViewer(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);
    ~NScrollViewer() override;

    // As the stack panel's, then the placeholder follows.
    void add(QWidget *widget);
    void addWidget(QWidget *widget);
    void remove(QWidget *widget);
    void clear();

    int count() const;
    QWidget *itemAt(int index) const;
    // An index out of range is ignored.
    void setItemVisible(int index, bool visible);

    void setSpacing(int spacing);
    void setItemPadding(int all);
    void setItemPadding(int left, int top, int right, int bottom);
    void setItemAlignment(QWidget *widget, Qt::Alignment alignment);
    void setItemAlignmentByIndex(int index, Qt::Alignment alignment);

    // Replaces (and deletes) the placeholder; null leaves none.
    void setPlaceholderWidget(QWidget *widget, Qt::Alignment placement = Qt::AlignCenter);
    // A word-wrapping label as the placeholder; returned for further styling.
    QLabel *setPlaceholderText(const QString &text, Qt::Alignment placement = Qt::AlignCenter,
                               Qt::Alignment textAlignment = Qt::AlignCenter, QString objectName = QString(),
                               int margin = 0);

    // The scroll area's background and frame as a style sheet: the colour's
    // "#rrggbb" name (or "transparent"), a "Npx solid #rrggbb" border when the
    // width is above 0. blackContent paints the scrolled content black.
    void setBackgroundAndBorder(QColor background, unsigned char borderWidth, QColor borderColour,
                                bool blackContent = false);
    void setBackground(QColor background, bool blackContent = false);
    // With false: viewer and content fully transparent, no frame.
    void setTransparentBackground(bool blackContent = false);

    QScrollArea *getScrollArea() const;
    NStackPanel *getStackPanel() const;

public slots:
    // The placeholder, if any, is visible exactly while there is no item.
    void checkPlaceholder();

private:
    QScrollArea *scrollArea = nullptr;
    NStackPanel *stackPanel = nullptr;
    QWidget *placeholder = nullptr;
    QGridLayout *grid = nullptr;
};
