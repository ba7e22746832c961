// What the start decides from the command line and the environment alone,
// shared by the program and its launcher (plain C calls only).
#pragma once

#include <cstdlib>
#include <cstring>

// The programs beside the launcher: the program proper, and the worker
// program that counts for it.
inline constexpr char kProgramProper[] = "tallyleaf-main";
inline constexpr char kWorkerProgram[] = "tallyleaf-counter";

// A display to open the windows on is named.
inline bool DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// What a command word says of counting: 1 a count (-p...), -1 the end of the
// run (-q...), 0 neither.
inline int CountingWord(const char* word) {
    if (std::strncmp(word, "-q", 2) == 0) return -1;
    if (std::strncmp(word, "-p", 2) == 0) return 1;
    return 0;
}
