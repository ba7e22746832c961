#include "platform/worker_server.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr char kRequest[] = "w";
// The one request of a program that wants one worker and nothing more of
// this server: the server becomes that worker itself.
constexpr char kRequestItself[] = "o";

// A message of one pid and room for one descriptor, sent or received.
struct WorkerMessage {
    int32_t value = 0;
    iovec data {&value, sizeof value};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message {};
    WorkerMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    WorkerMessage(const WorkerMessage&) = delete;
    WorkerMessage& operator=(const WorkerMessage&) = delete;
};

// The answer to a request: the worker's pid, and its socket as the
// message's one descriptor.
bool SendWorker(int fd, pid_t pid, int socket) {
    WorkerMessage answer;
    answer.value = static_cast<int32_t>(pid);
    msghdr& message = answer.message;
    const int32_t& value = answer.value;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &socket, sizeof socket);
    for (;;) {
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(sizeof value)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

// The answer when a worker could not be started: no pid, no descriptor.
void SendNoWorker(int fd) {
    const int32_t none = 0;
    while (::send(fd, &none, sizeof none, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

// One answer: false unless it is a pid and exactly one descriptor.
bool ReceiveWorker(int fd, pid_t& pid, int& socket) {
    WorkerMessage received;
    msghdr& message = received.message;
    const int32_t& value = received.value;
    ssize_t got;
    do {
        got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    socket = -1;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int)) && socket < 0)
            std::memcpy(&socket, CMSG_DATA(header), sizeof socket);
    const bool whole = got == static_cast<ssize_t>(sizeof value) && (message.msg_flags & MSG_CTRUNC) == 0;
    if (whole && socket >= 0 && value > 0) {
        pid = static_cast<pid_t>(value);
        return true;
    }
    if (socket >= 0) ::close(socket);
    return false;
}

bool WaitReadable(int fd, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p {fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// The copy that becomes a worker: a child of the server's parent, the
// program, so that the program reaps it. The raw system call, not fork():
// the C library has no call that takes the flag. The server has one thread
// and holds no lock, so the copy needs none of what fork() does besides.
pid_t StartCopyForParent() {
    return static_cast<pid_t>(::syscall(SYS_clone, CLONE_PARENT | SIGCHLD, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

bool WorkerServer::Start(const std::string& program) {
    m_asked = 0;
    return m_process.Start({program, std::to_string(::getpid()), kServeArgument}, {kBindEveryCallAtStart});
}

void WorkerServer::Adopt(pid_t pid, int socket) {
    m_asked = 0;
    m_process.Adopt(pid, socket);
}

bool WorkerServer::Ask() {
    if (m_itself) return false;  // it is becoming the worker asked for
    if (!m_process.Running() || !m_process.Send(kRequest)) {
        Kill();
        return false;
    }
    ++m_asked;
    return true;
}

bool WorkerServer::AskItself() {
    if (m_asked > 0 || !m_process.Running() || !m_process.Send(kRequestItself)) {
        Kill();
        return false;
    }
    m_asked = 1;
    m_itself = true;
    return true;
}

bool WorkerServer::Take(WorkerProcess& worker, std::chrono::milliseconds wait) {
    if (m_asked == 0 && !Ask()) return false;
    pid_t pid = 0;
    int socket = -1;
    m_silent = !WaitReadable(m_process.Descriptor(), wait);
    if (m_silent || !ReceiveWorker(m_process.Descriptor(), pid, socket)) {
        Kill();
        return false;
    }
    --m_asked;
    if (m_itself) {
        // The server's own pid, or the answer is not the server's.
        if (pid != m_process.Pid()) {
            ::close(socket);
            Kill();
            return false;
        }
        m_itself = false;
        m_process.Release();
    }
    // Taken, the worker leaves the server's group for one of its own, which
    // the program signals (the program is its parent and may move it).
    ::setpgid(pid, pid);
    worker.Adopt(pid, socket);
    return true;
}

void WorkerServer::Kill() {
    m_process.Kill();
    m_asked = 0;
    m_itself = false;
}

void WorkerServer::Stop() {
    if (!m_process.Running()) return;
    // The workers it has sent are ended here; one it has not sent yet ends
    // by itself when the server's end of its socket closes. A server still
    // loading is not waited for.
    WorkerProcess sent;
    while (m_asked > 0 && Take(sent, std::chrono::milliseconds(0))) sent.Stop();
    Kill();
}

namespace {

char g_workerName[16] = {};

// The requests the program has sent after the one just read: each is the
// same few bytes, so those waiting whole in the socket are read at once.
bool ReadWaitingRequests(int& count) {
    const size_t each = 4 + sizeof kRequest - 1;  // its length, then the request
    int waiting = 0;
    if (::ioctl(0, FIONREAD, &waiting) != 0) waiting = 0;
    std::string request;
    for (count = 0; static_cast<size_t>(waiting) >= each; waiting -= static_cast<int>(each), ++count)
        if (!ReadFramedMessage(0, request) || request != kRequest) return false;
    return true;
}

bool g_copied = false;  // a worker copied: the server can no longer become one

// A worker's start, copy or server alike: the program gets this process's
// pid and one end of its new socket; the other end becomes its standard
// input and output, nothing of the server's.
int AnswerAndWork(int pair[2], int (*work)()) {
    if (!SendWorker(1, ::getpid(), pair[0])) return 0;
    ::close(pair[0]);
    ::dup2(pair[1], 0);
    ::dup2(pair[1], 1);
    ::close(pair[1]);
    return work();
}

bool StartWorkers(int count, int (*work)(), const int* starter);

// One worker, and `share` more that it copies itself before it answers, so
// that many workers are copied side by side rather than one after another.
// Each sends the program its pid and its socket on the server's answer
// socket, which every copy holds until it becomes a worker. Until the
// program takes it, a worker stays in the server's process group, so that
// what stops or ends the server stops or ends the workers not taken yet;
// the program then makes it the leader of a group of its own. The worker
// that copies others (`starter`: its socket's two ends, none for the
// server) keeps its socket from them.
bool StartWorker(int share, int (*work)(), const int* starter) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    const pid_t pid = StartCopyForParent();
    if (pid == 0) {
        // Named a worker before it answers: by the time the program has
        // it, its name is the one it keeps (the server never bears it).
        ::prctl(PR_SET_NAME, g_workerName);
        if (starter) {
            ::close(starter[0]);
            ::close(starter[1]);
        }
        StartWorkers(share, work, pair);  // one that fails is told; this one still works
        ::_exit(AnswerAndWork(pair, work));
    }
    ::close(pair[0]);
    ::close(pair[1]);
    return pid > 0;
}

// The server as the program's one worker: it has loaded everything already
// and costs no copy. The program gets its pid and a socket of its own, as
// from a copy, and asks this server for nothing more.
int BecomeWorker(int (*work)()) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        SendNoWorker(1);
        return 2;
    }
    ::prctl(PR_SET_NAME, g_workerName);
    return AnswerAndWork(pair, work);
}

// False when one could not be started: the program is told so in place of
// its answer, and gives up on the server.
bool StartWorkers(int count, int (*work)(), const int* starter) {
    while (count > 0) {
        const int share = (count - 1) / 2;
        if (!StartWorker(share, work, starter)) {
            SendNoWorker(1);
            return false;
        }
        count -= 1 + share;
    }
    return true;
}

}  // namespace

int ServeWorkers(int (*work)()) {
    ::prctl(PR_GET_NAME, g_workerName);
    ::prctl(PR_SET_NAME, kServerProcessName);
    std::string request;
    while (ReadFramedMessage(0, request)) {
        if (request == kRequestItself && !g_copied) return BecomeWorker(work);
        int more = 0;
        if (request != kRequest || !ReadWaitingRequests(more)) return 2;
        g_copied = true;
        if (!StartWorkers(1 + more, work, nullptr)) return 2;
    }
    return 0;
}

}  // namespace platform
