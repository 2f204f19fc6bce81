/*
 * Shows a few lines of text beside a close button and hides itself when the last line goes. The
 * list of labels, in order of arrival, is what trimming, matching by text and messages() work
 * from; the layout only places them. Deleting a label takes it out of the layout by itself, but
 * its list entry has to be removed by hand.
 */
#include "NoticeBar.h"

#include "StyleHelper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoticeBar::NoticeBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("noticeBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    m_lines = new QWidget(this);
    auto *lines = new QVBoxLayout(m_lines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    row->addWidget(m_lines, 100);
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("noticeBarClose"));
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QPushButton::clicked, this, &NoticeBar::clearMessages);

    StyleHelper::Link(this, [this] { applyTheme(); });
    hide();
}

void NoticeBar::addMessage(const QString &text)
{
    auto *label = new QLabel(m_lines);
    label->setObjectName(QStringLiteral("noticeBarText"));
    // File names and reasons are shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lines->layout()->addWidget(label);
    m_labels.append(label);
    // With five lines present, a sixth makes the size 6, and the first label, the oldest, goes.
    while (m_labels.size() > MaxMessages)
        delete m_labels.takeFirst();
    show();
}

void NoticeBar::removeMessage(const QString &text)
{
    // Backwards, because takeAt() shifts later entries down. Removing A from A, B, A deletes index
    // 2, keeps 1 and deletes 0: equal lines go together, not just one.
    for (qsizetype i = m_labels.size() - 1; i >= 0; --i) {
        if (m_labels.at(i)->text() == text)
            delete m_labels.takeAt(i);
    }
    if (m_labels.isEmpty())
        hide();
}

void NoticeBar::clearMessages()
{
    // qDeleteAll() leaves the dead pointers in the list, so clear() must follow.
    qDeleteAll(m_labels);
    m_labels.clear();
    hide();
}

QStringList NoticeBar::messages() const
{
    QStringList texts;
    for (const QLabel *label : m_labels)
        texts.append(label->text());
    return texts;
}

void NoticeBar::applyTheme()
{
    const QString accent = StyleHelper::ThemeValue(QStringLiteral("--n-accent"), QStringLiteral("#C44"));
    // The rules match the object names set in the constructor and in addMessage(), so labels added
    // later are styled too; a name changed there must change here.
    setStyleSheet(QStringLiteral("QFrame#noticeBar { background: %1; border: none; }"
                                 "QLabel#noticeBarText { color: white; font-size: 16px; background: transparent; }"
                                 "QPushButton#noticeBarClose { color: white; font-size: 16px; background: transparent;"
                                 " border: 1px solid white; border-radius: 2px; padding: 4px 10px; }")
                      .arg(accent));
}
