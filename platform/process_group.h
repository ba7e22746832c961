// A program started in a process group of its own, so that it and every
// process it starts can be ended together.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ProcessGroup {
public:
    ProcessGroup() = default;
    // Ends the group when it still runs.
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    // Starts argv[0] (searched in PATH when it has no "/") with the given
    // arguments, never through a shell. False when it could not be started.
    bool Start(const std::vector<std::string>& argv);

    // The group's id (the started program's pid); 0 before a start.
    pid_t Id() const { return m_pid; }

    // True once the started program has exited; its exit status (or 128 +
    // signal) goes to `status`. The program is not reaped here, so its id
    // cannot be taken by another process while the group is still in use.
    bool HasExited(int& status);

    // Ends every process of the group: SIGTERM, a short grace, then
    // SIGKILL; the started program is reaped.
    void End();

private:
    pid_t m_pid = 0;
};
