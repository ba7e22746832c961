// Lets a step through at most once an interval, so that the windows repaint
// and take their events a few times a second however fast a long operation
// goes.
#pragma once

#include <chrono>

class Pace {
public:
    explicit Pace(std::chrono::milliseconds interval) : m_interval(interval) {}

    // True, and the interval starts again, when it has passed since the
    // last true; the first call is always true.
    bool Due() {
        const Clock::time_point now = Clock::now();
        if (m_started && now - m_last < m_interval) return false;
        m_started = true;
        m_last = now;
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration m_interval;
    Clock::time_point m_last;
    bool m_started = false;
};
