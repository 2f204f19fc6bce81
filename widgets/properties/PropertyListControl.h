#pragma once

#include "BasePropertyListWidget.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

class AbstractMetaDescription;
class AbstractSettings;
class QGridLayout;
class QLayout;

// The property grid: edits a settings object as rows of header and typed
// view, grouped under category labels, and shows or hides each row as the
// properties its VisibleBound conditions name change. Also used for a single
// property placed in a tool bar or panel.
//
// Positions given to the add/layout operations refer to the inner grid
// (getLayout()). GUI thread only.
class PropertyListControl : public BasePropertyListWidget
{
    Q_OBJECT
public:
    enum ViewMode {
        AllCategories = 0,         // every category, in a transparent scroll area
        SingleCategory = 1,        // the category called name, in a scroll area
        SingleProperty = 2,        // the property called name, embedded, no spacing
        AllCategoriesEmbedded = 3  // as AllCategories, without a scroll area
    };
    Q_ENUM(ViewMode)

    // name is the category (SingleCategory) or property (SingleProperty);
    // an unknown one leaves the grid empty. The settings object must outlive
    // the grid.
    PropertyListControl(AbstractSettings *settings, const QString &name = QString(),
                        ViewMode mode = AllCategories, QWidget *parent = nullptr);
    // One row for one description, without visibility conditions.
    explicit PropertyListControl(AbstractMetaDescription *description, QWidget *parent = nullptr);
    ~PropertyListControl() override;

    void addWidgetToFirstRow(QWidget *widget, int column, Qt::Alignment alignment = Qt::Alignment());
    // Opens a new row after the last one.
    void addWidgetToLastRow(QWidget *widget, int column, Qt::Alignment alignment = Qt::Alignment());
    // A negative row means the last existing row (in the scrolling modes the
    // empty row that takes the spare height).
    void addWidgetToLayout(QWidget *widget, int row, int column, int rowSpan = 1, int columnSpan = 1,
                           Qt::Alignment alignment = Qt::Alignment());
    void addLayoutToFirstRow(QLayout *layout, int column, Qt::Alignment alignment = Qt::Alignment());
    void addLayoutToLastRow(QLayout *layout, int column, Qt::Alignment alignment = Qt::Alignment());
    void addLayoutToLayout(QLayout *layout, int row, int column, int rowSpan = 1, int columnSpan = 1,
                           Qt::Alignment alignment = Qt::Alignment());
    QGridLayout *getLayout() const;

    // The widest size hint in the header column (headers and category
    // labels); 0 for an empty grid.
    int getHeaderColumnWidth() const;
    // A negative width lifts the limit.
    void setMaximumHeaderColumnWidth(int width);
    void setMinimumEditorWidth(int width);
    void setPadding(int padding);
    void setPadding(int left, int top, int right, int bottom);

    // Names match ignoring case; each returns false and changes nothing when
    // no row has the name (showHeader also when the row has no header).
    bool showHeader(const QString &name, bool show);
    // Drops the row's editor and puts widget in front of the default button.
    bool substituteEditor(const QString &name, QWidget *widget);
    // The old header leaves the grid and is deleted; a null widget leaves
    // the row without a header.
    bool substituteHeader(const QString &name, QWidget *widget, Qt::Alignment alignment = Qt::Alignment());

    // SingleCategory only: conditions hide rows only while this is on.
    // Turning it on evaluates every conditional row at once; turning it off
    // stops later evaluations but shows no hidden row again.
    void setManageCategoryVisibility(bool on);
    // SingleCategory: rows without conditions plus conditional rows the last
    // evaluation showed.
    int visibleProperties() const;

    QSize sizeHint() const override;

signals:
    void propertyVisibilityChanged(int visibleProperties);
    void manageCategoryVisibilityChanged();

private:
    void buildSingleCategory();
    void buildAllCategories(AbstractSettings *settings);
    void placeInner(QWidget *inner);
    // Evaluates the row's conditions, stores the answer in the description's
    // currentlyShown and shows or hides the row's two cells.
    void applyRowVisibility(AbstractMetaDescription *description, int row);
    void evaluateRowVisibility(AbstractMetaDescription *description, int row,
                               const QList<AbstractMetaDescription *> &category);
    void evaluateCategoryRowVisibility(AbstractMetaDescription *description, int row,
                                       const QList<AbstractMetaDescription *> &category);
    int rowIndex(const QString &name) const;

    QString name;
    QHash<QString, int> categoryRows;
    ViewMode viewMode = AllCategories;
    QGridLayout *innerGrid = nullptr;
    bool manageCategoryVisibility = false;
    int shownConditionalCount = 0;
    int unconditionalCount = 0;
};
