/*
 * Builds the whole button in its constructor: a themed icon, then a popup menu whose one entry is
 * a widget with a title and the scale editors.
 */
#include "ECGGraphicSettingsButton.h"

#include "GraphicScaleSettingsWidget.h"
#include "StyleHelper.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

ECGGraphicSettingsButton::ECGGraphicSettingsButton(AbstractSettings *settings, QWidget *parent)
    : QPushButton(parent)
{
    // Follows the theme: the button lives as long as the page, across switches.
    StyleHelper::Link(this, [this] {
        setIcon(StyleHelper::ColoredIcon(QStringLiteral(":/icons/settings.svg"), QStringLiteral("#FFF"),
                                         QStringLiteral("#303030")));
    });
    setFlat(true);
    setIconSize(QSize(20, 20));

    auto *menu = new QMenu(this);
    // No parent here: setDefaultWidget gives it to the action, which belongs to the menu and so to
    // the button, and all go together.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(new QLabel(tr("Настройки")));
    column->addWidget(new GraphicScaleSettingsWidget(settings, QStringLiteral("VisualXOfflineMMPerSecond"),
                                                     QStringLiteral("VisualYOfflineScaleuVPerMM"),
                                                     QBoxLayout::TopToBottom));
    // Takes any spare height, so the title and editors stay together at the top.
    column->addStretch();
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(content);
    menu->addAction(action);
    // setMenu takes no ownership; the menu is freed through its parent, this button.
    setMenu(menu);
}
