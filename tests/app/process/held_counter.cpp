// A count worker that the kernel does not give back once it is killed, as
// one stuck on a frozen disk: it says that it runs, takes its job and
// sleeps, traced by a process of its own that never collects its end, so
// that its parent's wait for it blocks. The tracer writes its pid to the
// file named by the first argument ("none" when it could not trace).
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>

namespace {

bool ReadExactly(int fd, char* data, size_t size) {
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got <= 0) return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char first[] = {1, 0, 0, 0, 'h'};
    if (write(1, first, sizeof first) != static_cast<ssize_t>(sizeof first)) return 2;
    unsigned char head[4];
    if (!ReadExactly(0, reinterpret_cast<char*>(head), 4)) return 2;
    for (uint32_t left = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24; left > 0;) {
        char skip[4096];
        const size_t part = left < sizeof skip ? left : sizeof skip;
        if (!ReadExactly(0, skip, part)) return 2;
        left -= static_cast<uint32_t>(part);
    }

    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
    int ready[2];
    if (pipe(ready) != 0) return 2;
    const pid_t worker = getpid();
    if (fork() == 0) {
        // Out of the worker's group and off its socket: only the worker is
        // ended.
        setsid();
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        const bool traced = ptrace(PTRACE_SEIZE, worker, nullptr, nullptr) == 0;
        if (std::FILE* file = std::fopen(argv[1], "w")) {
            if (traced)
                std::fprintf(file, "%d\n", static_cast<int>(getpid()));
            else
                std::fputs("none\n", file);
            std::fclose(file);
        }
        const char done = 1;
        if (write(ready[1], &done, 1) != 1 || !traced) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char done = 0;
    if (read(ready[0], &done, 1) < 0) return 2;
    for (;;) pause();
}
