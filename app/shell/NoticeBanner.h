#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class UserNotices;

// A band over the pages that tells the user, without a modal box, what the
// program's notices say (UserNotices): one line each, the newest last. It
// shows the notices there are when it is made and each new one as it comes;
// the close button hides it until the next notice.
class NoticeBanner : public QFrame
{
    Q_OBJECT
public:
    NoticeBanner(UserNotices *notices, QWidget *parent);

    // The notices on show, oldest first.
    QList<QString> texts() const;
    QPushButton *closeButton() const { return m_close; }

private:
    void append(const QString &text);
    void dismiss();
    void applyTheme();

    QWidget *m_lines = nullptr;
    QPushButton *m_close = nullptr;
    QList<QLabel *> m_labels;
};
