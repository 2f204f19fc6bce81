/*
 * Stops a file transfer's worker inside the step hook: the worker signals m_reached, then waits on
 * m_resume.
 */
#include "HeldCopy.h"

#include "FileTransferJob.h"

#include <QTest>

namespace recordstest {

HeldCopy::HeldCopy()
{
    FileTransferJob::setStepHook([this](qint64 done, qint64, const std::function<bool()> &stopped) {
        // The order matters: a step with nothing copied yet must not use up the one hold.
        if (done == 0 || m_held.exchange(true))
            return;
        m_reached.release();
        // Waits 10 ms at a time so that a stop is noticed.
        while (!m_resume.tryAcquire(1, 10) && !stopped()) {
        }
    });
}

HeldCopy::~HeldCopy()
{
    m_resume.release();
    FileTransferJob::setStepHook(nullptr);
}

bool HeldCopy::reached()
{
    return QTest::qWaitFor([this] { return m_reached.tryAcquire(); }, 20000);
}

void HeldCopy::resume()
{
    m_resume.release();
}

} // namespace recordstest
