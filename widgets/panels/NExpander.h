#pragma once

#include "NRectangle.h"

#include <QColor>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// A collapsible panel: a coloured header row whose flat, checkable button
// carries the title and a chevron (down while expanded, right while
// collapsed), and below it an inner area shown only while expanded. A click
// on the header toggles it. A new expander is expanded.
//
// GUI thread only.
class NExpander : public NRectangle
{
    Q_OBJECT
public:
    explicit NExpander(QString header = QString(), QColor background = Qt::white,
                       QColor headerBackground = QColor(0xCC, 0xCC, 0xCC), QWidget *parent = nullptr);

    bool isExpanded() const { return expandedState; }

    // Into the one cell of the inner grid; a second widget shares that cell.
    void setInnerWidget(QWidget *widget);
    void setHeader(QString text);
    // The widget fills the header button, which loses its text.
    void setHeaderWidget(QWidget *widget);
    // After the button, in the header row.
    void setExtraWidget(QWidget *widget);
    void setHeaderBackgroundColor(QColor colour);
    // The width is cut to whole pixels.
    void setHeaderStyle(QColor background, QColor border, float borderWidth);
    void setHeaderTextColor(QColor colour);
    void setHeaderContentMargins(int margin);
    void setHeaderContentMargins(int left, int top, int right, int bottom);
    void setInnerContentMargins(int margin);
    void setInnerContentMargins(int left, int top, int right, int bottom);

    QPushButton *headerButton() const { return button; }
    NRectangle *headerRectangle() const { return header; }

public slots:
    // Applies the state and signals on every call, also when it is the
    // current one, so a receiver can re-sync from it.
    void changeState(bool isExpanded);
    void expand() { changeState(true); }
    void collapse() { changeState(false); }

signals:
    void expanded();
    void collapsed();
    void changedState(bool expanded);

private:
    bool expandedState = true;
    QWidget *innerContainer = nullptr;
    QPushButton *button = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QHBoxLayout *headerLayout = nullptr;
    QGridLayout *innerGrid = nullptr;
    NRectangle *header = nullptr;
};
