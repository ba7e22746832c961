// How long a busy worker has kept silent, counted only in time it could
// have spoken: the CPU time it used, and the time it slept waiting for
// something (a read that never returns). Time it was stopped (Ctrl+Z) or
// waited for a core on a busy machine does not count, nor time when the
// program itself did not look (it was stopped, or busy elsewhere). Time it
// slept while its reads went on (a slow disk, a slow network share) is
// work, not silence; all the time it slept has a longer bound, which a
// file read slowly without end still meets.
#pragma once

#include <chrono>

class WorkerSilence {
public:
    using Clock = std::chrono::steady_clock;

    // The worker spoke: its silence begins again.
    void Heard(Clock::time_point now);
    // Whether it has been quiet long enough to be looked at.
    bool QuietSince(Clock::time_point now, Clock::duration quiet) const { return now - m_heard >= quiet; }
    // One look at the worker: its state letter as /proc shows it, its CPU
    // seconds and the bytes it has read so far.
    void Look(Clock::time_point now, char state, double cpuSeconds, unsigned long long readBytes);
    // Whether the silence has passed the bound, in CPU or asleep since its
    // last read, or all the time it slept has passed `waiting`.
    bool Past(Clock::duration bound, Clock::duration waiting) const;

private:
    Clock::time_point m_heard {};
    bool m_looked = false;
    Clock::time_point m_lastLook {};
    double m_cpuAtFirstLook = 0;
    double m_cpu = 0;
    unsigned long long m_read = 0;
    Clock::duration m_asleep {};  // since its last read
    Clock::duration m_waited {};  // asleep in all
};
