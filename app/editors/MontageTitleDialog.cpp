/*
 * Asks for a title and lets it be accepted only while it passes the checks. Each edit goes to
 * validate(), which takes its verdict from the static titleError() and shows it through the error
 * label and the accept button. titleError() and isFileNameTitle() need no dialog, so the montage
 * list editor applies the same rules again before it touches a file. Checks and result all work on
 * the trimmed text, so what was checked is what title() returns.
 */
#include "MontageTitleDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

MontageTitleDialog::MontageTitleDialog(const QString &title, bool create, const QStringList &existingTitles,
                                       QWidget *parent)
    : QDialog(parent), m_existingTitles(existingTitles)
{
    setWindowTitle(create ? QCoreApplication::translate("Generic", "Create montage")
                          : QCoreApplication::translate("Generic", "Change montage name"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(4);
    box->addWidget(new QLabel(QCoreApplication::translate("Generic", "Montage title"), this));
    m_edit = new QLineEdit(title, this);
    box->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #C30"));
    m_error->setWordWrap(true);
    m_error->hide();
    box->addWidget(m_error);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_accept = new QPushButton(create ? QCoreApplication::translate("Generic", "Create")
                                      : QCoreApplication::translate("Generic", "Save"),
                               this);
    // Starts disabled and is first enabled by validate(), so a title has to be edited before it
    // can be accepted.
    m_accept->setEnabled(false);
    m_cancel = new QPushButton(QCoreApplication::translate("Generic", "Cancel"), this);
    row->addWidget(m_accept);
    row->addStretch(100);
    row->addWidget(m_cancel);
    box->addLayout(row);

    // textEdited reports only the user's typing, not text set by code, so the initial title shows
    // no error when the dialog opens.
    connect(m_edit, &QLineEdit::textEdited, this, &MontageTitleDialog::validate);
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString MontageTitleDialog::title() const
{
    return m_edit->text().trimmed();
}

// Looks at the form of the name alone, never at the disk. "Rest 2" and "v1.2" pass; "a/b", "a..b"
// and "Rest." do not.
bool MontageTitleDialog::isFileNameTitle(const QString &title)
{
    const QString name = title.trimmed();
    if (name.isEmpty() || name.contains(QLatin1String("..")) || name.endsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7F) || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    // Windows opens a device, not a file, for these names with any extension.
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at both ends, so only the whole title counts: "COM1" is refused,
    // while "com10" and "console" pass.
    return !reserved.match(name).hasMatch();
}

// The checks run from general to specific, and the first that fails supplies the message.
// Emptiness comes first because isFileNameTitle() would refuse it too, but with a less fitting
// text. When renaming, the current title is itself in the list, so leaving it unchanged counts as
// taken.
QString MontageTitleDialog::titleError(const QString &text, const QStringList &existingTitles)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QCoreApplication::translate("Generic", "Title cannot be empty");
    if (!isFileNameTitle(trimmed))
        return tr("Title cannot hold \\ / : * ? \" < > |, \"..\" or end with a dot");
    // Compared trimmed, since the file takes the trimmed title.
    if (existingTitles.contains(trimmed, Qt::CaseInsensitive))
        return QCoreApplication::translate("Generic", "Montage with this name already exists");
    return QString();
}

// An empty error is the sign of a valid title, so one string drives the button, the label's text
// and its visibility.
void MontageTitleDialog::validate(const QString &text)
{
    const QString error = titleError(text, m_existingTitles);
    m_accept->setEnabled(error.isEmpty());
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}
