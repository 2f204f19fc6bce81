/*
 * Stacks notice texts as labels beside a close button. Stored and newly signalled notices both
 * pass through append(), which also makes the band visible, while dismiss() empties it and hides
 * it again. The label list is the shared state: texts() reads it, so it must hold only living
 * labels.
 */
#include "NoticeBanner.h"

#include "StyleHelper.h"
#include "UserNotices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoticeBanner::NoticeBanner(UserNotices *notices, QWidget *parent)
    : QFrame(parent)
{
    // The selectors in applyTheme() match this name; change both together.
    setObjectName(QStringLiteral("noticeBanner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    m_lines = new QWidget(this);
    auto *lines = new QVBoxLayout(m_lines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    row->addWidget(m_lines, 100);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("noticeClose"));
    m_close->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QPushButton::clicked, this, &NoticeBanner::dismiss);

    StyleHelper::Link(this, [this] { applyTheme(); });
    // An explicit hide keeps an empty band from appearing with its parent; it must precede the
    // loop, whose append() calls show it.
    hide();
    if (notices) {
        for (const QString &text : notices->notices())
            append(text);
        connect(notices, &UserNotices::added, this, &NoticeBanner::append);
    }
}

QList<QString> NoticeBanner::texts() const
{
    QList<QString> texts;
    for (const QLabel *label : m_labels)
        texts.append(label->text());
    return texts;
}

void NoticeBanner::append(const QString &text)
{
    auto *label = new QLabel(text, m_lines);
    // Markup in a notice is shown literally instead of being detected as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->layout()->addWidget(label);
    m_labels.append(label);
    show();
}

void NoticeBanner::dismiss()
{
    // Deleting a label also takes it out of the layout; the list is cleared next because its
    // pointers now dangle.
    qDeleteAll(m_labels);
    m_labels.clear();
    hide();
}

void NoticeBanner::applyTheme()
{
    const QString background = StyleHelper::ThemeValue(QStringLiteral("--n-sub-bg"), QStringLiteral("#F6F6F6"));
    const QString text = StyleHelper::ThemeValue(QStringLiteral("--n-text"), QStringLiteral("#000"));
    // With both fallbacks, %1 becomes #F6F6F6 and %2 becomes #000.
    setStyleSheet(QStringLiteral("#noticeBanner { background: %1; border: none; border-left: 4px solid #C30; "
                                 "border-bottom: 1px solid #C30; }"
                                 "#noticeBanner QLabel { color: %2; font-size: 16px; background: transparent; }")
                      .arg(background, text));
}
