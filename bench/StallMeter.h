#pragma once
// How long the main thread's event loop did not come round while a bench runs: a 5 ms timer notes
// every gap between two of its turns. Gaps count to the whole run and to the phase set last.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <array>

class StallMeter {
public:
    StallMeter()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const double gap = double(m_sinceTick.nsecsElapsed()) / 1e6;
            m_longest = std::max(m_longest, gap);
            m_phases[m_phase] = std::max(m_phases[m_phase], gap);
            m_sinceTick.restart();
        });
    }
    void start()
    {
        m_sinceTick.start();
        m_ticker.start();
    }
    void stop() { m_ticker.stop(); }
    void setPhase(int phase) { m_phase = phase; }
    double longestMs() const { return m_longest; }
    double longestMs(int phase) const { return m_phases[phase]; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
    std::array<double, 4> m_phases{};
    int m_phase = 0;
};
