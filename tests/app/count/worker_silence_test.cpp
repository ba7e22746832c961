// A busy worker's silence counts its CPU time and the time it slept, never
// time it was stopped or waited for a core, nor gaps when nobody looked.
#include <gtest/gtest.h>

#include <string>

#include "app/core/count/worker_silence.h"

using Clock = WorkerSilence::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Looks every `every` for `span`, finding the worker in `state`, its CPU
// time growing by `cpuPerSecond` a second.
bool PastAfter(char state, double cpuPerSecond, milliseconds every, seconds span, seconds bound) {
    WorkerSilence silence;
    Clock::time_point now {};
    silence.Heard(now);
    double cpu = 5.0;
    for (auto at = milliseconds(0); at <= span; at += every) {
        silence.Look(now + at, state, cpu + cpuPerSecond * static_cast<double>(at.count()) / 1000.0);
        if (silence.Past(bound)) return true;
    }
    return false;
}

}  // namespace

TEST(WorkerSilence, OnlyTimeTheWorkerCouldSpeakCounts) {
    const struct {
        const char* what;
        char state;
        double cpuPerSecond;
        milliseconds every;
        bool past;
    } cases[] = {
        {"asleep for good", 'S', 0.0, milliseconds(20), true},
        {"waiting for the disk for good", 'D', 0.0, milliseconds(20), true},
        {"counting on and on", 'R', 1.0, milliseconds(20), true},
        {"stopped", 'T', 0.0, milliseconds(20), false},
        {"waiting for a core", 'R', 0.01, milliseconds(20), false},
        {"asleep, looked at only every 10 s", 'S', 0.0, milliseconds(10000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PastAfter(c.state, c.cpuPerSecond, c.every, seconds(60), seconds(13)), c.past);
    }
}

TEST(WorkerSilence, SpeakingStartsTheSilenceAgain) {
    WorkerSilence silence;
    Clock::time_point now {};
    silence.Heard(now);
    for (int i = 0; i <= 100; ++i) silence.Look(now + milliseconds(100 * i), 'S', 0);
    ASSERT_TRUE(silence.Past(seconds(9)));
    silence.Heard(now + seconds(10));
    EXPECT_FALSE(silence.Past(seconds(9)));
    EXPECT_FALSE(silence.QuietSince(now + seconds(10) + milliseconds(500), seconds(1)));
    EXPECT_TRUE(silence.QuietSince(now + seconds(11), seconds(1)));
}
