// The worker processes on their own: jobs sent ahead of time, and the CPU
// bound of each step.
#include <chrono>
#include <string>
#include <vector>

#include "app/core/count/count_workers.h"
#include "tests/app/count/count_test_support.h"

// Workers are sent their next jobs behind the running one. Cancelling one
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
    // Tickets 1 and 2 run; 3 to 8 were sent behind them, three each.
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
