#pragma once

// "About every N ms" for everything that runs inside a long loop: handling the window's events,
// drawing the progress line, handing the pages to the system.

#include <chrono>

namespace morvane {

/// Says when its interval has passed since it last said so. It reads the clock at every ask,
/// which costs some 20 ns: cheap enough to ask after every pair and every match, and never late
/// however unevenly the asks come.
class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit Pacer(Clock::duration interval)
        : m_interval(interval)
    {
    }

    /// True when the interval has passed since the last true answer, or since the start.
    bool due()
    {
        const Clock::time_point now = Clock::now();
        if (now - m_last < m_interval)
            return false;
        m_last = now;
        return true;
    }

    /// Counts the interval from now.
    void restart() { m_last = Clock::now(); }

    /// Makes the next ask true, whenever it comes.
    void expire() { m_last = Clock::now() - m_interval; }

private:
    Clock::duration m_interval;
    Clock::time_point m_last = Clock::now();
};

} // namespace morvane
