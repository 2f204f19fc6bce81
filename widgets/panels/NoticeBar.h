#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;

// A bar that tells the user what went wrong (a file that could not be
// written, a record or a device that could not start, a settings file set
// aside) until the user closes it. It never waits for an answer: whatever
// runs under it goes on. One line per message, the newest last; the oldest
// go beyond MaxMessages. Texts are shown as they are, never as markup.
//
// White on the accent colour in every theme. GUI thread only: a message
// from another thread comes through a queued connection.
class NoticeBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MaxMessages = 5;

    explicit NoticeBar(QWidget *parent = nullptr);

    // Adds a line and shows the bar.
    void addMessage(const QString &text);
    // Takes the line away (a problem that is over); the bar hides when it
    // was the last.
    void removeMessage(const QString &text);
    // Forgets every line and hides the bar; the close button does the same.
    void clearMessages();
    // The lines shown, oldest first.
    QStringList messages() const;
    QPushButton *closeButton() const { return m_close; }

private:
    void applyTheme();

    QWidget *m_lines = nullptr;
    QList<QLabel *> m_labels;
    QPushButton *m_close = nullptr;
};
