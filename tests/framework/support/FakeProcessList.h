#pragma once

#include "ProcessList.h"

#include <QMap>

// The processes of a test. Constructing one installs it as
// ProcessList::current(); destroying it puts back what was installed before.
// Waiting rounds last roundMilliseconds() (1 ms unless set) and can change
// the listed processes, so a test can let a program end during the rounds.
class FakeProcessList : public ProcessList
{
public:
    explicit FakeProcessList(QList<QString> imageNames = {});
    ~FakeProcessList() override;
    FakeProcessList(const FakeProcessList &) = delete;
    FakeProcessList &operator=(const FakeProcessList &) = delete;

    void setImageNames(QList<QString> imageNames) { m_names = std::move(imageNames); }
    // From the given round on (1 = after the first round), these processes run.
    void setImageNamesAfterRound(int round, QList<QString> imageNames);
    void setRoundMilliseconds(int milliseconds) { m_roundMilliseconds = milliseconds; }

    QList<QString> imageNames() override;
    void endProcesses(const QString &imageName) override;
    int roundMilliseconds() const override { return m_roundMilliseconds; }
    void waitRound() override;

    // How often the list was asked for, and how many rounds were waited.
    int listings() const { return m_listings; }
    int roundsWaited() const { return m_rounds; }
    // The image names given to endProcesses, in order.
    const QList<QString> &ended() const { return m_ended; }

private:
    QList<QString> m_names;
    QMap<int, QList<QString>> m_namesAfterRound;
    QList<QString> m_ended;
    int m_roundMilliseconds = 1;
    int m_listings = 0;
    int m_rounds = 0;
    ProcessList *m_previous = nullptr;
};
