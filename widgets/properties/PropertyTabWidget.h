#pragma once

#include "BasePropertyListWidget.h"

#include <QList>
#include <QString>

class AbstractSettings;
class PropertyListControl;
class QTabWidget;

// Edits a whole settings object as one tab per category, each a property
// grid of that category with its visibility conditions on. A tab whose grid
// shows no row is hidden until a condition brings a row back.
class PropertyTabWidget : public BasePropertyListWidget
{
    Q_OBJECT
public:
    // A null settings object gives an empty widget. The settings object
    // must outlive the widget.
    explicit PropertyTabWidget(AbstractSettings *settings, QWidget *parent = nullptr);
    ~PropertyTabWidget() override;

    // A tab of the caller's; it is not one of the category tabs.
    void addTab(const QString &title, QWidget *widget);
    // Into the grid of the category tab at that position; a negative row
    // means the grid's last row. Nothing for a position that holds no
    // category tab or a null widget.
    void addWidgetToLayout(int tab, QWidget *widget, int row, int column, int rowSpan = 1, int columnSpan = 1,
                           Qt::Alignment alignment = Qt::Alignment());
    QTabWidget *getTabWidget() const;
    // Moves the tab of that raw category text (ignoring case) to position
    // to; with makeCurrent the tab that now sits where it was becomes
    // current. Nothing for an unknown category.
    void moveTab(const QString &category, int to, bool makeCurrent);
    void setEditorsEnabled(bool enabled) override;
    void setPadding(int padding);
    // The number of category tabs.
    int tabCount() const;
    // The first tab whose shown title matches ignoring case, else -1.
    int tabIndex(const QString &text) const;

private:
    QList<PropertyListControl *> controls;
    QTabWidget *tabWidget = nullptr;
};
