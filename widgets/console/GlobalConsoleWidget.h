#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QString>
#include <QTextEdit>

class QTimer;

// The console's entries as a read-only text, newest on top, with a context
// menu to copy, select, clear and save it.
//
// New entries are gathered and put on top of the document together once per
// pass of the event loop, so a device that writes thousands of entries a
// second cannot keep the window busy re-laying the whole text. The view shows
// the newest maximumEntries() lines, but the widget holds every line it was
// given, so copying and saving export all of them, not just the shown window.
// A message without HTML tags is shown as plain text ("<" and "&" escaped);
// one with tags (the colour spans of state changes) is shown as HTML.
class GlobalConsoleWidget : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int DefaultMaximumEntries = 10000;

    explicit GlobalConsoleWidget(QWidget *parent = nullptr);

    int maximumEntries() const { return m_maximumEntries; }
    // Below 1 counts as 1; surplus old lines go at once.
    void setMaximumEntries(int count);
    // The shown lines as HTML, newest first (pending entries included).
    QList<QString> entries() const;
    // Every line held, shown or not.
    qsizetype heldLines() const { return m_all.size(); }

public slots:
    // Puts one console entry on top; an empty text changes nothing.
    void newEntry(QString text);

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

    // Every held line without markup, newest first, lines ended by CR LF.
    QString plainText() const;
    // Appends plainText() to the file as UTF-8, through the rule every file
    // the user picks to write goes through (a record's own files, links to
    // them, folders and special files are refused with the reason); a file
    // that cannot be written is told in a box naming it and the reason.
    // False when nothing was written.
    bool saveToFile(QString path);
    // "Save to file" once the user picked `path` in a dialog that asks no
    // question of its own: a file with content is only added to after the
    // user agreed, since the text goes to its end rather than replacing it.
    bool saveToChosenFile(const QString &path);
    // Documents folder (created when missing) + application name + "_" +
    // "Console" + "_" + date and time with milliseconds + ".txt".
    QString standardSaveFilePath() const;

    // The context-menu items, for the menu and for callers that act without it.
    void copyAllToClipboard();
    void clearAll();
    void quickSave();

private:
    void showContextMenu(const QPoint &position);
    void flushPending();
    // Adds the text to the end of the file, all of it or none; a failure is
    // told in a box with the system's reason.
    bool appendTo(const QString &path);
    void trimView();
    void take(const QString &line);
    static QString lineHtml(const QString &text);
    static bool hasMarkup(const QString &text);

    ConnectionHelper m_connections;
    QList<QString> m_all;     // every line as written, oldest first
    QList<QString> m_lines;   // shown lines, newest first
    QList<QString> m_pending; // console lines not yet in the view, oldest first, as written
    QTimer *m_flushTimer = nullptr;
    int m_maximumEntries = DefaultMaximumEntries;
};
