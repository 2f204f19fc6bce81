#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QTimer;
class QWidget;

// The progress window of work that runs on a worker while the window goes
// on: not modal, it shows 0.3 s after the user's action, so short work
// passes without it. It is made, laid out and styled at once, so that all
// the window's thread has left to do then is to show it. Its Cancel (or its
// close) comes as canceled() and leaves it up, the button off; hide() ends
// it for good.
//
// Made by the job that owns it, on the GUI thread.
class LateProgressWindow : public QObject
{
    Q_OBJECT
public:
    // The bar's range is 0 .. kBarSteps.
    static constexpr int kBarSteps = 1000;

    // `over`: a widget of the window the progress window belongs to.
    // `sinceAction` runs from the user's action: the window shows 0.3 s
    // after that, not after the preparations that followed it.
    LateProgressWindow(QObject *owner, QWidget *over, const QString &objectName, const QString &title,
                       const QString &cancelText, const QElapsedTimer &sinceAction);
    ~LateProgressWindow() override;

    // Null until shown.
    QProgressDialog *shown() const;
    // Stops it from showing, and hides it where it shows.
    void hide();

signals:
    // It is about to show: the time to tell it the progress, which its size
    // follows.
    void showing();
    void canceled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show();

    QPointer<QProgressDialog> m_window;
    // The same window, for telling its events apart without a cast.
    const QObject *m_watched = nullptr;
    bool m_shown = false;
    QTimer *m_showTimer = nullptr;
};
