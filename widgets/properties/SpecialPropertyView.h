#pragma once

#include "BasePropertyView.h"

class QLineEdit;
class QPushButton;

// A file or folder path: a folder button that opens the picker (a folder
// with the special type "PickFolder", else a file with the filter its
// argument names) beside a line edit. Typing writes the path one event-loop
// turn later; a cancelled picker changes nothing.
class SpecialPropertyView : public BasePropertyView
{
    Q_OBJECT
public:
    SpecialPropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);

    // The line edit; the pick button stays when it is dropped.
    QWidget *getEditor() override;
    void nullifyEditor() override;

    QPushButton *getPickButton() const;
    // The file-dialog filter for a PickFile argument: "Image", "Video", none
    // or "*.*" (any file), else the argument itself in parentheses.
    static QString fileFilter(const QString &argument);

protected slots:
    void metaValueChanged(QVariant value) override;

private:
    void pick();

    QPushButton *pickButton = nullptr;
    QLineEdit *lineEdit = nullptr;
};
