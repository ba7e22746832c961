// The worker's CPU allowance of a step: counted from the step's start,
// whatever the process used before, and ending the process past it.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/worker_process.h"

namespace {

double CpuSeconds() {
    timespec used {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + used.tv_nsec / 1e9;
}

void Burn(double seconds) {
    const double until = CpuSeconds() + seconds;
    while (CpuSeconds() < until) {
    }
}

// Runs the steps in a child: `before` seconds of CPU, then each step its
// seconds under a 1 s allowance. The child's wait status.
int RunSteps(double before, const std::vector<double>& steps) {
    const pid_t child = fork();
    if (child == 0) {
        Burn(before);
        platform::StepCpuAllowance allowance;
        for (double step : steps) {
            allowance.Begin(std::chrono::seconds(1));
            Burn(step);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

}  // namespace

TEST(StepCpuAllowance, EachStepGetsItsWholeAllowanceWhateverCameBefore) {
    const struct {
        const char* what;
        double before;
        std::vector<double> steps;
        bool ends;
    } cases[] = {
        {"steps inside it, one after another", 0.0, {0.8, 0.8, 0.8}, false},
        {"a step inside it after most of a second used", 0.9, {0.8}, false},
        {"a step past it", 0.0, {0.3, 1.4}, true},
        {"a step past it after most of a second used", 0.9, {1.4}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int status = RunSteps(c.before, c.steps);
        if (c.ends)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}
