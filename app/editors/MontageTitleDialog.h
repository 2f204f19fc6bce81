#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a montage title. The title becomes a file name in the montages
// folder, so besides an empty title and one that is taken (ignoring case) it
// refuses anything the file system would refuse or read as a path: separators,
// "..", characters Windows does not allow, control characters, a trailing dot
// and the reserved device names.
class MontageTitleDialog : public QDialog
{
    Q_OBJECT
public:
    // `create` chooses between creating and renaming; `existingTitles` are
    // the titles already in the folder.
    MontageTitleDialog(const QString &title, bool create, const QStringList &existingTitles,
                       QWidget *parent = nullptr);

    // The reason `text` cannot be a new title; empty when it can.
    static QString titleError(const QString &text, const QStringList &existingTitles);
    // Whether `title` (trimmed) names a file inside a folder and nothing else.
    static bool isFileNameTitle(const QString &title);

    QString title() const;
    QLineEdit *titleEdit() const { return m_edit; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void validate(const QString &text);

    QStringList m_existingTitles;
    QLineEdit *m_edit = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
};
