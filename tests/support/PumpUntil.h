#pragma once
// Runs the main thread's event loop until a condition holds; the deadline only keeps a broken
// build from hanging the test run.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace qbtest {

template <class Pred>
bool PumpUntil(Pred pred, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    QTimer tick; // wakes the loop so the condition is looked at again
    tick.start(10);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace qbtest
