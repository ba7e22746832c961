// The worker processes on their own: which job starts where, the CPU
// bound of each step, workers killed, stopped or starved.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/core/count/count_workers.h"
#include "tests/app/count/count_test_support.h"
#include "tests/support/process_group_probe.h"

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
    // Some seconds of the worker's CPU time, well past one step's bound (on a
    // busy machine fewer, which proves less but still passes).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    long ticket = 0;
    while (std::chrono::steady_clock::now() < end) {
        workers.Submit(++ticket, job);
        CountJobResult result;
        ASSERT_TRUE(workers.Wait(ticket, result, [] { return true; }));
        ASSERT_FALSE(result.ranOut) << "job " << ticket;
        ASSERT_EQ(result.result, 20);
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

// Files waiting for a worker start largest first; each result is still
// taken by its own ticket.
TEST(CountWorkers, QueuedFilesStartLargestFirst) {
    TempDir dir;
    const std::string running = dir.Write("running.pdf", pdf_fixtures::SlowPdf(40));
    const std::string small = dir.Write("small.pdf", pdf_fixtures::TextPdf({{"a few words"}}));
    // Seconds of work: not done within a look, had it started last.
    const std::string large = dir.Write("large.pdf", pdf_fixtures::SlowPdf(30));
    CountWorkers workers(1);
    workers.Submit(1, WordsJob(running));  // keeps the worker busy while the rest is queued
    workers.Submit(2, WordsJob(small));
    workers.Submit(3, WordsJob(large));
    CountJobResult result;
    ASSERT_TRUE(workers.Wait(2, result, [] { return true; }));
    EXPECT_EQ(result.result, 1);
    ASSERT_TRUE(DoneAlready(workers, 3)) << "the small file started before the large one";
    ASSERT_TRUE(workers.Wait(1, result, [] { return true; }));
    EXPECT_EQ(result.result, 40);
}

// A worker ended from outside before it answered takes its file to a new
// worker; the workers stay on for the rest of the run.
TEST(CountWorkers, AWorkerKilledBeforeItsFirstAnswerLeavesTheWorkersOn) {
    TempDir dir;
    const std::string file = dir.Write("file.pdf", pdf_fixtures::SlowPdf(20));
    std::vector<std::string> told;
    CountWorkers workers(1, [&](const std::string& text) { told.push_back(text); });
    workers.Submit(1, WordsJob(file));
    const std::vector<pid_t> first = Workers();
    ASSERT_EQ(first.size(), 1u);
    ::kill(first[0], SIGKILL);
    CountJobResult result;
    ASSERT_TRUE(workers.Wait(1, result, [] { return true; }));
    // Killed after it said that it runs, the file is one it could not count.
    if (!result.ranOut) {
        EXPECT_EQ(result.result, 20);
    }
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
             ::kill(worker, SIGSTOP);
             return std::function<void()>([worker] { ::kill(worker, SIGCONT); });
         }},
        {"starved by a busy process on its core",
         [](pid_t worker) {
             cpu_set_t allowed;
             CPU_ZERO(&allowed);
             sched_getaffinity(0, sizeof allowed, &allowed);
             int core = 0;
             while (!CPU_ISSET(core, &allowed)) ++core;
             cpu_set_t one;
             CPU_ZERO(&one);
             CPU_SET(core, &one);
             const pid_t busy = fork();
             if (busy == 0) {
                 sched_setaffinity(0, sizeof one, &one);
                 for (volatile unsigned long n = 0;; n = n + 1) {
                 }
             }
             sched_setaffinity(worker, sizeof one, &one);
             sched_param idle {};
             sched_setscheduler(worker, SCHED_IDLE, &idle);
             return std::function<void()>([=] {
                 ::kill(busy, SIGKILL);
                 waitpid(busy, nullptr, 0);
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
        std::function<void()> release = c.hold(worker[0]);
        const auto until = std::chrono::steady_clock::now() + pastTheOldBound;
        CountJobResult result;
        ASSERT_TRUE(workers.Wait(1, result, [&] {
            if (release && std::chrono::steady_clock::now() >= until) {
                release();
                release = nullptr;
            }
            return true;
        }));
        if (release) release();
        EXPECT_FALSE(result.ranOut);
        EXPECT_EQ(result.result, 12);
        EXPECT_FALSE(release) << "counted before the hold was over";
    }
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

    workers.Cancel(1);
    EXPECT_EQ(workers.HeldBytes(), 2 * each);
    CountJobResult result;
    ASSERT_TRUE(workers.Wait(2, result, [] { return true; }));
    EXPECT_EQ(workers.HeldBytes(), each);
    ASSERT_TRUE(workers.Wait(3, result, [] { return true; }));
    EXPECT_EQ(workers.HeldBytes(), 0u);
}
