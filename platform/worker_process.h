// A helper process of ours that takes requests on its standard input and
// answers on its standard output, both one local socket, so that a worker
// that dies never takes the program with it (no SIGPIPE, no hang). Its
// standard error goes nowhere, so that a worker never holds the caller's
// output open. Workers are started from the main thread: the kernel ends a
// worker that asked to end with its parent when the starting thread ends.
// Each worker leads a process group of its own, so that whatever it started
// ends with it; a worker that cannot be reaped at once (stuck in the kernel
// on a frozen disk) is reaped later, never waited for.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform {

class WorkerProcess {
public:
    WorkerProcess() = default;
    ~WorkerProcess() { Stop(); }
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Starts the program with the arguments, and the environment of this
    // process with the given "NAME=value" entries added; false when it
    // cannot start (errno says why). Every worker started is one
    // EndAllWorkerProcesses ends.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
    // Takes on a worker that a WorkerServer started as a child of this
    // process, leading a group of its own: its pid and the program's end of
    // its socket.
    void Adopt(pid_t pid, int fd);
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The socket to wait on (poll) for answers; -1 when not running.
    int Descriptor() const { return m_fd; }

    // Sends one message (length-prefixed), or several at once; false when
    // the worker is gone.
    bool Send(const std::string& message);
    bool Send(const std::vector<std::string>& messages);
    // Whether the worker has exited (or was killed), whatever its socket
    // does: a process it started may hold that open.
    bool Exited() const;

    // Reads what has arrived without blocking. Returns false when the
    // worker has closed its end (it ended or died). Reading stops at a
    // message longer than `longest`: see Overlong.
    bool ReadAvailable(size_t longest);
    // Takes the next whole message that arrived, if any.
    bool TakeMessage(std::string& message);
    // The bytes that arrived and are not taken yet.
    size_t Pending() const { return m_incoming.size() - m_taken; }
    // The next message is longer than ReadAvailable's `longest`.
    bool Overlong() const { return m_overlong; }

    // The worker's resident memory in bytes (0 when unknown).
    unsigned long long ResidentBytes() const;
    // What the system says of the worker now: its state letter as /proc
    // shows it ('R' running or waiting for a core, 'S'/'D' asleep, 'T'
    // stopped) and the CPU time it has used. False when not known.
    struct Usage {
        char state = 0;
        double cpuSeconds = 0;
        unsigned long long readBytes = 0;  // read so far (0 when not known)
    };
    bool ReadUsage(Usage& usage) const;
    // Ends the worker and what it started at once; it is reaped now or, when
    // the kernel holds it, later.
    void Kill();
    // Closes its input so that it ends by itself, without waiting: several
    // workers told first end together, then Stop reaps each.
    void AskToEnd();
    // Closes its input so that it ends by itself, then reaps it (killing it
    // when it does not end within a moment).
    void Stop();
    // Lets the process go, neither ended nor waited for: another
    // WorkerProcess has adopted it.
    void Release();

private:
    void Forget();
    bool NextTooLong();
    unsigned long long ReadBytes() const;

    pid_t m_pid = 0;
    int m_fd = -1;
    std::string m_incoming;
    size_t m_taken = 0;  // of m_incoming: the messages taken, cut off at the next read
    size_t m_longest = 0;
    bool m_overlong = false;
};

// Ends every worker of this process at once (SIGKILL), without reaping;
// safe inside a signal handler.
void EndAllWorkerProcesses();

// Reaps the workers killed before that the kernel has let go of since.
void ReapEndedWorkerProcesses();

// SIGTERM, SIGHUP and SIGINT end the workers first and then the program, as
// the signal would have (its exit status says so). A signal the caller has
// the program ignore (nohup) stays ignored. Ctrl+Z (SIGTSTP) stops the
// workers with the program, which the terminal no longer does for them in
// groups of their own, and SIGCONT lets them go on.
void EndWorkersWithTerminationSignals();

// The worker's side: the kernel ends this process when its parent (the
// given pid) ends. False when the parent is gone already.
bool EndWithParent(pid_t parent);

// The worker's side: the CPU time one step of its work may take, counted
// from the step's own start, so that a step gets the same time whatever
// the worker did before. A step that takes longer ends the process
// (SIGXCPU, as the CPU limit ends it).
class StepCpuAllowance {
public:
    StepCpuAllowance() = default;
    ~StepCpuAllowance();
    StepCpuAllowance(const StepCpuAllowance&) = delete;
    StepCpuAllowance& operator=(const StepCpuAllowance&) = delete;

    // Begins a step that may take `allowance` of CPU time from now.
    void Begin(std::chrono::milliseconds allowance);

private:
    timer_t m_timer {};
    int m_made = 0;  // 1: the timer exists; -1: none could be made (the CPU limit stands in)
};

// Blocking reads and writes of framed messages (a 4-byte little-endian
// length and the bytes) on a descriptor, for the worker's side.
bool ReadFramedMessage(int fd, std::string& message);
bool WriteFramedMessage(int fd, const std::string& message);

}  // namespace platform
