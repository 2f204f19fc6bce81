#pragma once

#include "BasePropertyView.h"

#include <QList>

class QGridLayout;
class QLineEdit;
class QPushButton;

// A list of texts as a column of rows: a line edit per item (written when
// editing finishes), delete, move-up and move-down buttons, and an add
// button below. Every action writes the whole list; the rows are rebuilt
// from the property when its change comes back. An action reads the list
// anew and checks its row against it, so a row that no longer exists
// writes nothing.
class StringListPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    StringListPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    // The container of the rows; null without a description.
    QWidget *getEditor() override;

    QList<QLineEdit *> getLineEdits() const;
    // The row buttons in row order (delete, up, down per row), then add.
    QList<QPushButton *> getButtons() const;

protected slots:
    void metaValueChanged(QVariant value) override;

protected:
    // Recreates all rows from the property's current value. Old rows are
    // deleted later, so the click that caused the change finishes first.
    void rebuild();

private:
    QStringList currentList() const;
    // The declared default as a list (the button is checked while the
    // value differs from it).
    QStringList defaultList() const;
    void writeList(const QStringList &list);
    QPushButton *rowButton(const QString &text, int row, int column);

    QWidget *container = nullptr;
    QList<QLineEdit *> lineEdits;
    QList<QPushButton *> buttons;
    ConnectionHelper rowConnections;
    QGridLayout *grid = nullptr;
};
