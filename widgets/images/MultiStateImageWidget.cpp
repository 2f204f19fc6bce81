/*
 * Maps state names to image paths and builds a new child widget from the path at each switch, so a
 * file is read when its state is set, not when it is added. One widget at a time occupies the
 * single grid cell.
 */
#include "MultiStateImageWidget.h"

#include "MediaHelper.h"
#include "UIHelper.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

MultiStateImageWidget::MultiStateImageWidget(int width, int height, QWidget *parent)
    : QWidget(parent)
    , grid(new QGridLayout(this))
{
    setFixedSize(width, height);
    setContentsMargins(0, 0, 0, 0);
    UIHelper::SetGridMargins(grid, 0);
}

void MultiStateImageWidget::addState(const QString &name, const QString &imagePath)
{
    states.insert(name, imagePath);
}

void MultiStateImageWidget::setState(const QString &name)
{
    const auto found = states.constFind(name);
    // `current` is tested too: if the shown widget was destroyed elsewhere, the same name builds
    // it again.
    if (found == states.cend() || (current && name == currentState))
        return;
    if (current)
        UIHelper::ClearLayout(grid);
    currentState = name;
    const QString path = *found;
    QWidget *shown = nullptr;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        auto *button = new QPushButton;
        button->setFlat(true);
        button->setIcon(MediaHelper::icon(path));
        button->setContentsMargins(0, 0, 0, 0);
        shown = button;
    } else {
        auto *label = new QLabel;
        // A file that cannot be loaded leaves an empty label, but the state still changes.
        label->setPixmap(QPixmap(path).scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        shown = label;
    }
    current = shown;
    // Adding it to this widget's layout also gives the new widget its parent, and so its owner.
    grid->addWidget(shown, 0, 0);
    emit stateChanged(name);
}
