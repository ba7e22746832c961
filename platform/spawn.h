// Starting programs with an argument vector, never through a shell, and
// waiting for them or leaving them to run on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How the started program is placed.
enum class SpawnGroup { Ours, OwnGroup };

// Starts argv[0] (searched in PATH when it has no "/") with the given
// arguments. 0 and the pid, or the error number (ENOENT when the program
// is not there).
int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid, SpawnGroup group = SpawnGroup::Ours);

// A function called before every program is started, on the starting
// thread: what it could read must be written first. One at a time.
void SetBeforeSpawn(void (*hook)());

// Waits for a started program and reaps it; false when it could not be
// waited for. `status` is the exit status, or 128 + the signal.
bool WaitForProgram(pid_t pid, int& status);

// Starts a program that runs on by itself (a browser); a thread of ours
// reaps it when it ends, so no zombie stays. 0 or the error number.
int SpawnDetached(const std::vector<std::string>& argv);
