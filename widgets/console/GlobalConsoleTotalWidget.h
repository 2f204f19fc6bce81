#pragma once

#include <QWidget>

class GlobalConsoleWidget;
class GlobalConsoleStatusWidget;

// The console window: the entries on the left, the averages above the
// statuses on the right.
class GlobalConsoleTotalWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GlobalConsoleTotalWidget(QWidget *parent = nullptr);

    GlobalConsoleWidget *textView() const { return m_text; }
    GlobalConsoleStatusWidget *averagesView() const { return m_averages; }
    GlobalConsoleStatusWidget *statusView() const { return m_status; }

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    GlobalConsoleWidget *m_text = nullptr;
    GlobalConsoleStatusWidget *m_averages = nullptr;
    GlobalConsoleStatusWidget *m_status = nullptr;
};
