#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QString>
#include <QWidget>

class AbstractMetaDescription;
class BasePropertyView;
class QGridLayout;
struct PropertyGroups;

// Base of the property editors: one header and one typed view per row, the
// choice of view for a property, one visibility condition against the
// current values, the editors' tab order and row-wide operations.
class BasePropertyListWidget : public QWidget
{
    Q_OBJECT
public:
    struct PropertyWidgetInfo
    {
        QString name;
        QWidget *header = nullptr;
        QWidget *editor = nullptr;
        int row = 0;
    };

    explicit BasePropertyListWidget(QWidget *parent = nullptr);
    ~BasePropertyListWidget() override;

    PropertyWidgetInfo getWidgetInfo(int index) const;
    PropertyWidgetInfo getWidgetInfo(const QString &name) const;
    void hideItems(const QList<QString> &names);
    void showItems(const QList<QString> &names, bool show);
    void setAutoFocus(bool on);
    virtual void setEditorsEnabled(bool enabled);
    void setFocusAt(int index);
    void setFocusAt(const PropertyWidgetInfo &info);
    void setFocusAt(const QString &name);
    void setFocusAtFirst();
    void showDefaultButtons(bool show);
    void showHeaders(bool show);

protected:
    // Returns the grid row used, or -1 (nothing added) without a description or grid.
    int addPropertyToLayout(AbstractMetaDescription *description, QGridLayout *targetGrid);
    // Always returns a view; columnSpan tells how many grid columns it takes.
    BasePropertyView *getPropertyView(AbstractMetaDescription *description, int &columnSpan);
    // Whether one VisibleBound entry holds for the current value of the
    // property it names; an entry naming no shown property holds.
    bool checkVisibility(const QString &propertyName, const QString &condition) const;
    void reorderTabOrder();
    void showEvent(QShowEvent *event) override;

    QGridLayout *grid = nullptr;
    QList<PropertyWidgetInfo> rows;
    ConnectionHelper connections;
    PropertyGroups *groups = nullptr;
    bool autoFocus = true;
};
