#pragma once

#include <QDialog>
#include <QDir>

class QLineEdit;
class QPushButton;

// Asks for the name of a new folder or the new name of a record or folder:
// a line edit over "Ok" and "Cancel". The name is checked against a folder:
// refused when empty, when it is no plain name (blanks only, ".", "..", a
// path separator) and when the folder already has an entry of that name
// plus the suffix; each refusal is a warning and the dialog stays open.
class FilenameDialog : public QDialog
{
    Q_OBJECT
public:
    // name: the initial text; suffix: appended to the accepted name (".edf"
    // for a record, empty for a folder).
    FilenameDialog(const QDir &folder, const QString &name, const QString &suffix, QWidget *parent = nullptr);

    // The accepted name with the suffix; empty until accepted.
    QString chosenName() const { return m_chosenName; }
    QLineEdit *lineEdit() const { return m_edit; }

    // The Ok button's handler.
    void validateAndAccept();

private:
    void warn(const QString &title, const QString &text);

    QDir m_folder;
    QString m_suffix;
    QString m_chosenName;
    QLineEdit *m_edit = nullptr;
};
