/*
 * Edits a path property through two routes, typing and a picker dialog, which both end in the
 * description's setValue. Typed text takes a queued connection, while pick writes at once. The new
 * value returns through metaValueChanged, which refreshes the line edit and the default button.
 * Dropping the editor removes only the line edit, so pick keeps working and metaValueChanged tests
 * the edit for null.
 */
#include "SpecialPropertyView.h"

#include "AbstractMetaDescription.h"
#include "AppHelper.h"
#include "CursorHelper.h"
#include "PropertyPickers.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

SpecialPropertyView::SpecialPropertyView(AbstractMetaDescription *description, QWidget *parent)
    : BasePropertyView(description, parent)
{
    // Looked up once, when the first view is built, and shared by the later ones.
    static const QString iconPath = AppHelper::findInResources(QStringLiteral("folder.svg"));

    pickButton = new QPushButton;
    CursorHelper::setCursor(pickButton, Qt::PointingHandCursor);
    StyleHelper::SetButtonIcon(pickButton, iconPath, QStringLiteral("#FFF"));
    pickButton->setMaximumSize(30, 30);
    connections << connect(pickButton, &QPushButton::clicked, this, [this] { pick(); });

    lineEdit = new QLineEdit;
    // The text is read when the write runs: with it, writes queued from
    // fast typing all carry the latest text, and no value comes back into
    // the edit while one of its edits waits for its write.
    connections << connect(lineEdit, &QLineEdit::textChanged, this, [this] { editUnwritten = true; });
    connections << connect(
        lineEdit, &QLineEdit::textChanged, this,
        [this] {
            // Cleared before the write, so the flag no longer stands when the change this write
            // causes comes back. A write queued before nullifyEditor still runs, and the null test
            // below turns it into nothing.
            editUnwritten = false;
            if (lineEdit)
                this->description->setValue(lineEdit->text());
        },
        Qt::QueuedConnection);

    auto *row = new QHBoxLayout;
    row->addWidget(pickButton);
    row->addWidget(lineEdit);
    layout->insertLayout(0, row);

    const QString text = description->getValue().toString();
    lineEdit->setText(text);
    setDefaultButtonChecked(text == description->defaultText);
}

QWidget *SpecialPropertyView::getEditor()
{
    return lineEdit;
}

void SpecialPropertyView::nullifyEditor()
{
    if (!lineEdit)
        return;
    disconnect(lineEdit, nullptr, this, nullptr);
    if (auto *row = qobject_cast<QHBoxLayout *>(layout->itemAt(0) ? layout->itemAt(0)->layout() : nullptr))
        row->removeWidget(lineEdit);
    // Deleted at once, not later, so this must not be called from inside one of the edit's own
    // signals.
    delete lineEdit;
    lineEdit = nullptr;
}

QPushButton *SpecialPropertyView::getPickButton() const
{
    return pickButton;
}

// An argument such as "*.txt" that matches no named case becomes "(*.txt)".
QString SpecialPropertyView::fileFilter(const QString &argument)
{
    // The shared filter text ends in ";", after which the toolkit's dialog
    // no longer reads the parenthesis as patterns (it would show no files).
    const auto named = [](const char *description, const QList<QString> &extensions) {
        QString filter = AppHelper::getFileFilterString(QCoreApplication::translate("Generic", description),
                                                        extensions);
        if (filter.endsWith(QLatin1Char(';')))
            filter.chop(1);
        return filter;
    };
    if (argument == QLatin1String("Image"))
        return named("Image", {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("jpeg"),
                               QStringLiteral("bmp")});
    if (argument == QLatin1String("Video"))
        return named("Video", {QStringLiteral("avi"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
                               QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"),
                               QStringLiteral("webm")});
    if (argument.isEmpty() || argument == QLatin1String("*.*"))
        return tr("Любой файл") + QStringLiteral("(*.*)");
    return QLatin1Char('(') + argument + QLatin1Char(')');
}

void SpecialPropertyView::pick()
{
    // Read from the property, so typed text still waiting for its write does not count yet.
    const QString current = description->getValue().toString();
    QString chosen;
    if (description->specialKind == QLatin1String("PickFolder")) {
        // An empty value names no folder (QDir would read it as the
        // working folder).
        const QDir folder(current);
        const QString start = !current.isEmpty() && folder.exists() ? folder.absolutePath() : QString();
        chosen = PropertyPickers::current().existingDirectory(this, tr("Open"), start);
    } else {
        // absolutePath names the folder that holds the file: "/data/a.png" opens the dialog in
        // "/data". An empty or vanished path leaves start empty.
        const QFileInfo file(current);
        const QString start = file.exists() ? file.absolutePath() : QString();
        chosen = PropertyPickers::current().openFileName(nullptr, tr("Open"), start,
                                                          fileFilter(description->specialArg));
    }
    if (!chosen.isEmpty())
        description->setValue(chosen);
}

void SpecialPropertyView::metaValueChanged(QVariant value)
{
    // setText emits nothing for a text the edit already shows, which ends the round from typing to
    // property and back.
    const QString text = value.toString();
    if (lineEdit)
        lineEdit->setText(text);
    setDefaultButtonChecked(text == description->defaultText);
}
