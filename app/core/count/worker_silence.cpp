#include "app/core/count/worker_silence.h"

namespace {

// Between two looks the worker is taken to have been as the second look
// finds it, for at most this long: a longer gap is time the program did
// not run, about which nothing is known.
constexpr std::chrono::milliseconds kLongestGap(250);

}  // namespace

void WorkerSilence::Heard(Clock::time_point now) {
    m_heard = now;
    m_looked = false;
    m_asleep = m_waited = Clock::duration::zero();
}

void WorkerSilence::Look(Clock::time_point now, char state, double cpuSeconds, unsigned long long readBytes) {
    if (!m_looked) {
        m_looked = true;
        m_cpuAtFirstLook = m_cpu = cpuSeconds;
        m_read = readBytes;
        m_lastLook = now;
        return;
    }
    Clock::duration gap = now - m_lastLook;
    if (gap > kLongestGap) gap = kLongestGap;
    if (gap < Clock::duration::zero()) gap = Clock::duration::zero();
    // 'S' waits for an event, 'D' for the disk: either may never end,
    // unless what it waits for keeps coming.
    if (state == 'S' || state == 'D') {
        m_waited += gap;
        m_asleep = readBytes != m_read ? Clock::duration::zero() : m_asleep + gap;
    }
    m_cpu = cpuSeconds;
    m_read = readBytes;
    m_lastLook = now;
}

bool WorkerSilence::Past(Clock::duration bound, Clock::duration waiting) const {
    if (!m_looked) return false;
    const auto cpu = std::chrono::duration<double>(m_cpu - m_cpuAtFirstLook);
    return cpu > bound || m_asleep > bound || m_waited > waiting;
}
