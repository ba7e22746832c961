#include "platform/worker_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

#include "platform/spawn_in_group.h"

extern char** environ;

namespace platform {

namespace {

constexpr size_t kMaxMessage = 256u << 20;  // of a job, read by the worker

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

// Each worker and whatever it started: the group it leads. Safe inside a
// signal handler.
void SignalWorkers(int signal) {
    for (std::atomic<pid_t>& entry : g_liveWorkers) {
        const pid_t pid = entry.load();
        if (pid <= 0) continue;
        ::kill(-pid, signal);
        ::kill(pid, signal);
    }
}

// SA_RESETHAND has put back the default and SA_NODEFER left the signal
// unblocked, so raising it again ends the program with its usual status.
void EndWorkersAndRaise(int signal) {
    EndAllWorkerProcesses();
    ::raise(signal);
}

void StopWorkersWithProgram(int signal);

void CatchStop() {
    struct sigaction action {};
    action.sa_handler = StopWorkersWithProgram;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_RESTART;
    ::sigaction(SIGTSTP, &action, nullptr);
}

// The default action stops the program inside raise; it returns once the
// program is continued.
void StopWorkersWithProgram(int signal) {
    const int saved = errno;
    SignalWorkers(SIGSTOP);
    ::raise(signal);
    SignalWorkers(SIGCONT);
    CatchStop();
    errno = saved;
}

// Workers killed that the kernel has not let go of yet (one stuck on a
// frozen disk): looked at again later, never waited for. Main thread only;
// never destroyed, as workers may be stopped during the program's exit.
std::vector<pid_t>& Unreaped() {
    static auto* pids = new std::vector<pid_t>;
    return *pids;
}

void ReapEnded() {
    auto ended = [](pid_t pid) {
        siginfo_t info {};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
        if (info.si_pid != pid) return false;
        // Forgotten first, so that a signal never reaches a process that
        // was given its number afterwards.
        Untrack(pid);
        ::waitpid(pid, nullptr, WNOHANG);
        return true;
    };
    std::vector<pid_t>& pids = Unreaped();
    pids.erase(std::remove_if(pids.begin(), pids.end(), ended), pids.end());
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

void EndAllWorkerProcesses() { SignalWorkers(SIGKILL); }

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
    struct sigaction current {};
    if (::sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) CatchStop();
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

    const pid_t pid = SpawnInGroup(args[0], args.data(), names.data(), pair[1]);
    ::close(pair[1]);
    if (pid < 0) {
        const int error = errno;
        ::close(pair[0]);
        errno = error;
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
    m_taken = 0;
    m_overlong = false;
}

bool WorkerProcess::Send(const std::string& message) { return m_fd >= 0 && WriteFramedMessage(m_fd, message); }

bool WorkerProcess::Send(const std::vector<std::string>& messages) {
    std::string framed;
    for (const std::string& message : messages) framed += FrameMessage(message);
    return m_fd >= 0 && WriteAll(m_fd, framed.data(), framed.size());
}

bool WorkerProcess::Exited() const {
    if (m_pid <= 0) return false;
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
}

bool WorkerProcess::ReadAvailable(size_t longest) {
    if (m_fd < 0) return false;
    m_longest = longest;
    // The messages taken are cut off here at once, not one by one.
    m_incoming.erase(0, m_taken);
    m_taken = 0;
    char buffer[65536];
    for (;;) {
        // Nothing more is read past a message too long, nor past one whole
        // message waiting to be taken.
        if (NextTooLong() || Pending() > longest + 4) return true;
        ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            m_incoming.append(buffer, static_cast<size_t>(got));
            // A short read took all there was: no second call to learn that.
            if (static_cast<size_t>(got) < sizeof buffer) return true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

bool WorkerProcess::NextTooLong() {
    if (Pending() >= 4 && LengthOf(m_incoming, m_taken) > m_longest) m_overlong = true;
    return m_overlong;
}

bool WorkerProcess::TakeMessage(std::string& message) {
    if (Pending() < 4 || NextTooLong()) return false;
    const size_t n = LengthOf(m_incoming, m_taken);
    if (Pending() < 4 + n) return false;
    message.assign(m_incoming, m_taken + 4, n);
    m_taken += 4 + n;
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
    usage.readBytes = ReadBytes();
    return true;
}

unsigned long long WorkerProcess::ReadBytes() const {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/io", static_cast<int>(m_pid));
    std::FILE* file = std::fopen(name, "r");
    if (!file) return 0;
    unsigned long long bytes = 0;
    if (std::fscanf(file, "rchar: %llu", &bytes) != 1) bytes = 0;
    std::fclose(file);
    return bytes;
}

void WorkerProcess::Forget() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_pid > 0) Unreaped().push_back(m_pid);
    ReapEnded();
    m_pid = 0;
    m_incoming.clear();
    m_taken = 0;
    m_overlong = false;
}

void WorkerProcess::Release() {
    if (m_pid > 0) Untrack(m_pid);  // its new holder tracks it
    m_pid = 0;
    Forget();
}

void WorkerProcess::Kill() {
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
    }
    Forget();
}

void ReapEndedWorkerProcesses() { ReapEnded(); }

void WorkerProcess::AskToEnd() {
    if (m_pid > 0 && m_fd >= 0) ::shutdown(m_fd, SHUT_WR);
}

void WorkerProcess::Stop() {
    if (m_pid <= 0) {
        Forget();
        return;
    }
    AskToEnd();
    // An idle worker ends on its own at once; a busy one is ended. What it
    // started goes with it.
    for (int i = 0; i < 50; ++i) {
        if (Exited()) break;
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
