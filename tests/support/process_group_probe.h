#pragma once
// The processes of this machine as /proc shows them, and whether any live
// (not zombie) process is still in a process group.
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/worker_server.h"

struct ProcessEntry {
    pid_t pid = 0;
    char state = 0;  // 'Z' for a zombie, 'X' for a dead one
    pid_t parent = 0;
    pid_t group = 0;
};

inline std::vector<ProcessEntry> Processes() {
    std::vector<ProcessEntry> processes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        // A process that ends while it is read fails the read: getline, unlike
        // a stream buffer iterator, turns that into a failed stream.
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        // pid (comm) state ppid pgrp ...; comm may hold blanks and brackets.
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        ProcessEntry process;
        process.pid = static_cast<pid_t>(std::stol(name));
        if (fields >> process.state >> process.parent >> process.group) processes.push_back(process);
    }
    return processes;
}

inline bool ProcessGroupAlive(pid_t group) {
    for (const ProcessEntry& process : Processes())
        if (process.group == group && process.state != 'Z' && process.state != 'X') return true;
    return false;
}

// A killed process dies a moment after the signal: true once no live
// process is left in the group, within a second or two.
inline bool ProcessGroupEnds(pid_t group) {
    for (int step = 0; step < 40; ++step) {
        if (!ProcessGroupAlive(group)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The live children of a process that run the named program, whatever
// they do with it. A child counts once it runs the program: between its
// start and its exec it is still a copy of its parent.
inline std::vector<pid_t> ChildrenWithProgram(pid_t parent, const std::string& program) {
    std::vector<pid_t> children;
    for (const ProcessEntry& process : Processes()) {
        if (process.parent != parent || process.state == 'Z' || process.state == 'X') continue;
        std::error_code ec;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(process.pid) + "/exe", ec).filename() == program)
            children.push_back(process.pid);
    }
    return children;
}

// Those of them that are workers. The count's worker server runs the
// workers' program and is none. It bears its own name once it has loaded
// its libraries, before it makes any worker; until then (the launcher
// starts it before the program's own start-up) it is the one child started
// with the serve argument, which its workers, copies of it, share until
// they blank it (a server that became the worker blanks it too).
inline std::vector<pid_t> ChildrenRunning(pid_t parent, const std::string& program) {
    std::vector<pid_t> children, serving;
    bool serverNamed = false;
    for (pid_t child : ChildrenWithProgram(parent, program)) {
        const std::string folder = "/proc/" + std::to_string(child);
        std::ifstream comm(folder + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == platform::kServerProcessName) {
            serverNamed = true;
            continue;
        }
        std::ifstream cmdline(folder + "/cmdline");
        bool serve = false;
        for (std::string word; std::getline(cmdline, word, '\0');) serve = serve || word == platform::kServeArgument;
        if (serve) serving.push_back(child);
        children.push_back(child);
    }
    if (!serverNamed && serving.size() == 1)
        children.erase(std::find(children.begin(), children.end(), serving.front()));
    return children;
}
