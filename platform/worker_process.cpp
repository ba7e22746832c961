#include "platform/worker_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr size_t kMaxMessage = 256u << 20;

// The workers alive now, for a signal handler to end: a pid is entered
// when started and cleared before it is reaped, so that a number the
// system gave to another process since is never signalled. A worker that
// finds no room here still ends with its parent.
constexpr int kTrackedWorkers = 64;
std::atomic<pid_t> g_liveWorkers[kTrackedWorkers] = {};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read inside a signal handler");

void Track(pid_t pid) {
    for (std::atomic<pid_t>& entry : g_liveWorkers) {
        pid_t empty = 0;
        if (entry.compare_exchange_strong(empty, pid)) return;
    }
}

void Untrack(pid_t pid) {
    for (std::atomic<pid_t>& entry : g_liveWorkers) {
        pid_t expected = pid;
        entry.compare_exchange_strong(expected, 0);
    }
}

// SA_RESETHAND has put back the default and SA_NODEFER left the signal
// unblocked, so raising it again ends the program with its usual status.
void EndWorkersAndRaise(int signal) {
    EndAllWorkerProcesses();
    ::raise(signal);
}

uint32_t LengthOf(const std::string& bytes, size_t at) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return n;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t put = ::send(fd, data, size, MSG_NOSIGNAL);
        if (put < 0 && errno == ENOTSOCK) put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool ReadAll(int fd, char* data, size_t size) {
    while (size > 0) {
        ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// A 4-byte little-endian length and the bytes.
std::string FrameMessage(const std::string& message) {
    std::string framed(4, '\0');
    uint32_t n = static_cast<uint32_t>(message.size());
    for (int i = 0; i < 4; ++i) framed[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return framed + message;
}

}  // namespace

bool ReadFramedMessage(int fd, std::string& message) {
    std::string head(4, '\0');
    if (!ReadAll(fd, &head[0], 4)) return false;
    uint32_t n = LengthOf(head, 0);
    if (n > kMaxMessage) return false;
    message.assign(n, '\0');
    return n == 0 || ReadAll(fd, &message[0], n);
}

bool WriteFramedMessage(int fd, const std::string& message) {
    std::string framed = FrameMessage(message);
    return WriteAll(fd, framed.data(), framed.size());
}

void EndAllWorkerProcesses() {
    for (std::atomic<pid_t>& entry : g_liveWorkers) {
        const pid_t pid = entry.load();
        if (pid > 0) ::kill(pid, SIGKILL);
    }
}

void EndWorkersWithTerminationSignals() {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = EndWorkersAndRaise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signal, &action, nullptr);
    }
}

bool EndWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the request: the worker has a new
    // parent then.
    return ::getppid() == parent;
}

bool WorkerProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    Stop();
    if (argv.empty()) return false;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> names;
    for (const std::string& entry : environment) names.push_back(const_cast<char*>(entry.c_str()));
    for (char** entry = environ; *entry; ++entry) names.push_back(*entry);
    names.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours (reports, display connection) reaches the worker.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), names.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    if (rc != 0) {
        ::close(pair[0]);
        return false;
    }
    Adopt(pid, pair[0]);
    return true;
}

void WorkerProcess::Adopt(pid_t pid, int fd) {
    Stop();
    m_pid = pid;
    Track(pid);
    m_fd = fd;
    m_incoming.clear();
}

bool WorkerProcess::Send(const std::string& message) { return m_fd >= 0 && WriteFramedMessage(m_fd, message); }

bool WorkerProcess::Send(const std::vector<std::string>& messages) {
    std::string framed;
    for (const std::string& message : messages) framed += FrameMessage(message);
    return m_fd >= 0 && WriteAll(m_fd, framed.data(), framed.size());
}

bool WorkerProcess::ReadAvailable() {
    if (m_fd < 0) return false;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            m_incoming.append(buffer, static_cast<size_t>(got));
            if (m_incoming.size() > kMaxMessage + 4) return false;
            // A short read took all there was: no second call to learn that.
            if (static_cast<size_t>(got) < sizeof buffer) return true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

bool WorkerProcess::TakeMessage(std::string& message) {
    if (m_incoming.size() < 4) return false;
    uint32_t n = LengthOf(m_incoming, 0);
    if (m_incoming.size() < 4 + static_cast<size_t>(n)) return false;
    message = m_incoming.substr(4, n);
    m_incoming.erase(0, 4 + static_cast<size_t>(n));
    return true;
}

unsigned long long WorkerProcess::ResidentBytes() const {
    if (m_pid <= 0) return 0;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/statm", static_cast<int>(m_pid));
    std::FILE* file = std::fopen(name, "r");
    if (!file) return 0;
    unsigned long long size = 0, resident = 0;
    int got = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    return got == 2 ? resident * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) : 0;
}

bool WorkerProcess::ReadUsage(Usage& usage) const {
    if (m_pid <= 0) return false;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(m_pid));
    std::FILE* file = std::fopen(name, "r");
    if (!file) return false;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) return false;
    // pid (name) state ppid pgrp session tty tpgid flags minflt cminflt
    // majflt cmajflt utime stime ...; the name may hold blanks and brackets.
    const char* close = std::strrchr(line, ')');
    if (!close) return false;
    char state = 0;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(close + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &user, &system) != 3)
        return false;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    usage.state = state;
    usage.cpuSeconds = static_cast<double>(user + system) / static_cast<double>(ticks > 0 ? ticks : 100);
    return true;
}

void WorkerProcess::Reap() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_pid > 0) {
        Untrack(m_pid);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = 0;
    m_incoming.clear();
}

void WorkerProcess::Kill() {
    if (m_pid > 0) ::kill(m_pid, SIGKILL);
    Reap();
}

void WorkerProcess::AskToEnd() {
    if (m_pid > 0 && m_fd >= 0) ::shutdown(m_fd, SHUT_WR);
}

void WorkerProcess::Stop() {
    if (m_pid <= 0) {
        Reap();
        return;
    }
    AskToEnd();
    // An idle worker ends on its own at once; a busy one is ended. It is
    // looked at without reaping: Reap forgets its pid first.
    for (int i = 0; i < 50; ++i) {
        siginfo_t info {};
        if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid) {
            Reap();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Kill();
}

StepCpuAllowance::~StepCpuAllowance() {
    if (m_made == 1) ::timer_delete(m_timer);
}

void StepCpuAllowance::Begin(std::chrono::milliseconds allowance) {
    if (m_made == 0) {
        sigevent event {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGXCPU;
        m_made = ::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &m_timer) == 0 ? 1 : -1;
    }
    const long long ms = std::max<long long>(allowance.count(), 1);
    if (m_made == 1) {
        itimerspec when {};
        when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        ::timer_settime(m_timer, 0, &when, nullptr);
        return;
    }
    // No timer: the CPU limit, in whole seconds, never below the allowance.
    timespec used {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    const double until = static_cast<double>(used.tv_sec) + used.tv_nsec / 1e9 + static_cast<double>(ms) / 1000.0;
    rlimit cpu {};
    ::getrlimit(RLIMIT_CPU, &cpu);
    const rlim_t soft = static_cast<rlim_t>(std::ceil(until));
    cpu.rlim_cur = cpu.rlim_max != RLIM_INFINITY && soft > cpu.rlim_max ? cpu.rlim_max : soft;
    ::setrlimit(RLIMIT_CPU, &cpu);
}

}  // namespace platform
