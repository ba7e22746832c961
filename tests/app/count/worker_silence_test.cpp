// A busy worker's silence counts its CPU time and the time it slept, never
// time it was stopped or waited for a core, nor gaps when nobody looked;
// time it slept while its reads went on has a longer bound.
#include <gtest/gtest.h>

#include <string>

#include "app/core/count/worker_silence.h"

using Clock = WorkerSilence::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Looks every `every` for `span`, finding the worker in `state`, its CPU
// time growing by `cpuPerSecond` a second and its reads by `readPerSecond`.
bool PastAfter(char state, double cpuPerSecond, double readPerSecond, milliseconds every, seconds span) {
    WorkerSilence silence;
    Clock::time_point now {};
    silence.Heard(now);
    const double cpu = 5.0, read = 4096;
    for (auto at = milliseconds(0); at <= span; at += every) {
        const double seconds = static_cast<double>(at.count()) / 1000.0;
        silence.Look(now + at, state, cpu + cpuPerSecond * seconds,
                     static_cast<unsigned long long>(read + readPerSecond * seconds));
        if (silence.Past(std::chrono::seconds(13), std::chrono::seconds(100))) return true;
    }
    return false;
}

}  // namespace

TEST(WorkerSilence, OnlyTimeTheWorkerCouldSpeakCounts) {
    const struct {
        const char* what;
        char state;
        double cpuPerSecond;
        double readPerSecond;
        milliseconds every;
        seconds span;
        bool past;
    } cases[] = {
        {"asleep for good", 'S', 0.0, 0, milliseconds(20), seconds(60), true},
        {"waiting for the disk for good", 'D', 0.0, 0, milliseconds(20), seconds(60), true},
        {"counting on and on", 'R', 1.0, 0, milliseconds(20), seconds(60), true},
        {"stopped", 'T', 0.0, 0, milliseconds(20), seconds(60), false},
        {"waiting for a core", 'R', 0.01, 0, milliseconds(20), seconds(60), false},
        {"asleep, looked at only every 10 s", 'S', 0.0, 0, milliseconds(10000), seconds(60), false},
        {"reading a slow disk", 'D', 0.0, 10240, milliseconds(20), seconds(90), false},
        {"reading a slow share, asleep between reads", 'S', 0.0, 10240, milliseconds(20), seconds(90), false},
        {"reading slowly without end", 'D', 0.0, 10240, milliseconds(20), seconds(200), true},
        {"a byte now and then", 'S', 0.0, 0.05, milliseconds(20), seconds(60), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PastAfter(c.state, c.cpuPerSecond, c.readPerSecond, c.every, c.span), c.past);
    }
}

TEST(WorkerSilence, SpeakingStartsTheSilenceAgain) {
    WorkerSilence silence;
    Clock::time_point now {};
    silence.Heard(now);
    for (int i = 0; i <= 100; ++i) silence.Look(now + milliseconds(100 * i), 'S', 0, 0);
    ASSERT_TRUE(silence.Past(seconds(9), seconds(9)));
    silence.Heard(now + seconds(10));
    EXPECT_FALSE(silence.Past(seconds(9), seconds(9)));
    EXPECT_FALSE(silence.QuietSince(now + seconds(10) + milliseconds(500), seconds(1)));
    EXPECT_TRUE(silence.QuietSince(now + seconds(11), seconds(1)));
}
