#pragma once
// What moves during an update (the status text, the status bar's progress, the tool bar's
// animation) is painted at most once per interval: every paint of the main window composes its
// web view again, which costs a whole core where the screen is drawn without a graphics card.
// The pacer decides when a new value is written; the last value always arrives.
#include <QtGlobal>

namespace plat {

class TPaintPacer {
public:
    static constexpr qint64 DefaultIntervalMs = 250;
    explicit TPaintPacer(qint64 intervalMs = DefaultIntervalMs) : m_interval(intervalMs) {}

    // A new value is waiting at nowMs. Answers 0: write it now; above 0: write it after that many
    // milliseconds; below 0: a write is already due, which will take it.
    qint64 Offer(qint64 nowMs)
    {
        if (m_due)
            return -1;
        const qint64 wait = m_written ? m_lastWrite + m_interval - nowMs : 0;
        if (wait <= 0) {
            Written(nowMs);
            return 0;
        }
        m_due = true;
        return wait;
    }
    // The waiting value was written at nowMs.
    void Written(qint64 nowMs)
    {
        m_written = true;
        m_due = false;
        m_lastWrite = nowMs;
    }
    // The waiting value is dropped (the display was reset meanwhile).
    void Cancel() { m_due = false; }

private:
    qint64 m_interval;
    qint64 m_lastWrite = 0;
    bool m_written = false;
    bool m_due = false;
};

} // namespace plat
