// A helper process of ours that takes requests on its standard input and
// answers on its standard output, both one local socket, so that a worker
// that dies never takes the program with it (no SIGPIPE, no hang).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

class WorkerProcess {
public:
    WorkerProcess() = default;
    ~WorkerProcess() { Stop(); }
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Starts the program with the arguments; false when it cannot start.
    bool Start(const std::vector<std::string>& argv);
    bool Running() const { return m_pid > 0; }
    // The socket to wait on (poll) for answers; -1 when not running.
    int Descriptor() const { return m_fd; }

    // Sends one message (length-prefixed), or several at once; false when
    // the worker is gone.
    bool Send(const std::string& message);
    bool Send(const std::vector<std::string>& messages);
    // Reads what has arrived without blocking. Returns false when the
    // worker has closed its end (it ended or died).
    bool ReadAvailable();
    // Takes the next whole message that arrived, if any.
    bool TakeMessage(std::string& message);

    // The worker's resident memory in bytes (0 when unknown).
    unsigned long long ResidentBytes() const;
    // Ends the worker at once and reaps it.
    void Kill();
    // Closes its input so that it ends by itself, then reaps it (killing it
    // when it does not end within a moment).
    void Stop();

private:
    void Reap();

    pid_t m_pid = 0;
    int m_fd = -1;
    std::string m_incoming;
};

// Blocking reads and writes of framed messages (a 4-byte little-endian
// length and the bytes) on a descriptor, for the worker's side.
bool ReadFramedMessage(int fd, std::string& message);
bool WriteFramedMessage(int fd, const std::string& message);

}  // namespace platform
