/*
 * Runs one program in a process group of its own and ends the whole group. A zero m_pid means
 * nothing is started: Start requires it and End restores it, so End may be repeated and Start used
 * again.
 */
#include "platform/process_group.h"

#include <sys/wait.h>
#include <time.h>

#include <csignal>

#include "platform/spawn.h"

namespace {

constexpr int kGraceSteps = 50;      // 50 x 10 ms after SIGTERM
constexpr long kGraceStepNanoseconds = 10 * 1000 * 1000;

void SleepStep() {
    timespec step{0, kGraceStepNanoseconds};
    nanosleep(&step, nullptr);
}

}  // namespace

ProcessGroup::~ProcessGroup() { End(); }

bool ProcessGroup::Start(const std::vector<std::string>& argv) {
    if (m_pid != 0) return false;
    pid_t pid = 0;
    if (SpawnProgram(argv, pid, SpawnGroup::OwnGroup) != 0) return false;
    m_pid = pid;
    return true;
}

bool ProcessGroup::HasExited(int& status) {
    if (m_pid == 0) return false;
    siginfo_t info{};
    // WNOWAIT leaves the exited program unreaped, so its id cannot be reused before End signals
    // the group.
    if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    if (info.si_pid != m_pid) return false;
    // Death by a signal reads as in a shell: SIGKILL (9) gives 137.
    status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return true;
}

void ProcessGroup::End() {
    if (m_pid == 0) return;
    // The started program is not reaped before this point, so the group id
    // still names our group.
    kill(-m_pid, SIGTERM);
    int status = 0;
    for (int step = 0; step < kGraceSteps && !HasExited(status); ++step) SleepStep();
    // Sent even after an early exit, as other members of the group may still run.
    kill(-m_pid, SIGKILL);
    WaitForProgram(m_pid, status);
    m_pid = 0;
}
