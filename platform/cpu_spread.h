// Spreading our processes over the CPUs. Where the machine does not tell the
// scheduler which CPUs share a cache (some virtual machines), a new process
// stays on its parent's CPU and the two share it for milliseconds while the
// others idle; a process moved once at its start runs beside its parent at
// once. Plain C calls only, for the static launcher as for the program.
#pragma once

#include <sys/types.h>

namespace platform {

// Moves process `pid` (0: this one) to the `steps`-th CPU after `from` among
// those it may use, then lets it move freely again within them; nothing
// when it may use only one, or when the system refuses.
void MoveToCpuAfter(pid_t pid, int from, int steps);

// The CPU this process runs on now, or -1.
int CurrentCpu();

}  // namespace platform
