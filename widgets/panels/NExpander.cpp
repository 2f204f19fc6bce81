#include "NExpander.h"

#include "AppHelper.h"
#include "StyleHelper.h"
#include "UIHelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const QString buttonStyle = QStringLiteral("background: transparent; border: 0; padding: 1px;");

// Resolved once: the resource list is fixed for the life of the process.
const QString &chevronPath(bool down)
{
    static const QString downPath = AppHelper::findInResources(QStringLiteral("chevron-down.svg"));
    static const QString rightPath = AppHelper::findInResources(QStringLiteral("chevron-right.svg"));
    return down ? downPath : rightPath;
}

} // namespace

NExpander::NExpander(QString headerText, QColor background, QColor headerBackground, QWidget *parent)
    : NRectangle(background, parent)
{
    mainLayout = new QVBoxLayout(this);
    header = new NRectangle(headerBackground, this);

    button = new QPushButton(headerText);
    button->setStyleSheet(buttonStyle);
    button->setContentsMargins(0, 2, 0, 2);
    button->setCheckable(true);
    connect(button, &QPushButton::clicked, this, [this] { changeState(!isExpanded()); });

    innerContainer = new QWidget;
    innerGrid = new QGridLayout(innerContainer);
    innerGrid->setContentsMargins(0, 0, 0, 0);
    innerContainer->setContentsMargins(0, 0, 0, 0);

    headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(button, 100, Qt::AlignLeft);

    mainLayout->addWidget(header, 0);
    mainLayout->addWidget(innerContainer, 100);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    setHeader(headerText);
    setHeaderBackgroundColor(headerBackground);
    changeState(true);

    // The default white body and grey header carry the theme's text, which
    // is white in a dark theme: there they take the theme's page and panel
    // colours (the same white and grey in the light theme). A colour the
    // caller gives, in the constructor or later, is kept as it is.
    const auto follow = [](NRectangle *rect, QColor start, QColor standard, const char *variable) {
        if (start != standard)
            return;
        auto shown = std::make_shared<QColor>(start);
        StyleHelper::Link(rect, [rect, shown, standard, variable] {
            if (rect->background() != *shown)
                return;
            *shown = StyleHelper::ThemeColor(QLatin1String(variable), standard);
            rect->setBackground(*shown);
        });
    };
    follow(this, background, Qt::white, "--n-bg");
    follow(header, headerBackground, QColor(0xCC, 0xCC, 0xCC), "--n-panel-bg");
    // The chevron is drawn in the ink of the theme of the moment.
    StyleHelper::Link(
        button,
        [this] {
            button->setIcon(StyleHelper::ColoredIcon(chevronPath(button->isChecked()), QStringLiteral("#FFF"),
                                                     QStringLiteral("#303030")));
        },
        false);
}

void NExpander::changeState(bool isExpanded)
{
    expandedState = isExpanded;
    innerContainer->setVisible(isExpanded);
    {
        const QSignalBlocker blocker(button);
        button->setChecked(isExpanded);
    }
    if (isExpanded)
        emit expanded();
    else
        emit collapsed();
    emit changedState(isExpanded);
    button->setIcon(StyleHelper::ColoredIcon(chevronPath(button->isChecked()), QStringLiteral("#FFF"),
                                             QStringLiteral("#303030")));
}

void NExpander::setInnerWidget(QWidget *widget)
{
    innerGrid->addWidget(widget, 0, 0, 1, 1);
}

void NExpander::setHeader(QString text)
{
    button->setText(text);
}

void NExpander::setHeaderWidget(QWidget *widget)
{
    button->setText(QString());
    UIHelper::InsertToWidget(button, widget, 0);
    // A button sizes itself by its text and icon alone; without this the
    // widget would be squeezed into the size of an empty button.
    button->layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

void NExpander::setExtraWidget(QWidget *widget)
{
    headerLayout->addWidget(widget, 0);
}

void NExpander::setHeaderBackgroundColor(QColor colour)
{
    header->setBackground(colour);
}

void NExpander::setHeaderStyle(QColor background, QColor border, float borderWidth)
{
    header->setBackground(background);
    // A negative (or not-a-number) width is no border rather than a wrapped one.
    header->setBorder(border, borderWidth >= 1 ? static_cast<unsigned short>(std::min(borderWidth, 65535.0f)) : 0);
}

void NExpander::setHeaderTextColor(QColor colour)
{
    button->setStyleSheet(buttonStyle + QStringLiteral(" color:") + colour.name());
}

void NExpander::setHeaderContentMargins(int margin)
{
    setHeaderContentMargins(margin, margin, margin, margin);
}

void NExpander::setHeaderContentMargins(int left, int top, int right, int bottom)
{
    headerLayout->setContentsMargins(left, top, right, bottom);
}

void NExpander::setInnerContentMargins(int margin)
{
    setInnerContentMargins(margin, margin, margin, margin);
}

void NExpander::setInnerContentMargins(int left, int top, int right, int bottom)
{
    innerGrid->setContentsMargins(left, top, right, bottom);
}
