/*
 * Shows a string list as grid rows and turns each row action into a new whole list for the
 * property. Row handlers capture the row's index, read the current list through currentList,
 * change it and pass it to writeList. The rows themselves are not patched: metaValueChanged calls
 * rebuild, which throws away the old widgets and makes new ones with fresh indices. rowConnections
 * holds the links of the present rows so that they can be cut together.
 */
#include "StringListPropertyView.h"

#include "AbstractMetaDescription.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

StringListPropertyView::StringListPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
    , rowConnections(QString())
{
    // Without a description there is no grid, and rebuild stops before it reaches the code that
    // needs one.
    if (!description)
        return;
    container = new QWidget;
    container->setContentsMargins(0, 0, 0, 0);
    grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(1);
    layout->insertWidget(0, container, 100);
    if (layout->count() > 1)
        layout->setStretch(1, 0);
    rebuild();
}

QWidget *StringListPropertyView::getEditor()
{
    return container;
}

QList<QLineEdit *> StringListPropertyView::getLineEdits() const
{
    return lineEdits;
}

QList<QPushButton *> StringListPropertyView::getButtons() const
{
    return buttons;
}

QStringList StringListPropertyView::currentList() const
{
    return description ? description->getValue().toStringList() : QStringList();
}

void StringListPropertyView::writeList(const QStringList &list)
{
    description->setValue(list);
}

// Appending here in call order gives getButtons its order, and puts the button where rebuild finds
// it for removal.
QPushButton *StringListPropertyView::rowButton(const QString &text, int row, int column)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    grid->addWidget(button, row, column);
    buttons.append(button);
    return button;
}

void StringListPropertyView::rebuild()
{
    // Cut before the old rows are hidden: an edit that loses focus by being hidden emits
    // editingFinished and would write its old text to the list.
    rowConnections.clear();
    for (QList<QWidget *> widgets : {QList<QWidget *>(buttons.begin(), buttons.end()),
                                     QList<QWidget *>(lineEdits.begin(), lineEdits.end())}) {
        for (QWidget *widget : widgets) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
    }
    buttons.clear();
    lineEdits.clear();
    if (!grid)
        return;

    const QStringList list = currentList();
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        auto *edit = new QLineEdit(list.at(i));
        grid->addWidget(edit, i, 0);
        lineEdits.append(edit);
        rowConnections << connect(edit, &QLineEdit::editingFinished, this, [this, i, edit] {
            QStringList now = currentList();
            if (i < now.size()) {
                now[i] = edit->text();
                writeList(now);
            }
        });

        QPushButton *remove = rowButton(QStringLiteral("\u0425"), i, 1);
        remove->setStyleSheet(QStringLiteral("QPushButton { color: #C30 } "));
        // Deletes by position, not by text, so of two equal items the one in this row goes.
        rowConnections << connect(remove, &QPushButton::clicked, this, [this, i] {
            QStringList now = currentList();
            if (i < now.size()) {
                now.removeAt(i);
                writeList(now);
            }
        });

        QPushButton *upButton = rowButton(QStringLiteral("\u2191"), i, 2);
        upButton->setEnabled(i > 0);
        rowConnections << connect(upButton, &QPushButton::clicked, this, [this, i] {
            QStringList now = currentList();
            if (i > 0 && i < now.size()) {
                // With ["a", "b", "c"] and i = 2 the list becomes ["a", "c", "b"].
                now.swapItemsAt(i, i - 1);
                writeList(now);
            }
        });

        QPushButton *downButton = rowButton(QStringLiteral("\u2193"), i, 3);
        downButton->setEnabled(i < n - 1);
        rowConnections << connect(downButton, &QPushButton::clicked, this, [this, i] {
            QStringList now = currentList();
            if (i + 1 < now.size()) {
                now.swapItemsAt(i, i + 1);
                writeList(now);
            }
        });
    }

    // Sits below the items: three items fill rows 0 to 2 and the button takes row 3.
    auto *add = new QPushButton(QStringLiteral("+"));
    grid->addWidget(add, n, 0, 1, 2, Qt::AlignLeft);
    buttons.append(add);
    rowConnections << connect(add, &QPushButton::clicked, this, [this] {
        QStringList now = currentList();
        now.append(QString());
        writeList(now);
    });
    grid->setColumnStretch(0, 100);

    // Order counts, so ["b", "a"] does not match a default of ["a", "b"].
    setDefaultButtonChecked(list == defaultList());
}

QStringList StringListPropertyView::defaultList() const
{
    // The Default entry as declared ("QStringList()", "QStringList({\"a\", \"b\"})"),
    // or as read back after a reset ("" for an empty list).
    QString text = description->defaultText;
    // QStringList({"a", "b"}) is stripped to a, b and then split and trimmed into two items;
    // QStringList() is stripped to nothing and gives an empty list.
    for (const char *token : {"QStringList", "(", ")", "{", "}", "\""})
        text.remove(QLatin1String(token));
    QStringList items;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!item.trimmed().isEmpty())
            items.append(item.trimmed());
    }
    return items;
}

void StringListPropertyView::metaValueChanged(QVariant)
{
    qDebug() << "META STRINGLIST CHANGED";
    rebuild();
}
