#include "platform/process_group.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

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
    if (m_pid != 0 || argv.empty()) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return false;
    m_pid = pid;
    return true;
}

bool ProcessGroup::HasExited(int& status) {
    if (m_pid == 0) return false;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    if (info.si_pid != m_pid) return false;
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
    kill(-m_pid, SIGKILL);
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
}
