#pragma once

#include "NRectangle.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>

class NewVersionButton;
class Page;
class QGridLayout;
class QLabel;
class QPushButton;

// The row (or column) of page buttons of the main window. Every page gets one
// checkable button with its icon and title; a click checks it, unchecks the
// one checked before and announces the page through selected(). Other widgets
// (the main window's new-version notice) can share the row. Colours come from
// the theme, and the menu lays itself out again on every theme change, show
// and setter call. Adding pages or widgets does not lay them out; the next
// rebuild does.
//
// A disabled page button is hidden and takes no place in the row.
//
// GUI thread only.
class DravisoneMainMenu : public NRectangle
{
    Q_OBJECT
public:
    explicit DravisoneMainMenu(QWidget *parent = nullptr);
    // Cuts the watch on the caller's widgets before the children go, which
    // may be those widgets.
    ~DravisoneMainMenu() override;

    // The page's button, owned by the menu; null (and nothing added) for a
    // null page.
    QPushButton *addPage(Page *page, QIcon icon, QString title, QString tooltip);
    // A widget of the caller's in the row, after what was added before.
    void addWidget(QWidget *widget);
    // Clicks the page's button, so selected() follows; a page never added
    // changes nothing.
    void selectPage(Page *page);

    void setButtonHeight(int height);
    void setButtonPadding(int padding);
    void setIconsOnly(bool iconsOnly);

    int buttonHeight() const { return m_buttonHeight; }
    int buttonPadding() const { return m_buttonPadding; }
    bool iconsOnly() const { return m_iconsOnly; }
    Qt::Orientation orientation() const { return m_orientation; }
    QPushButton *buttonOf(Page *page) const { return m_pages.value(page); }
    QPushButton *currentButton() const { return m_current; }
    // The menu's own notice of a newer version, made by the first layout.
    NewVersionButton *newVersionButton() const { return m_newVersion; }
    QGridLayout *grid() const { return m_grid; }

public slots:
    // Lays the items out in that orientation; the same orientation again does
    // nothing unless rebuildAnyway.
    void changeOrientation(Qt::Orientation orientation, bool rebuildAnyway);
    void changeOrientation(Qt::Orientation orientation);

signals:
    void selected(Page *page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onThemeChanged();
    void rebuild();
    // Takes every item out of the grid (nothing is deleted) and resets its
    // stretches, so a rebuild starts from an empty grid.
    void clearGrid();
    void layOutHorizontally(const QString &idle, const QString &hover, const QString &checked);
    void layOutVertically(const QString &idle, const QString &hover, const QString &checked);
    void ensureNewVersionButton();
    // The one-blank label that follows a widget of the caller's in a row,
    // made once per widget.
    QLabel *spacerFor(QWidget *widget);

    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_items;
    QMap<Page *, QPushButton *> m_pages;
    QHash<QWidget *, QLabel *> m_spacers;
    QList<QMetaObject::Connection> m_itemWatches;
    QPushButton *m_current = nullptr;
    NewVersionButton *m_newVersion = nullptr;
    int m_buttonPadding = 10;
    int m_buttonHeight = 48;
    bool m_iconsOnly = false;
    Qt::Orientation m_orientation = Qt::Vertical;
};
