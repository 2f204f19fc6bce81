#pragma once

#include "ConnectionHelper.h"

#include <QString>
#include <QWidget>

class NewVersionChecker;
class QPushButton;

// A push button, hidden until the update check reports a newer version, that
// reads the prefix and the version and opens the download link when clicked.
class NewVersionButton : public QWidget
{
    Q_OBJECT
public:
    static QString defaultStyleSheet();

    // An empty style sheet means defaultStyleSheet().
    explicit NewVersionButton(QString preliminaryText = QString(), QString styleSheet = QString(),
                              QWidget *parent = nullptr);
    ~NewVersionButton() override;

    QPushButton *button() const { return m_button; }
    bool hasNewVersion() const { return m_hasNewVersion; }
    void setButtonStyle(QString styleSheet);
    void setPreliminaryText(QString text);

signals:
    void onHasNewVersionChanged(bool hasNewVersion);

private:
    bool m_hasNewVersion = false;
    ConnectionHelper m_connections;
    NewVersionChecker *m_checker = nullptr;
    QPushButton *m_button = nullptr;
    QString m_styleSheet;
};
