#include "GlobalConsoleWidget.h"

#include "AppHelper.h"
#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "RecordExportNames.h"
#include "TextHelper.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextCharFormat>
#include <QTimer>

#include <utility>

namespace {

QString gen(const char *text)
{
    return QCoreApplication::translate("Generic", text);
}

} // namespace

GlobalConsoleWidget::GlobalConsoleWidget(QWidget *parent)
    : QTextEdit(parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QTextEdit::NoWrap);
    setStyleSheet(QStringLiteral("font-family: Consolas, 'Courier New', monospace"));
    setReadOnly(true);
    setUndoRedoEnabled(false);

    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(0);
    connect(m_flushTimer, &QTimer::timeout, this, &GlobalConsoleWidget::flushPending);

    // Entries written on this thread are taken at once and shown together
    // when the event loop runs again (the flush timer), in the order
    // written; a queued event per entry cost more than the rest of showing
    // it. Entries from other threads still arrive queued.
    m_connections << connect(GlobalConsole::Instance(), &GlobalConsole::newEntry, this,
                             &GlobalConsoleWidget::newEntry, Qt::AutoConnection);

    QString text = GlobalConsole::currentText();
    text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QList<QString> lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // currentText is newest first; the held and pending lists are oldest first.
    m_all.reserve(lines.size());
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        take(*it);
    flushPending();

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &GlobalConsoleWidget::showContextMenu);
}

void GlobalConsoleWidget::setMaximumEntries(int count)
{
    m_maximumEntries = qMax(1, count);
    flushPending();
}

QList<QString> GlobalConsoleWidget::entries() const
{
    QList<QString> all;
    all.reserve(m_pending.size() + m_lines.size());
    for (auto it = m_pending.crbegin(); it != m_pending.crend() && all.size() < m_maximumEntries; ++it)
        all.append(lineHtml(*it));
    for (const QString &line : m_lines) {
        if (all.size() >= m_maximumEntries)
            break;
        all.append(line);
    }
    return all;
}

void GlobalConsoleWidget::newEntry(QString text)
{
    if (text.isEmpty())
        return;
    if (text.contains(QLatin1Char('\n'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString &line : text.split(QLatin1Char('\n')))
            take(line);
    } else {
        take(text);
    }
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void GlobalConsoleWidget::take(const QString &line)
{
    // Held as the text copy and save give out, so exporting a long console
    // is one join instead of a markup pass over every line.
    QString plain = line;
    if (hasMarkup(line)) {
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                                  QRegularExpression::CaseInsensitiveOption);
        plain.replace(lineBreak, QStringLiteral("\r\n"));
        plain.remove(tag);
        plain.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        plain.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        plain.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    m_all.append(plain);
    m_pending.append(line);
    // Only the newest lines can still be shown.
    if (m_pending.size() > m_maximumEntries)
        m_pending.remove(0, m_pending.size() - m_maximumEntries);
}

bool GlobalConsoleWidget::hasMarkup(const QString &text)
{
    // The markup the program puts into console messages: colour spans, line
    // breaks and simple inline emphasis.
    static const QRegularExpression markup(
        QStringLiteral("</?(span|font|b|i|u|br|a|strong|em|p|div)(\\s[^>]*)?/?>"),
        QRegularExpression::CaseInsensitiveOption);
    return text.contains(QLatin1Char('<')) && markup.match(text).hasMatch();
}

QString GlobalConsoleWidget::lineHtml(const QString &text)
{
    return hasMarkup(text) ? text : text.toHtmlEscaped();
}

void GlobalConsoleWidget::flushPending()
{
    m_flushTimer->stop();
    if (!m_pending.isEmpty()) {
        // Written newest first from the top, each line followed by a block
        // break, so the cursor never has to go back to the start; plain lines
        // skip the HTML parser.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        const bool wasEmpty = document()->isEmpty();
        QList<QString> fresh;
        fresh.reserve(m_pending.size() + m_lines.size());
        for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
            const QString &text = m_pending.at(i);
            cursor.setCharFormat(QTextCharFormat());
            if (hasMarkup(text)) {
                cursor.insertHtml(text);
                fresh.append(text);
            } else {
                cursor.insertText(text, QTextCharFormat());
                fresh.append(text.toHtmlEscaped());
            }
            if (i > 0 || !wasEmpty)
                cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        cursor.endEditBlock();
        m_pending.clear();
        fresh.append(m_lines);
        m_lines.swap(fresh);
    }
    trimView();
}

void GlobalConsoleWidget::trimView()
{
    if (m_lines.size() > m_maximumEntries)
        m_lines.remove(m_maximumEntries, m_lines.size() - m_maximumEntries);
    QTextDocument *doc = document();
    if (doc->blockCount() <= m_maximumEntries)
        return;
    const QTextBlock last = doc->findBlockByNumber(m_maximumEntries - 1);
    QTextCursor cursor(doc);
    cursor.setPosition(last.position() + last.length() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void GlobalConsoleWidget::closeEvent(QCloseEvent *event)
{
    emit closing();
    QTextEdit::closeEvent(event);
}

QString GlobalConsoleWidget::plainText() const
{
    qsizetype size = 0;
    for (const QString &line : m_all)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (auto it = m_all.crbegin(); it != m_all.crend(); ++it) {
        text += *it;
        text += QStringLiteral("\r\n");
    }
    return text;
}

bool GlobalConsoleWidget::saveToFile(QString path)
{
    return !RecordExportNames::refuseRecordFile({}, path) && appendTo(path);
}

bool GlobalConsoleWidget::appendTo(const QString &path)
{
    // All of the text or none of it: a save that fails part way leaves no
    // torn line in the user's file, and says why in the system's words
    // (QFile gives "Unknown error" for a write that stops part way).
    const QString why = FileUtilities::appendWhole(path, plainText().toUtf8());
    if (!why.isEmpty()) {
        GlobalConsole::writeItem(gen("Cannot save to") + QStringLiteral(": ") + path, QString(),
                                 QDateTime::currentDateTime());
        AppHelper::warningMessage(gen("Cannot save to") + QStringLiteral(": \"") + QDir::toNativeSeparators(path)
                                  + QStringLiteral("\"\n") + why);
        return false;
    }
    return true;
}

bool GlobalConsoleWidget::saveToChosenFile(const QString &path)
{
    if (RecordExportNames::refuseRecordFile({}, path))
        return false;
    const QFileInfo chosen(path);
    if (chosen.isFile() && chosen.size() > 0
        && !AppHelper::confirmDialog(gen("Save to file"),
                                     gen("The console's text will be added to the end of this file:")
                                         + QStringLiteral("\n\"") + QDir::toNativeSeparators(path)
                                         + QStringLiteral("\"\n") + gen("Continue?"),
                                     QMessageBox::Question))
        return false;
    return appendTo(path);
}

QString GlobalConsoleWidget::standardSaveFilePath() const
{
    const QString folder =
        FileUtilities::FolderSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    FileUtilities::createIfNotExists(folder);
    return folder + QCoreApplication::applicationName() + QLatin1Char('_') + gen("Console") + QLatin1Char('_')
           + TextHelper::DateTimeFileString(QDateTime::currentDateTime(), true) + QStringLiteral(".txt");
}

void GlobalConsoleWidget::copyAllToClipboard()
{
    QApplication::clipboard()->setText(plainText());
}

void GlobalConsoleWidget::clearAll()
{
    m_all.clear();
    m_pending.clear();
    m_lines.clear();
    QTextEdit::clear();
    GlobalConsole::ClearText();
}

void GlobalConsoleWidget::quickSave()
{
    saveToFile(standardSaveFilePath());
}

void GlobalConsoleWidget::showContextMenu(const QPoint &)
{
    QMenu menu(this);
    menu.addAction(gen("Copy all to clipboard"), this, &GlobalConsoleWidget::copyAllToClipboard);
    menu.addSeparator();
    menu.addAction(gen("Select all"), this, &QTextEdit::selectAll);
    menu.addAction(gen("Copy selected"), this, &QTextEdit::copy);
    menu.addSeparator();
    menu.addAction(gen("Clear"), this, &GlobalConsoleWidget::clearAll);
    menu.addSeparator();
    menu.addAction(gen("Save to file"), this, [this] {
        // The text goes to the end of a file chosen: the dialog's own
        // question would offer to replace it.
        const QString path = QFileDialog::getSaveFileName(this, gen("Save to file"), standardSaveFilePath(),
                                                          QStringLiteral("*.txt"), nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (!path.isEmpty())
            saveToChosenFile(path);
    });
    menu.addAction(gen("Quick save to file (Documents)"), this, &GlobalConsoleWidget::quickSave);
    menu.exec(QCursor::pos());
}
