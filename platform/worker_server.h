// A process of the worker program that has loaded its libraries once and
// starts each worker as a copy of itself, without loading them again: a
// worker then costs a fork, not a program's start. Each copy is made a
// child of the program, not of the server, so that the program waits for
// it, signals it and reads its usage as it does for a worker it started
// itself; each has a socket of its own, whose other end it hands to the
// program. Workers asked for together are copied side by side, and stay in
// the server's process group until the program takes them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "platform/worker_process.h"
#include "platform/worker_server_start.h"

namespace platform {

class WorkerServer {
public:
    WorkerServer() = default;
    WorkerServer(const WorkerServer&) = delete;
    WorkerServer& operator=(const WorkerServer&) = delete;
    // Starts `program <this pid> --serve`; false when it cannot start.
    bool Start(const std::string& program);
    // Takes a server that another process (the launcher, before it became
    // this program) started with this process's pid: its pid and socket.
    void Adopt(pid_t pid, int socket);
    bool Running() const { return m_process.Running(); }
    // Asks for a worker, to be taken later; false when the server is gone.
    bool Ask();
    // Asks the server, when nothing is asked yet and it has copied no
    // worker, to become the one worker itself: no copy to make. Taken as
    // any other, it serves no more, and Running is false from then on.
    bool AskItself();
    // Asked to become the worker and not taken yet: nothing more is asked.
    bool HandingOver() const { return m_itself; }
    int Asked() const { return m_asked; }
    // Takes the next worker asked for (asking now when none is), waiting
    // for the server up to `wait`. False when the server did not answer as
    // it should: it is ended then, and Silent says whether it said nothing
    // at all in that time.
    bool Take(WorkerProcess& worker, std::chrono::milliseconds wait);
    bool Silent() const { return m_silent; }
    // Tells the server to end once it has answered, without waiting.
    void AskToEnd() { m_process.AskToEnd(); }
    // Ends the server, and the workers asked for and not taken.
    void Stop();
    ~WorkerServer() { Stop(); }

private:
    void Kill();

    WorkerProcess m_process;
    int m_asked = 0;      // workers asked for and not taken yet
    bool m_itself = false;  // the one asked for is the server itself
    bool m_silent = false;
};

// The server's side, on the socket of its standard input and output: for
// each request a worker is started that runs `work` on a socket of its own
// as its standard input and output, then ends. Returns when the program
// closes its end.
int ServeWorkers(int (*work)());

// The server's process name (as /proc/<pid>/comm shows it); its workers
// keep the program's.
inline constexpr char kServerProcessName[] = "tallyleaf-serve";

}  // namespace platform
