// Moving a process to another CPU as it starts: it lands on the CPU asked
// for, counted among those it may use, and keeps all of them afterwards, so
// that nothing of ours stays pinned.
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/cpu_spread.h"

namespace {

cpu_set_t Mask(std::initializer_list<int> cpus) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int cpu : cpus) CPU_SET(cpu, &mask);
    return mask;
}

cpu_set_t OwnMask() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    sched_getaffinity(0, sizeof mask, &mask);
    return mask;
}

// The test's process is its own (one test a process); it gets its mask back.
struct MaskKept {
    cpu_set_t mask = OwnMask();
    ~MaskKept() { sched_setaffinity(0, sizeof mask, &mask); }
};

TEST(CpuSpread, MovesWithinTheAllowedCpusAndKeepsThemAll) {
    MaskKept kept;
    // Two CPUs the process may use, with one between them that it may not,
    // where the machine has them.
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &kept.mask)) cpus.push_back(cpu);
    if (cpus.size() < 2) GTEST_SKIP() << "one CPU only";
    const int a = cpus.front(), b = cpus.size() > 2 ? cpus[2] : cpus[1];
    const cpu_set_t both = Mask({a, b}), onlyA = Mask({a});

    const struct {
        cpu_set_t allowed;
        int from, steps, expected;
    } cases[] = {
        {both, a, 1, b},   // the next allowed CPU, those not allowed skipped
        {both, b, 1, a},   // round again past the last
        {both, a, 2, a},   // as many steps as CPUs: where it started
        {onlyA, a, 1, a},  // one CPU: nowhere else to go
    };
    for (const auto& c : cases) {
        ASSERT_EQ(sched_setaffinity(0, sizeof onlyA, &onlyA), 0);
        ASSERT_EQ(platform::CurrentCpu(), a);
        ASSERT_EQ(sched_setaffinity(0, sizeof c.allowed, &c.allowed), 0);
        platform::MoveToCpuAfter(0, c.from, c.steps);
        EXPECT_EQ(platform::CurrentCpu(), c.expected) << c.from << " + " << c.steps;
        const cpu_set_t after = OwnMask();
        EXPECT_TRUE(CPU_EQUAL(&after, &c.allowed)) << c.from << " + " << c.steps;
    }
}

}  // namespace
