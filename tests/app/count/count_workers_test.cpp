// The worker processes on their own: which job starts where, the CPU
// bound of each step, workers killed, stopped or starved.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/count/count_workers.h"
#include "tests/app/count/count_test_support.h"
#include "tests/support/process_group_probe.h"
#include "tests/support/sample_documents.h"

namespace {

// The user and system seconds a process has used so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string skip;
    for (int field = 3; field <= 13; ++field) fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The most address space the process has had, in bytes.
unsigned long long PeakAddressSpace(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmPeak:", 0) == 0) return std::stoull(line.substr(7)) << 10;
    return 0;
}

// The PDF files the process has open.
std::set<std::string> OpenPdfFiles(pid_t pid) {
    std::set<std::string> open;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
        if (!ec && target.extension() == ".pdf") open.insert(target.filename().string());
    }
    return open;
}

}  // namespace

// Workers counting pages alone are sent their next jobs behind the running
// one. Cancelling one
// of those ends that worker; what else it held is counted by a new one.
TEST(CountWorkers, CancellingAJobSentAheadRecountsTheWorkersOtherJobs) {
    TempDir dir;
    std::vector<CountJob> jobs;
    for (int pages = 1; pages <= 8; ++pages) {
        CountJob job;
        job.path = dir.Write("p" + std::to_string(pages) + ".pdf",
                             pdf_fixtures::TextPdf(std::vector<std::vector<std::string>>(pages, {"x"})));
        jobs.push_back(job);
    }
    CountWorkers workers(2);
    for (size_t i = 0; i < jobs.size(); ++i) workers.Submit(static_cast<long>(i + 1), jobs[i]);
    // Tickets 1 and 2 run; 3 to 8 were sent behind them.
    workers.Cancel(4);
    for (long ticket = 1; ticket <= 8; ++ticket) {
        CountJobResult result;
        const bool done = workers.Wait(ticket, result, [] { return true; });
        if (ticket == 4) {
            EXPECT_FALSE(done);
            continue;
        }
        ASSERT_TRUE(done) << ticket;
        EXPECT_FALSE(result.ranOut) << ticket;
        EXPECT_EQ(result.result, ticket) << ticket;
    }
}

// The CPU bound holds for each step, not for the worker's life: a worker
// that counts step after step, each well inside the bound, goes on past it.
TEST(CountWorkers, StepsEachInsideTheBoundGoOnPastItInAll) {
    TempDir dir;
    CountJob job;
    job.path = dir.Write("words.pdf", pdf_fixtures::TextPdf(std::vector<std::vector<std::string>>(
                                          20, std::vector<std::string>(50, "several words on a line"))));
    job.countWords = true;
    job.bounds.pageSeconds = 1;  // a step may use 1 s and 2 s to spare
    CountWorkers workers(1);
    // Until the one worker has used twice a step's whole allowance, however
    // busy the machine is.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    pid_t worker = 0;
    long ticket = 0;
    for (;;) {
        workers.Submit(++ticket, job);
        CountJobResult result;
        ASSERT_TRUE(workers.Wait(ticket, result, [] { return true; }));
        ASSERT_FALSE(result.ranOut) << "job " << ticket;
        ASSERT_EQ(result.result, 20);
        const std::vector<pid_t> running = ChildrenRunning(::getpid(), "tallyleaf-counter");
        ASSERT_EQ(running.size(), 1u);
        if (worker == 0) worker = running[0];
        ASSERT_EQ(running[0], worker) << "the worker was replaced";
        if (CpuSeconds(worker) >= 2 * (job.bounds.pageSeconds + 2)) break;
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << CpuSeconds(worker) << " s of CPU";
    }
}

namespace {

CountJob WordsJob(const std::string& path, int pageSeconds = 30) {
    CountJob job;
    job.path = path;
    job.countWords = true;
    job.bounds.pageSeconds = pageSeconds;
    return job;
}

std::vector<pid_t> Workers() { return ChildrenRunning(::getpid(), "tallyleaf-counter"); }

// Whether the ticket's result is there already (a ticket still counting is
// abandoned).
bool DoneAlready(CountWorkers& workers, long ticket) {
    CountJobResult result;
    return workers.Wait(ticket, result, [] { return false; });
}

}  // namespace

// A file queued behind a long one starts on the worker that is free.
TEST(CountWorkers, AJobBehindALongOneStartsOnAFreeWorker) {
    TempDir dir;
    const std::string longFile = dir.Write("long.pdf", pdf_fixtures::SlowPdf(400));
    const std::string shortFile = dir.Write("short.pdf", pdf_fixtures::TextPdf({{"a few words"}}));
    CountWorkers workers(2);
    workers.Submit(1, WordsJob(longFile));
    for (long ticket = 2; ticket <= 5; ++ticket) workers.Submit(ticket, WordsJob(shortFile));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (long ticket = 2; ticket <= 5; ++ticket) {
        CountJobResult result;
        ASSERT_TRUE(workers.Wait(ticket, result, [&] { return std::chrono::steady_clock::now() < giveUp; })) << ticket;
        EXPECT_EQ(result.result, 1);
    }
    EXPECT_FALSE(DoneAlready(workers, 1)) << "the short files waited for the long one";
}

// The job waited for next starts before any other, however large the
// files queued with it; the rest start largest first. Four files given at
// once to two workers, as a count gives them (the sizes order the queue):
// a small one, then three that take seconds each.
TEST(CountWorkers, TheJobWaitedForStartsNextAndTheRestLargestFirst) {
    TempDir dir;
    const std::string slow = pdf_fixtures::SlowPdf(30);
    const std::string small = dir.Write("small.pdf", pdf_fixtures::TextPdf({{"a few words"}}));
    std::vector<CountWorkers::Ahead> jobs = {{1, WordsJob(small), 1}};
    for (long ticket = 2; ticket <= 4; ++ticket)
        jobs.push_back({ticket, WordsJob(dir.Write("slow" + std::to_string(ticket) + ".pdf", slow)),
                        static_cast<unsigned long long>(ticket) << 20});
    CountWorkers workers(2);
    workers.SubmitAhead(jobs);
    CountJobResult result;
    ASSERT_TRUE(workers.Wait(1, result, [] { return true; }));
    EXPECT_EQ(result.result, 1);
    // The files the two workers count now: the one waited for next (2) and
    // the largest of the rest (4), not 3.
    std::set<std::string> counting;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (counting.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
        counting.clear();
        for (pid_t worker : Workers())
            for (const std::string& file : OpenPdfFiles(worker)) counting.insert(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(counting, (std::set<std::string>{"slow2.pdf", "slow4.pdf"}));
    ASSERT_TRUE(workers.Wait(2, result, [] { return true; }));
    EXPECT_EQ(result.result, 30);
}

// A worker ended from outside while it counts a file: that file is one
// that could not be counted, and the workers stay on for the rest of the
// run, nothing told.
TEST(CountWorkers, AWorkerKilledOnAFileLeavesTheWorkersOn) {
    TempDir dir;
    const std::string file = dir.Write("file.pdf", pdf_fixtures::SlowPdf(20));
    std::vector<std::string> told;
    CountWorkers workers(1, [&](const std::string& text) { told.push_back(text); });
    workers.Submit(1, WordsJob(file));
    // Once it has the file open it has said that it runs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<pid_t> first;
    while ((first.size() != 1 || OpenPdfFiles(first[0]).empty()) && std::chrono::steady_clock::now() < giveUp) {
        first = Workers();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(first.size(), 1u);
    ASSERT_FALSE(OpenPdfFiles(first[0]).empty());
    ::kill(first[0], SIGKILL);
    CountJobResult result;
    ASSERT_TRUE(workers.Wait(1, result, [] { return true; }));
    EXPECT_TRUE(result.ranOut);
    for (long ticket = 2; ticket <= 3; ++ticket) {
        workers.Submit(ticket, WordsJob(file));
        ASSERT_EQ(Workers().size(), 1u) << "no worker counts";
        ASSERT_TRUE(workers.Wait(ticket, result, [] { return true; }));
        EXPECT_FALSE(result.ranOut);
        EXPECT_EQ(result.result, 20);
    }
    EXPECT_TRUE(told.empty()) << told.front();
}

// Time in which a worker could not run is not silence: a worker stopped
// (Ctrl+Z) or starved by busier processes for longer than the silence
// bound counts its file all the same.
TEST(CountWorkers, AWorkerThatCouldNotRunForAWhileIsNotSilent) {
    TempDir dir;
    // Pages of some tenths of a second each (each inside the step's 3 s), so
    // that a worker starved for seconds is still inside its page.
    const std::string file = dir.Write("slow.pdf", pdf_fixtures::SlowPdf(12, 6000));
    const auto pastTheOldBound = std::chrono::seconds(3 * 1 + 10 + 4);
    const struct {
        const char* what;
        std::function<std::function<void()>(pid_t)> hold;  // returns the release
    } cases[] = {
        {"stopped and continued",
         [](pid_t worker) {
             EXPECT_EQ(::kill(worker, SIGSTOP), 0);
             return std::function<void()>([worker] { ::kill(worker, SIGCONT); });
         }},
        {"starved by a busy process on its core",
         [](pid_t worker) {
             cpu_set_t allowed;
             CPU_ZERO(&allowed);
             EXPECT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
             int core = 0;
             while (!CPU_ISSET(core, &allowed)) ++core;
             cpu_set_t one;
             CPU_ZERO(&one);
             CPU_SET(core, &one);
             const pid_t busy = fork();
             if (busy == 0) {
                 if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(1);
                 for (volatile unsigned long n = 0;; n = n + 1) {
                 }
             }
             EXPECT_GT(busy, 0);
             EXPECT_EQ(sched_setaffinity(worker, sizeof one, &one), 0);
             sched_param idle {};
             EXPECT_EQ(sched_setscheduler(worker, SCHED_IDLE, &idle), 0);
             return std::function<void()>([=] {
                 if (busy > 0) {
                     ::kill(busy, SIGKILL);
                     waitpid(busy, nullptr, 0);
                 }
                 sched_param normal {};
                 sched_setscheduler(worker, SCHED_OTHER, &normal);
                 sched_setaffinity(worker, sizeof allowed, &allowed);
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountWorkers workers(1);
        workers.Submit(1, WordsJob(file, 1));
        const std::vector<pid_t> worker = Workers();
        ASSERT_EQ(worker.size(), 1u);
        // Released however the case ends, so that no busy process is left.
        struct Hold {
            std::function<void()> release;
            double cpuBefore = 0, cpuDuring = -1;
            void End(pid_t pid) {
                if (!release) return;
                cpuDuring = CpuSeconds(pid) - cpuBefore;
                release();
                release = nullptr;
            }
        } hold;
        hold.cpuBefore = CpuSeconds(worker[0]);
        hold.release = c.hold(worker[0]);
        struct EndHold {
            Hold& hold;
            pid_t pid;
            ~EndHold() { hold.End(pid); }
        } endHold{hold, worker[0]};
        ASSERT_FALSE(HasFailure());
        const auto until = std::chrono::steady_clock::now() + pastTheOldBound;
        CountJobResult result;
        ASSERT_TRUE(workers.Wait(1, result, [&] {
            if (std::chrono::steady_clock::now() >= until) hold.End(worker[0]);
            return true;
        }));
        EXPECT_TRUE(hold.cpuDuring >= 0) << "counted before the hold was over";
        // The hold was one: the worker could hardly run while it lasted.
        EXPECT_LT(hold.cpuDuring, 1.0);
        EXPECT_FALSE(result.ranOut);
        EXPECT_EQ(result.result, 12);
    }
}

// A worker's memory bound is one file's: what the colour library kept of
// the file before is let go, so that a manual counted right after another
// in the same worker takes no more address space than alone, and is
// counted as alone.
TEST(CountWorkers, AManualAfterAnotherInOneWorkerTakesWhatItTakesAlone) {
    TempDir dir;
    sample_documents::DocumentShape shape;
    shape.pages = 700;
    const std::string before = dir / "before.pdf";
    ASSERT_TRUE(sample_documents::WriteDocument(before, shape));
    const std::string manual = dir / "manual.pdf";
    std::filesystem::copy_file(before, manual);  // as large, and another file
    CountJob job = WordsJob(manual);
    job.countColour = true;
    CountJob first = job;
    first.path = before;
    struct Counted {
        CountJobResult last;
        unsigned long long peak = 0;
    };
    const auto countInOneWorker = [](const std::vector<CountJob>& jobs) {
        Counted counted;
        CountWorkers workers(1);
        for (size_t i = 0; i < jobs.size(); ++i) {
            workers.Submit(static_cast<long>(i + 1), jobs[i]);
            EXPECT_TRUE(workers.Wait(static_cast<long>(i + 1), counted.last, [] { return true; }));
        }
        const std::vector<pid_t> worker = Workers();
        EXPECT_EQ(worker.size(), 1u);
        if (worker.size() == 1) counted.peak = PeakAddressSpace(worker[0]);
        return counted;
    };
    const Counted alone = countInOneWorker({job});
    const Counted after = countInOneWorker({first, job});
    ASSERT_FALSE(alone.last.ranOut);
    EXPECT_EQ(alone.last.result, 700);
    ASSERT_EQ(alone.last.colour.size(), 700u);
    EXPECT_EQ(EncodeCountJobResult(after.last), EncodeCountJobResult(alone.last));
    ASSERT_GT(alone.peak, 0u);
    EXPECT_LE(after.peak, alone.peak + (1ull << 20)) << after.peak - alone.peak << " bytes more";
}

// The results not yet taken are what bounds how far a count runs ahead:
// their memory is counted while they wait, with the words inventory, and
// given back when they are taken or cancelled.
TEST(CountWorkers, ResultsWaitingToBeTakenAreCountedInTheirMemory) {
    TempDir dir;
    const std::string file = dir.Write("words.pdf", pdf_fixtures::TextPdf({{"one two three", "four five"}, {"six"}}));
    CountJob job = WordsJob(file);
    job.inventory = true;
    // One worker counts them in the order given.
    CountWorkers workers(1);
    for (long ticket = 1; ticket <= 4; ++ticket) workers.Submit(ticket, job);
    CountJobResult last;
    ASSERT_TRUE(workers.Wait(4, last, [] { return true; }));
    ASSERT_FALSE(last.inventory.empty());
    const unsigned long long each = ResultBytes(last);
    EXPECT_GT(each, last.inventory.size() * sizeof(WordsInventory::Entry) + last.pages.size() * sizeof(PageWordsRecord));
    EXPECT_EQ(workers.Unfinished(), 0u);
    EXPECT_EQ(workers.HeldBytes(), 3 * each);
    // What a job not yet counted is expected to take.
    EXPECT_EQ(workers.LargestResultBytes(), each);

    workers.Cancel(1);
    EXPECT_EQ(workers.HeldBytes(), 2 * each);
    CountJobResult result;
    ASSERT_TRUE(workers.Wait(2, result, [] { return true; }));
    EXPECT_EQ(workers.HeldBytes(), each);
    ASSERT_TRUE(workers.Wait(3, result, [] { return true; }));
    EXPECT_EQ(workers.HeldBytes(), 0u);
    EXPECT_EQ(workers.LargestResultBytes(), each);
}
