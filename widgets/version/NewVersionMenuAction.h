#pragma once

#include "ConnectionHelper.h"

#include <QAction>
#include <QString>

class NewVersionChecker;

// The new-version notice as a menu action: hidden until the update check
// reports a newer version; triggering it opens the download link.
class NewVersionMenuAction : public QAction
{
    Q_OBJECT
public:
    explicit NewVersionMenuAction(QString preliminaryText = QString(), QWidget *parent = nullptr);
    ~NewVersionMenuAction() override;

    bool hasNewVersion() const { return m_hasNewVersion; }

private:
    bool m_hasNewVersion = false;
    NewVersionChecker *m_checker = nullptr;
    ConnectionHelper m_connections;
};
