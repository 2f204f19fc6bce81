#pragma once

#include "ConnectionHelper.h"

#include <QObject>
#include <QString>

// Turns the update check's answers into what a new-version notice shows: a
// text made of a prefix and the offered version, a tool tip and whether to
// show at all. A valid answer updates text, tool tip and link; any answer
// reports the visibility, so an answer that is not valid hides the notice but
// keeps the last valid text and link.
class NewVersionChecker : public QObject
{
    Q_OBJECT
public:
    explicit NewVersionChecker(QString preliminaryText);

    // Follows the update check from now on; brings the notice up to date at
    // once when a valid answer is known, else starts the periodic check.
    void start();
    // Opens the offered link with the desktop's handler; nothing while there
    // is none (the update check only passes on https links).
    void action();
    // Takes effect at the next answer.
    void setPreliminaryText(QString text);

    QString link() const { return m_link; }

signals:
    void onSetText(QString text);
    void onSetTooltip(QString tooltip);
    void onSetVisible(bool vis);

private:
    void update();

    ConnectionHelper m_connections;
    QString m_preliminaryText;
    QString m_link;
};
