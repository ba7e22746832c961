// Starting a helper program of ours: in a process group of its own, with a
// socket as its standard input and output, standard error going nowhere and
// none of the caller's other descriptors. Plain C calls only, so that the
// program's small static launcher can use it as the program does.
#pragma once

#include <sys/types.h>

namespace platform {

// The program's pid, or -1 with errno set when it could not be started.
pid_t SpawnInGroup(const char* path, char* const argv[], char* const envp[], int socket);

}  // namespace platform
