#include "platform/temporary_files.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// More than the writers that are ever open at once (five side reports, a
// report, the registry, its copy, environment.sh, setup.ini...).
constexpr int kSlots = 64;
struct TemporaryFileTable {
    std::atomic<const char*> paths[kSlots] = {};
};
static_assert(std::atomic<const char*>::is_always_lock_free, "read inside a signal handler");
TemporaryFileTable g_ownTable;

constexpr char kTableEntry[] = "TallyleafTemporaryFileTable";

// The program's own table when it exports it (the libraries it loads, each
// with a copy of this layer, then enter their files where its signal
// handling finds them; the program is never unloaded), else this module's.
// Settled before any file is entered and before a handler can run.
TemporaryFileTable& Table()
{
    static TemporaryFileTable* const table = [] {
        using Entry = void* (*)();
        if (auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, kTableEntry)))
            return static_cast<TemporaryFileTable*>(entry());
        return &g_ownTable;
    }();
    return *table;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
// What each signal did before this module's removal was put in front of it;
// written before the removal is installed, only read afterwards.
struct sigaction g_before[kSignalCount];

bool Ignored(const struct sigaction& action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN;
}

void SetDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Acts as the kernel would have with the action found before: the default
// ends the program with the signal's own status (the signal is not blocked
// here, SA_NODEFER), a handler runs as it was set up to.
void PassOn(int signal, const struct sigaction& before, siginfo_t* info, void* context)
{
    if (Ignored(before))
        return;
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_DFL) {
        SetDefault(signal);
        raise(signal);
        return;
    }
    if (before.sa_flags & SA_RESETHAND)
        SetDefault(signal);
    if (before.sa_flags & SA_SIGINFO)
        before.sa_sigaction(signal, info, context);
    else
        before.sa_handler(signal);
}

void RemoveAndPassOn(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    RemoveTemporaryFiles();
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal)
            PassOn(signal, g_before[i], info, context);
    errno = savedErrno;
}

}  // namespace

int TrackTemporaryFile(const char* path)
{
    TemporaryFileTable& table = Table();
    for (int slot = 0; slot < kSlots; ++slot) {
        const char* empty = nullptr;
        if (table.paths[slot].compare_exchange_strong(empty, path))
            return slot;
    }
    return -1;
}

void ForgetTemporaryFile(int slot)
{
    if (slot >= 0 && slot < kSlots)
        Table().paths[slot].store(nullptr);
}

void RemoveTemporaryFiles()
{
    for (std::atomic<const char*>& entry : Table().paths)
        if (const char* path = entry.load())
            unlink(path);
}

void RemoveTemporaryFilesOnTerminationSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Table();
        for (int i = 0; i < kSignalCount; ++i) {
            if (sigaction(kSignals[i], nullptr, &g_before[i]) != 0 || Ignored(g_before[i]))
                continue;
            struct sigaction action {};
            action.sa_sigaction = RemoveAndPassOn;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_SIGINFO | SA_NODEFER;
            sigaction(kSignals[i], &action, nullptr);
        }
    });
}

}  // namespace platform

extern "C" __attribute__((visibility("default"))) void* TallyleafTemporaryFileTable()
{
    return &platform::g_ownTable;
}
