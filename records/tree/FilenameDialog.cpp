/*
 * Asks for one entry name and stays open until the text passes or the user cancels. Ok leads to
 * validateAndAccept, whose checks run in order and stop at the first that fails, with a warning;
 * the name is stored just before the dialog accepts, so it stays empty after a refusal or a
 * cancel.
 */
#include "FilenameDialog.h"

#include "MessageBoxes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

FilenameDialog::FilenameDialog(const QDir &folder, const QString &name, const QString &suffix, QWidget *parent)
    : QDialog(parent), m_folder(folder), m_suffix(suffix)
{
    m_edit = new QLineEdit;
    // Filters typing only: the pattern lets dots and blanks through, and Ok does not ask the
    // validator, so the handler checks the text again.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-zА-Яа-яЁё0-9_\\-\\.\\s]+")), m_edit));
    m_edit->setText(name);
    m_edit->selectAll();
    m_edit->setFocus();

    auto *ok = new QPushButton(tr("Ок"));
    auto *cancel = new QPushButton(tr("Отмена"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &FilenameDialog::validateAndAccept);
    connect(cancel, &QPushButton::clicked, this, &FilenameDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_edit);
    column->addLayout(buttons);
}

void FilenameDialog::warn(const QString &title, const QString &text)
{
    MessageBoxRequest request;
    request.icon = QMessageBox::Warning;
    request.title = title;
    request.text = text;
    request.parent = this;
    MessageBoxes::current().exec(request);
}

void FilenameDialog::validateAndAccept()
{
    const QString text = m_edit->text();
    if (text.isEmpty()) {
        warn(tr("Название папки не может быть пустым"), tr("Задайте непустое имя папки"));
        return;
    }
    // The name becomes one entry of the folder: blanks alone, "." and ".."
    // and separators would name no entry or another folder.
    const QString trimmed = text.trimmed();
    // Trimmed for the test alone: " .. " is refused like "..", but a name that passes keeps its
    // outer blanks.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
        || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'))) {
        warn(tr("Недопустимое имя"), tr("Имя не может состоять из одних пробелов, быть \".\" или \"..\" или содержать \"/\" и \"\\\""));
        return;
    }
    // Tested with the suffix, as the entry would be named: "night" for a record looks for
    // "night.edf".
    if (m_folder.exists(text + m_suffix)) {
        warn(tr("Папка с таким именем уже существует"), tr("Задайте уникальное имя для папки"));
        return;
    }
    m_chosenName = text + m_suffix;
    accept();
}
