#include "platform/cpu_spread.h"

#include <sched.h>

namespace platform {

void MoveToCpuAfter(pid_t pid, int from, int steps) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (from < 0 || ::sched_getaffinity(pid, sizeof allowed, &allowed) != 0) return;
    const int count = CPU_COUNT(&allowed);
    if (count < 2) return;
    int cpu = from;
    for (int left = steps % count; left > 0;) {
        cpu = (cpu + 1) % CPU_SETSIZE;
        if (CPU_ISSET(cpu, &allowed)) --left;
    }
    if (!CPU_ISSET(cpu, &allowed)) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // A process that runs or waits to run is moved at once; the mask it was
    // given is then its own again, so the scheduler and the user still
    // decide where it runs next.
    if (::sched_setaffinity(pid, sizeof one, &one) == 0) ::sched_setaffinity(pid, sizeof allowed, &allowed);
}

int CurrentCpu() {
    return ::sched_getcpu();
}

}  // namespace platform
