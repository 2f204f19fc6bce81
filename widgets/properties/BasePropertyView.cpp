#include "BasePropertyView.h"

#include "AbstractMetaDescription.h"
#include "MetaDescription.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

BasePropertyView::BasePropertyView(AbstractMetaDescription *description, QWidget *parent)
    : QWidget(parent)
    , description(description)
    , connections(QString())
{
    // Queued, so an editor is never set while its own signal is still being
    // handled.
    if (description)
        connections << connect(description, &AbstractMetaDescription::valueChanged, this,
                               &BasePropertyView::showCurrentValue, Qt::QueuedConnection);

    layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    if (description && description->hasDefault && description->showDefault && !description->readOnly) {
        defaultButton = new QPushButton;
        defaultButton->setFixedSize(10, 10);
        defaultButton->setCheckable(true);
        // Out of the tab chain: tabbing goes from editor to editor.
        defaultButton->setFocusPolicy(Qt::ClickFocus);
        defaultButton->setToolTip(tr("Set default to") + QStringLiteral(" '")
                                  + translatedSuffixOrPrefix(description->prefix) + description->defaultText
                                  + translatedSuffixOrPrefix(description->suffix) + QLatin1Char('\''));
        // Only a value away from its default can be reset: then the button
        // shows the reset icon in the theme's ink, else nothing at all.
        defaultButton->setFlat(true);
        defaultButton->setIconSize(QSize(10, 10));
        defaultButton->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; margin: 0; }"));
        QPushButton *button = defaultButton;
        const auto showState = [button] {
            button->setIcon(button->isChecked() ? StyleHelper::ColoredIcon(QStringLiteral(":/Images/reload.svg"))
                                                : QIcon());
            button->setCursor(button->isChecked() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        };
        connect(button, &QPushButton::toggled, button, showState);
        StyleHelper::Link(button, showState);
        layout->addWidget(defaultButton, 100, Qt::AlignLeft);
        connections << connect(defaultButton, &QPushButton::clicked, this,
                               [description] { description->setDefault(); });
    }

    if (auto *meta = qobject_cast<MetaDescription *>(description)) {
        const QString minWidth = meta->getClassInfo(QStringLiteral("MinWidth"));
        bool ok = false;
        const int width = minWidth.toInt(&ok, 10);
        if (!minWidth.isEmpty() && ok)
            setMinimumWidth(width);
    }
}

BasePropertyView::~BasePropertyView()
{
    connections.clear();
}

QHBoxLayout *BasePropertyView::getEditingLayout() const
{
    return layout;
}

void BasePropertyView::showDefaultButton(bool show)
{
    if (defaultButton)
        defaultButton->setVisible(show);
}

QPushButton *BasePropertyView::getDefaultButton() const
{
    return defaultButton;
}

AbstractMetaDescription *BasePropertyView::getDescription() const
{
    return description;
}

QWidget *BasePropertyView::getEditor()
{
    return nullptr;
}

void BasePropertyView::nullifyEditor()
{
}

void BasePropertyView::up()
{
}

void BasePropertyView::down()
{
}

QString BasePropertyView::translatedSuffixOrPrefix(QString value)
{
    if (value.isEmpty())
        return QString();
    if (value.startsWith(QLatin1String("!-")))
        return value.mid(2);
    if (value.startsWith(QLatin1Char(' ')))
        return QLatin1Char(' ')
            + QCoreApplication::translate("Generic", value.mid(1).toLocal8Bit().constData());
    return QCoreApplication::translate("Generic", value.toLocal8Bit().constData());
}

// The value as it is when the change comes back, not as the change carried
// it: keys typed while changes are on their way each make one, so a change
// handled now may be older than what the editor already holds, and the
// editor never goes back to it. A change that comes while the editor's own
// edit still waits for its write is older still: the write follows, and
// what it brings back is shown then.
void BasePropertyView::showCurrentValue()
{
    if (editUnwritten)
        return;
    metaValueChanged(description->getValue());
}

void BasePropertyView::setDefaultButtonChecked(bool atDefault)
{
    if (defaultButton)
        defaultButton->setChecked(!atDefault);
}

QString BasePropertyView::placeholder() const
{
    if (!description->extras.contains(QStringLiteral("Placeholder")))
        return QString();
    return QCoreApplication::translate(
        "Generic", description->extras.value(QStringLiteral("Placeholder")).toLocal8Bit().constData());
}

void BasePropertyView::dropEditor(QWidget *editor, bool later)
{
    if (!editor)
        return;
    disconnect(editor, nullptr, this, nullptr);
    disconnect(this, nullptr, editor, nullptr);
    layout->removeWidget(editor);
    if (later) {
        editor->hide();
        editor->setParent(nullptr);
        editor->deleteLater();
    } else {
        delete editor;
    }
}
