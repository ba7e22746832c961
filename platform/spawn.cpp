/*
 * Starts programs through posix_spawnp with our environment and collects their exit status.
 * SpawnProgram leaves the caller a child to reap, with WaitForProgram for instance; SpawnDetached
 * passes that duty to a background thread.
 */
#include "platform/spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

namespace {

std::atomic<void (*)()> g_beforeSpawn{nullptr};

}  // namespace

void SetBeforeSpawn(void (*hook)()) { g_beforeSpawn = hook; }

int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid, SpawnGroup group) {
    pid = 0;
    if (argv.empty()) return EINVAL;
    if (void (*hook)() = g_beforeSpawn) hook();
    std::vector<char*> args;
    // These pointers go into argv's strings, which must stay unchanged until the spawn returns.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The program ignores SIGXFSZ for its own writes; a started program
    // meets the file-size limit as it would anywhere else.
    short flags = POSIX_SPAWN_SETSIGDEF;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (group == SpawnGroup::OwnGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a new group whose number is the child's own pid.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    const int rc = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    // A failed spawn may leave any value in pid.
    if (rc != 0) pid = 0;
    return rc;
}

bool WaitForProgram(pid_t pid, int& status) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        // An interrupted wait is repeated; another error, such as a child already reaped, ends it.
        if (errno != EINTR) return false;
    }
    // A child killed by signal 9 gives 128 + 9 = 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

int SpawnDetached(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    const int rc = SpawnProgram(argv, pid);
    if (rc != 0) return rc;
    std::thread([pid] {
        int ignored = 0;
        WaitForProgram(pid, ignored);
    }).detach();
    return 0;
}
