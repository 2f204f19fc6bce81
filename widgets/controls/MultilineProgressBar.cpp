/*
 * Lays a progress bar and a word-wrapped label in the same grid cell, so both share the widget's
 * area, and passes each setter on to one of the two. The widget keeps no value, range, text or
 * colour of its own: that state lives in the two children.
 */
#include "MultilineProgressBar.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

MultilineProgressBar::MultilineProgressBar(QWidget *parent)
    : QWidget(parent)
    , progress(new QProgressBar)
    , text(new QLabel)
{
    progress->setOrientation(Qt::Vertical);
    text->setWordWrap(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Added after the bar, the label is drawn over it.
    grid->addWidget(progress, 0, 0);
    grid->addWidget(text, 0, 0);
}

void MultilineProgressBar::setMin(int minimum)
{
    progress->setMinimum(minimum);
}

void MultilineProgressBar::setMax(int maximum)
{
    progress->setMaximum(maximum);
}

void MultilineProgressBar::setValue(int value)
{
    progress->setValue(value);
}

void MultilineProgressBar::setOrientation(Qt::Orientation orientation)
{
    progress->setOrientation(orientation);
}

void MultilineProgressBar::setText(const QString &value)
{
    text->setText(value);
}

void MultilineProgressBar::setTextAlignment(Qt::Alignment alignment)
{
    text->setAlignment(alignment);
}

void MultilineProgressBar::setTextVisible(bool visible)
{
    text->setVisible(visible);
}

void MultilineProgressBar::setBarColor(QColor colour)
{
    // Each call replaces the bar's own style sheet as a whole, so rules set on it through bar()
    // are lost. name() gives #rrggbb, which drops the colour's alpha.
    progress->setStyleSheet(QStringLiteral("QProgressBar::chunk {background:") + colour.name() + QStringLiteral("}"));
}

void MultilineProgressBar::setTextColor(QColor colour)
{
    text->setStyleSheet(QStringLiteral("QLabel { color : ") + colour.name() + QStringLiteral("}"));
}
