/*
 * Keeps page buttons and the caller's widgets in one list, in the order they were added, and lays
 * that list out in a single grid, from scratch each time. Both layout routines are reached through
 * the two-argument changeOrientation(), which empties the grid, sets stretches, reads the theme
 * colours and then fills a row or a column. Setters, theme changes and show events arrive there by
 * rebuild(), which keeps the current orientation. A click keeps one button checked and emits
 * selected(), and selectPage() takes the same path. Enabling or disabling a button shows in the
 * row only after the next rebuild.
 */
#include "DravisoneMainMenu.h"

#include "NewVersionButton.h"
#include "Page.h"
#include "StyleHelper.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

DravisoneMainMenu::DravisoneMainMenu(QWidget *parent)
    : NRectangle(QColor(QStringLiteral("#CCCCCC")), parent)
{
    setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    connect(StyleHelper::Instance(), &StyleHelper::changed, this, &DravisoneMainMenu::onThemeChanged);
    // Needs m_grid, because the rebuild it triggers empties and fills that grid at once. With no
    // items yet, this first pass still makes the new-version button.
    onThemeChanged();
}

DravisoneMainMenu::~DravisoneMainMenu()
{
    // The watches use m_items and m_spacers, which are already destroyed when the base class
    // deletes the children.
    for (const QMetaObject::Connection &watch : std::as_const(m_itemWatches))
        disconnect(watch);
}

QPushButton *DravisoneMainMenu::addPage(Page *page, QIcon icon, QString title, QString tooltip)
{
    if (!page)
        return nullptr;
    // The menu owns its buttons from the start: a button that stays disabled
    // never enters the grid and would otherwise have no owner.
    auto *button = new QPushButton(QLatin1Char(' ') + title, this);
    // No layout has placed the button yet; the next rebuild does so and sets its visibility from
    // its enabled state.
    button->hide();
    button->setToolTip(tooltip);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setCursor(Qt::PointingHandCursor);
    button->setCheckable(true);
    // The object name keeps the title, so a layout can restore the text after icons-only mode has
    // blanked it.
    button->setObjectName(title);
    connect(button, &QPushButton::clicked, this, [this, button, page] {
        if (m_current && m_current != button)
            m_current->setChecked(false);
        m_current = button;
        // A checkable button toggles itself when clicked, so a second click on the current one
        // would leave it unchecked without this.
        button->setChecked(true);
        button->update();
        emit selected(page);
    });
    m_pages.insert(page, button);
    m_items.append(button);
    return button;
}

void DravisoneMainMenu::addWidget(QWidget *widget)
{
    if (!widget)
        return;
    m_items.append(widget);
    // Drops the dying widget from the list, so that no later layout touches it. Here the pointer
    // serves only as a key.
    m_itemWatches << connect(widget, &QObject::destroyed, this, [this, widget] {
        m_items.removeAll(widget);
        if (QLabel *spacer = m_spacers.take(widget))
            delete spacer;
    });
}

void DravisoneMainMenu::selectPage(Page *page)
{
    if (!page)
        return;
    if (QPushButton *button = m_pages.value(page)) {
        // click() does nothing on a disabled button, so such a page is not selected.
        button->click();
        return;
    }
    qDebug() << "DRAVISONE MAIN MENU -> NO BUTTON FOR THIS PAGE" << page;
}

void DravisoneMainMenu::setButtonHeight(int height)
{
    m_buttonHeight = height;
    rebuild();
}

void DravisoneMainMenu::setButtonPadding(int padding)
{
    // Only the horizontal style uses this value; the vertical one has a fixed padding of 10px.
    m_buttonPadding = padding;
    rebuild();
}

void DravisoneMainMenu::setIconsOnly(bool iconsOnly)
{
    if (m_iconsOnly == iconsOnly)
        return;
    m_iconsOnly = iconsOnly;
    rebuild();
}

void DravisoneMainMenu::changeOrientation(Qt::Orientation orientation)
{
    changeOrientation(orientation, false);
}

void DravisoneMainMenu::showEvent(QShowEvent *event)
{
    NRectangle::showEvent(event);
    rebuild();
}

void DravisoneMainMenu::onThemeChanged()
{
    setBackground(StyleHelper::ThemeColor(QStringLiteral("--n-idle-bg"), Qt::white));
    rebuild();
}

void DravisoneMainMenu::rebuild()
{
    changeOrientation(m_orientation, true);
}

void DravisoneMainMenu::changeOrientation(Qt::Orientation orientation, bool rebuildAnyway)
{
    if (orientation == m_orientation && !rebuildAnyway)
        return;
    m_orientation = orientation;

    // Must come before the loop below, since it sets all stretches back to zero.
    clearGrid();
    const int pageCount = static_cast<int>(m_pages.size());
    for (int i = 0; i < pageCount; ++i) {
        m_grid->setRowStretch(i, 100);
        m_grid->setColumnStretch(i, 100);
    }
    const QString idle = StyleHelper::ThemeValue(QStringLiteral("--n-idle-bg"), QStringLiteral("#CCC"));
    const QString hover = StyleHelper::ThemeValue(QStringLiteral("--n-btn-bg"), QStringLiteral("#DDD"));
    const QString checked = StyleHelper::ThemeValue(QStringLiteral("--n-sub-bg"), QStringLiteral("#FFF"));
    if (orientation == Qt::Horizontal)
        layOutHorizontally(idle, hover, checked);
    else if (orientation == Qt::Vertical)
        layOutVertically(idle, hover, checked);
}

void DravisoneMainMenu::clearGrid()
{
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0); // the layout item only; its widget stays
    // A grid layout does not shrink when its items are taken out, so old stretches would carry
    // over into the next layout.
    for (int row = 0; row < m_grid->rowCount(); ++row)
        m_grid->setRowStretch(row, 0);
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, 0);
}

void DravisoneMainMenu::layOutHorizontally(const QString &idle, const QString &hover, const QString &checked)
{
    // The :checked rule stands after :hover, so a checked button keeps its colour under the mouse.
    const QString style = QStringLiteral("QPushButton { background: ") + idle
                          + QStringLiteral("; border: 0; text-align: center; padding: ")
                          + QString::number(m_buttonPadding)
                          + QStringLiteral("px; border-right: 1px solid #999; border-radius: 0 } "
                                           "QPushButton:hover { background: ")
                          + hover + QStringLiteral("; } QPushButton:checked { background: ") + checked
                          + QStringLiteral("; }");
    int j = 0;
    for (QWidget *item : std::as_const(m_items)) {
        if (auto *button = qobject_cast<QPushButton *>(item)) {
            if (button->isEnabled()) {
                button->setText(m_iconsOnly ? QString() : button->objectName());
                button->setFixedHeight(m_buttonHeight);
                m_grid->addWidget(button, 0, j);
                m_grid->setColumnStretch(j, 0);
                ++j;
            }
            button->setVisible(button->isEnabled());
        } else {
            m_grid->addWidget(item, 0, j);
            m_grid->addWidget(spacerFor(item), 0, j + 1);
        }
    }
    // Takes up the spare width. With four enabled page buttons alone, columns 0 to 3 drop from 100
    // to 0 and column 4 gets 100, so the buttons stay together on the left.
    m_grid->setColumnStretch(j, 100);
    setStyleSheet(style);

    ensureNewVersionButton();
    m_newVersion->setStyleSheet(QStringLiteral("margin: 0; text-align: center;"));
    // Setting the stretch of column j has already widened the grid to at least j + 1 columns, so
    // the last column lies past the page buttons: column 4 or later for four of them.
    m_grid->addWidget(m_newVersion, 0, m_grid->columnCount() - 1);
}

void DravisoneMainMenu::layOutVertically(const QString &idle, const QString &hover, const QString &checked)
{
    // Follows the general 10px padding in the style and so overrides its right side: 20px beside a
    // title, 10px with icons only.
    const QString rightPadding = m_iconsOnly ? QString() : QStringLiteral("padding-right: 20px;");
    const QString style = QStringLiteral("QPushButton { background: ") + idle
                          + QStringLiteral("; border: 0;  border-radius: 0; text-align: left; padding: 10px; ")
                          + rightPadding + QStringLiteral(" } QPushButton:hover { background: ") + hover
                          + QStringLiteral("; } QPushButton:checked { background:") + checked
                          + QStringLiteral("; }");
    int j = 0;
    for (QWidget *item : std::as_const(m_items)) {
        auto *button = qobject_cast<QPushButton *>(item);
        if (!button) {
            m_grid->addWidget(item, j, 0);
            ++j;
            continue;
        }
        if (button->isEnabled()) {
            button->setText(m_iconsOnly ? QString() : button->objectName());
            button->setFixedHeight(m_buttonHeight);
            m_grid->addWidget(button, j, 0);
            ++j;
        }
        button->setVisible(button->isEnabled());
    }
    // Unlike the columns of the horizontal layout, rows in use keep their stretch of 100. With
    // four enabled page buttons alone, rows 0 to 3 and row 4 share the spare height equally.
    m_grid->setRowStretch(j, 100);
    setStyleSheet(style);

    ensureNewVersionButton();
    m_newVersion->setStyleSheet(QStringLiteral("margin: 4px; text-align: center;"));
    m_grid->addWidget(m_newVersion, m_grid->rowCount() - 1, 0, Qt::AlignBottom);
}

void DravisoneMainMenu::ensureNewVersionButton()
{
    // Made without a parent; the addWidget() call that follows in both layouts hands it to the
    // menu.
    if (!m_newVersion)
        m_newVersion = new NewVersionButton(tr("New\nversion") + QLatin1Char('\n'), QString(), nullptr);
}

QLabel *DravisoneMainMenu::spacerFor(QWidget *widget)
{
    // A reference into the hash: a first request inserts a null entry, and the new label is stored
    // straight into it.
    QLabel *&spacer = m_spacers[widget];
    if (!spacer)
        spacer = new QLabel(QStringLiteral(" "), this);
    return spacer;
}
