#pragma once

#include "ProcessList.h"

#include <QMap>

// The processes of a test. Constructing one installs it as
// ProcessList::current(); destroying it puts back what was installed before.
// Rounds and polls have the platform's lengths unless set, but waiting only
// counts the time and processes pending events, unless real waiting is asked
// for; a wait can change the listed processes, so a test can let a program
// end while the start-up check waits.
class FakeProcessList : public ProcessList
{
public:
    explicit FakeProcessList(QList<QString> imageNames = {});
    ~FakeProcessList() override;
    FakeProcessList(const FakeProcessList &) = delete;
    FakeProcessList &operator=(const FakeProcessList &) = delete;

    void setImageNames(QList<QString> imageNames) { m_names = std::move(imageNames); }
    // From the given wait on (1 = after the first wait), these processes run.
    void setImageNamesAfterWait(int wait, QList<QString> imageNames);
    void setRoundMilliseconds(int milliseconds) { m_roundMilliseconds = milliseconds; }
    void setPollMilliseconds(int milliseconds) { m_pollMilliseconds = milliseconds; }
    // Waits really last their time (processing events meanwhile).
    void setRealWaiting(bool real) { m_realWaiting = real; }

    QList<QString> imageNames() override;
    void endProcesses(const QString &imageName) override;
    int roundMilliseconds() const override { return m_roundMilliseconds; }
    int pollMilliseconds() const override { return m_pollMilliseconds; }
    void wait(int milliseconds) override;

    // How often the list was asked for; how often and how long was waited.
    int listings() const { return m_listings; }
    int waits() const { return m_waits; }
    qint64 waitedMilliseconds() const { return m_waited; }
    // The image names given to endProcesses, in order.
    const QList<QString> &ended() const { return m_ended; }

private:
    QList<QString> m_names;
    QMap<int, QList<QString>> m_namesAfterWait;
    QList<QString> m_ended;
    int m_roundMilliseconds = 1000;
    int m_pollMilliseconds = 100;
    bool m_realWaiting = false;
    int m_listings = 0;
    int m_waits = 0;
    qint64 m_waited = 0;
    ProcessList *m_previous = nullptr;
};
