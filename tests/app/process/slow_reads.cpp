// Reads of PDF files at a slow pace, as from a slow disk or network share,
// for a count worker started with this library in LD_PRELOAD:
// SLOW_READS_BYTES_PER_SECOND is the pace: the bytes come in small pieces,
// each after its time. Other files are read as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool OfAPdf(int fd) {
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n < 4) return false;
    return std::string(target + n - 4, 4) == ".pdf";
}

long Pace() {
    static const long pace = [] {
        const char* text = std::getenv("SLOW_READS_BYTES_PER_SECOND");
        return text ? std::atol(text) : 0;
    }();
    return pace;
}

// A large read comes in pieces, as a slow disk gives it: `part(offset,
// size)` reads one piece.
template <typename Part>
ssize_t Slowly(int fd, size_t size, Part part) {
    if (Pace() <= 0 || !OfAPdf(fd)) return part(0, size);
    constexpr size_t kPiece = 512;
    size_t done = 0;
    while (done < size) {
        const ssize_t got = part(done, std::min(kPiece, size - done));
        if (got <= 0) return done > 0 ? static_cast<ssize_t>(done) : got;
        done += static_cast<size_t>(got);
        std::this_thread::sleep_for(std::chrono::microseconds(got * 1000000LL / Pace()));
        if (static_cast<size_t>(got) < kPiece) break;
    }
    return static_cast<ssize_t>(done);
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// Both names, whatever the build's file offsets make `pread` stand for.
extern "C" {
ssize_t SlowRead(int fd, void* buffer, size_t size) __asm__("read");
ssize_t SlowPread(int fd, void* buffer, size_t size, long at) __asm__("pread");
ssize_t SlowPread64(int fd, void* buffer, size_t size, long long at) __asm__("pread64");
}

ssize_t SlowRead(int fd, void* buffer, size_t size) {
    static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    char* bytes = static_cast<char*>(buffer);
    return Slowly(fd, size, [&](size_t from, size_t n) { return next(fd, bytes + from, n); });
}

ssize_t SlowPread(int fd, void* buffer, size_t size, long at) {
    static auto next = Next<ssize_t (*)(int, void*, size_t, long)>("pread");
    char* bytes = static_cast<char*>(buffer);
    return Slowly(fd, size, [&](size_t from, size_t n) { return next(fd, bytes + from, n, at + static_cast<long>(from)); });
}

ssize_t SlowPread64(int fd, void* buffer, size_t size, long long at) {
    static auto next = Next<ssize_t (*)(int, void*, size_t, long long)>("pread64");
    char* bytes = static_cast<char*>(buffer);
    return Slowly(fd, size,
                  [&](size_t from, size_t n) { return next(fd, bytes + from, n, at + static_cast<long long>(from)); });
}
