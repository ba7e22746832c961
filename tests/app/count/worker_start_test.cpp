// Workers that cannot start for a limit of the system: the limit is told,
// the files wait for the workers that run, are counted here only while
// none can, and a start that failed is tried again at the next count.
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "app/core/count/count_workers.h"
#include "tests/app/count/count_test_support.h"
#include "tests/support/process_group_probe.h"

namespace {

// This process's open-files limit set so that `room` more descriptors can
// be opened, for the life of the object.
class FileRoom {
public:
    explicit FileRoom(rlim_t room) {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // A new descriptor takes the lowest free number, which must lie
        // below the limit.
        const std::set<rlim_t> open = OpenDescriptors();
        rlimit limit = m_saved;
        limit.rlim_cur = 0;
        for (rlim_t free = 0; free < room; ++limit.rlim_cur)
            if (open.count(limit.rlim_cur) == 0) ++free;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~FileRoom() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    static std::set<rlim_t> OpenDescriptors() {
        std::set<rlim_t> open;
        if (DIR* fds = ::opendir("/proc/self/fd")) {
            while (const dirent* entry = ::readdir(fds))
                if (entry->d_name[0] != '.' && std::stoi(entry->d_name) != ::dirfd(fds)) open.insert(std::stoul(entry->d_name));
            ::closedir(fds);
        }
        return open;
    }

    rlimit m_saved {};
};

std::vector<pid_t> Workers() { return ChildrenRunning(::getpid(), "tallyleaf-counter"); }

CountJob PagesJob(const std::string& path) {
    CountJob job;
    job.path = path;
    return job;
}

}  // namespace

TEST(WorkerStart, AStartStoppedByTheOpenFilesLimitIsToldAndTheFilesWaitForTheWorkersThatRun) {
    TempDir dir;
    std::vector<std::string> files;
    for (int pages = 1; pages <= 8; ++pages)
        files.push_back(dir.Write(std::to_string(pages) + ".pdf",
                                  pdf_fixtures::TextPdf(std::vector<std::vector<std::string>>(
                                      static_cast<size_t>(pages), {"some words", "and more"}))));
    std::vector<std::string> told;
    CountWorkers workers(4, [&](const std::string& text) { told.push_back(text); });
    {
        // Sockets for two workers (a start takes two descriptors for a
        // moment and keeps one); the third start finds none.
        FileRoom room(3);
        for (size_t i = 0; i < files.size(); ++i) {
            CountJob job = PagesJob(files[i]);
            job.countWords = true;
            workers.Submit(static_cast<long>(i + 1), job);
        }
        for (long ticket = 1; ticket <= 8; ++ticket) {
            CountJobResult result;
            ASSERT_TRUE(workers.Wait(ticket, result, [] { return true; }));
            EXPECT_FALSE(result.ranOut) << ticket;
            EXPECT_EQ(result.result, ticket);
            EXPECT_EQ(result.pages.size(), static_cast<size_t>(ticket)) << "counted without its words";
        }
    }
    EXPECT_EQ(Workers().size(), 2u);  // looked at with room to look
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("the limit of open files (ulimit -n"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("cannot run;"), std::string::npos) << told[0];
}

TEST(WorkerStart, AFailedStartIsTriedAgainAtTheNextCount) {
    TempDir dir;
    const std::string file = dir.Write("two.pdf", pdf_fixtures::TextPdf({{"a page"}, {"another"}}));
    std::vector<std::string> told;
    CountWorkers workers(1, [&](const std::string& text) { told.push_back(text); });
    CountJobResult result;
    {
        // No room for a worker's socket: the file is counted here.
        FileRoom room(1);
        workers.Submit(1, PagesJob(file));
        EXPECT_TRUE(Workers().empty());
        ASSERT_TRUE(workers.Wait(1, result, [] { return true; }));
        EXPECT_EQ(result.result, 2);
    }
    // Within the same count the pause after the failure holds.
    workers.Submit(2, PagesJob(file));
    EXPECT_TRUE(Workers().empty());
    ASSERT_TRUE(workers.Wait(2, result, [] { return true; }));
    EXPECT_EQ(result.result, 2);
    // The next count starts a worker again.
    workers.StartAgain();
    for (long ticket = 3; ticket <= 4; ++ticket) {
        workers.Submit(ticket, PagesJob(file));
        EXPECT_EQ(Workers().size(), 1u) << "counted here, without the workers' bounds";
        ASSERT_TRUE(workers.Wait(ticket, result, [] { return true; }));
        EXPECT_EQ(result.result, 2);
    }
    EXPECT_EQ(told.size(), 1u);
}
