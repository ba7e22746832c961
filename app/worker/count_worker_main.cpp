// The count worker: counts one file after another for the program (pages,
// words, colour) under a CPU-time limit per step and an address-space limit,
// so that no file can hold a count for long or take the machine's memory.
// Whatever Poppler does, the worst is that this process dies; the program
// then reports that file as one whose count could not finish.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/count/count_job.h"
#include "app/core/count/xpdf_settings.h"
#include "platform/worker_process.h"
#include "platform/worker_server.h"

namespace {

int g_answers = -1;  // where answers go (the program's socket)

platform::StepCpuAllowance g_stepCpu;
std::chrono::steady_clock::time_point g_lastSign;

// Before each step: the step gets its own CPU time, the same whatever this
// worker counted before, and the program learns that this worker is alive
// (once a second is plenty for the program's watch).
void Step(const CountBounds& bounds) {
    g_stepCpu.Begin(std::chrono::seconds(bounds.pageSeconds + 2));
    const auto now = std::chrono::steady_clock::now();
    if (now - g_lastSign >= std::chrono::seconds(1)) {
        // Nobody to count for any more: the program ended or gave up on us.
        if (!platform::WriteFramedMessage(g_answers, kWorkerAlive)) _exit(0);
        g_lastSign = now;
    }
}

unsigned long long VirtualBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long pages = 0;
    if (std::fscanf(file, "%llu", &pages) != 1) pages = 0;
    std::fclose(file);
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitWorks = false;  // the sanitizer reserves terabytes
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif

// The file's memory on top of what the worker held before its first file;
// an allocation past it fails inside this process only.
void LimitAddressSpace(unsigned long long base, unsigned long long bytes) {
    if (!kAddressSpaceLimitWorks) return;  // the program watches resident memory instead
    rlimit as {};
    getrlimit(RLIMIT_AS, &as);
    unsigned long long want = base + bytes;
    if (as.rlim_max != RLIM_INFINITY && want > as.rlim_max) want = as.rlim_max;
    as.rlim_cur = static_cast<rlim_t>(want);
    setrlimit(RLIMIT_AS, &as);
}

// The program that counts with this worker, when it named itself.
bool g_programNamed = false;
pid_t g_program = 0;

// The serve argument of a worker copied from the server (or the server
// become a worker), blanked so that the process shows as a worker.
char* g_serveArgument = nullptr;

// The worker's life: jobs read from its standard input one after another,
// their answers written to its standard output, until the program closes
// its end.
int Work() {
    if (g_serveArgument) std::memset(g_serveArgument, 0, std::strlen(g_serveArgument));
    // The program names itself: this worker ends when the program does.
    if (g_programNamed && !platform::EndWithParent(g_program)) return 0;
    // Answers keep a descriptor of their own; what the reader and Poppler
    // print goes nowhere.
    g_answers = dup(1);
    int null = open("/dev/null", O_WRONLY);
    if (g_answers < 0 || null < 0) return 2;
    dup2(null, 1);
    close(null);

    // The step bound must end this process even where the caller ignores
    // the signal.
    ::signal(SIGXCPU, SIG_DFL);
    // The first word: this program runs. A worker that ends before it is
    // one that cannot run; one that ends after it, on a file, ran out.
    if (!platform::WriteFramedMessage(g_answers, kWorkerRuns)) return 0;
    g_lastSign = std::chrono::steady_clock::now();

    const unsigned long long base = VirtualBytes();
    unsigned long long limit = 0;
    std::string message;
    while (platform::ReadFramedMessage(0, message)) {
        CountJob job;
        if (!DecodeCountJob(message, job)) return 2;
        if (job.bounds.memoryBytes != limit) {
            limit = job.bounds.memoryBytes;
            LimitAddressSpace(base, limit);
        }
        CountJobResult result = RunCountJob(job, Step);
        std::string answer = kWorkerAnswer + EncodeCountJobResult(result);
        if (answer.size() > kLongestCountAnswer) answer = kWorkerAnswer + EncodeCountJobResult(RanOutCountJobResult());
        if (!platform::WriteFramedMessage(g_answers, answer)) return 0;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_programNamed = argc > 1;
    if (g_programNamed) g_program = static_cast<pid_t>(std::atol(argv[1]));
    // A worker that runs out leaves no core file behind.
    rlimit core {0, 0};
    setrlimit(RLIMIT_CORE, &core);
    if (argc > 2 && std::strcmp(argv[2], platform::kServeArgument) == 0) {
        // Ends with the program too. Poppler's settings are made once here,
        // for every worker started from this process.
        if (g_programNamed && !platform::EndWithParent(g_program)) return 0;
        CreateXpdfSettings();
        g_serveArgument = argv[2];
        // The server may have become a worker: it ends as workers do.
        ::_exit(platform::ServeWorkers(Work));
    }
    // A worker ends as the server's copies end, without the destructors of
    // static objects: the colour library brings the shared Poppler, whose
    // own destructors would end this worker's Poppler objects a second
    // time. Nothing is left to flush: answers are written as they go.
    ::_exit(Work());
}
