// What the whole-file writer and reader do with paths that are not plain
// files, with the umask, and when a termination signal comes in the middle
// of a write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/temporary_files.h"
#include "platform/whole_file.h"
#include "platform/worker_process.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A program at the other end of a named pipe, waiting to write into it: a
// reader that opened the pipe would get its bytes (or, with no writer,
// wait for ever). Released when it goes out of scope.
class WaitingWriter {
public:
    explicit WaitingWriter(std::string fifo) : fifo_(std::move(fifo))
    {
        thread_ = std::thread([this] {
            const int fd = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                const ssize_t ignored = write(fd, "[HKEY_CURRENT_USER]\n", 20);
                (void)ignored;
                close(fd);
            }
        });
    }
    ~WaitingWriter()
    {
        const int release = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_.join();
        if (release >= 0)
            close(release);
    }

private:
    std::string fifo_;
    std::thread thread_;
};

TEST(WholeFileSafety, StateFilesThatAreNotRegularFilesAreRefusedUnopened)
{
    TempDir dir;
    const std::string fifo = dir / "registry.reg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("registry.reg", (dir / "link.reg").c_str()), 0);
    std::filesystem::create_directory(dir / "folder.reg");
    const auto before = Names(dir.Path());

    const struct {
        std::string path;
        int error;
    } cases[] = {{fifo, EACCES}, {dir / "link.reg", EACCES}, {dir / "folder.reg", EISDIR}, {"/dev/null", EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WaitingWriter writer(fifo);
        std::string text = "stale";
        EXPECT_EQ(platform::ReadFileContents(c.path, text), c.error);
        EXPECT_EQ(text, "");
        EXPECT_EQ(platform::ReplaceFileContents(c.path, "x", platform::Durability::Synced,
                                                platform::Target::RegularFile),
                  c.error);
    }
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Names(dir.Path()), before);
    // A file the user names may still be a device.
    EXPECT_EQ(platform::ReplaceFileContents("/dev/null", "x"), 0);
}

TEST(WholeFileSafety, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode)
{
    const mode_t callers = umask(022);
    for (mode_t mask : {0022, 0077, 0002, 0027}) {
        SCOPED_TRACE(mask);
        TempDir dir;
        const std::string kept = dir.Write("kept.txt", "old");
        ASSERT_EQ(chmod(kept.c_str(), 0604), 0);
        umask(mask);
        ASSERT_EQ(platform::ReplaceFileContents(dir / "new.txt", "new"), 0);
        ASSERT_EQ(platform::ReplaceFileContents(dir / "quick.txt", "new", platform::Durability::Unsynced), 0);
        ASSERT_EQ(platform::ReplaceFileContents(kept, "new"), 0);
        umask(022);
        for (const auto& [name, mode] : {std::pair<const char*, mode_t>{"new.txt", 0666 & ~mask},
                                         {"quick.txt", 0666 & ~mask},
                                         {"kept.txt", 0604}}) {
            struct stat info {};
            ASSERT_EQ(stat((dir / name).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, mode) << name;
        }
    }
    umask(callers);
}

// A child process whose writer holds its temporary file when the signal
// comes, the signals set up as the program sets them.
struct WritingChild {
    pid_t pid = -1;
    bool ready = false;
};

WritingChild StartWritingChild(const std::string& path, bool workersFirst, int ignored)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL);
        if (workersFirst)
            platform::EndWorkersWithTerminationSignals();
        platform::RemoveTemporaryFilesOnTerminationSignals();
        platform::RemoveTemporaryFilesOnTerminationSignals();  // once per module is what counts
        platform::WholeFileWriter writer;
        if (writer.Open(path) != 0)
            _exit(1);
        writer.Write("half a report");
        std::fflush(writer.Stream());
        if (write(ready[1], "r", 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    close(ready[1]);
    pollfd wait {ready[0], POLLIN, 0};
    char byte = 0;
    const bool ok = poll(&wait, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return {pid, ok};
}

TEST(WholeFileSafety, TerminationSignalsRemoveTheTemporaryFileOfAWriteInProgress)
{
    const struct {
        const char* what;
        std::vector<int> sent;
        int ending;  // the signal the child must have ended with
        bool workersFirst;
        int ignored;
    } cases[] = {
        {"SIGTERM", {SIGTERM}, SIGTERM, true, 0},
        {"SIGINT", {SIGINT}, SIGINT, true, 0},
        {"SIGHUP", {SIGHUP}, SIGHUP, true, 0},
        {"SIGTERM with nothing set before", {SIGTERM}, SIGTERM, false, 0},
        // Pending together, SIGHUP would come first: the child ending with
        // SIGTERM shows that the ignored one stayed ignored.
        {"SIGHUP ignored, then SIGTERM", {SIGHUP, SIGTERM}, SIGTERM, true, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Write("report.txt", "old report");
        const WritingChild child = StartWritingChild(path, c.workersFirst, c.ignored);
        ASSERT_GT(child.pid, 0);
        if (!child.ready) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
            FAIL() << "the child did not start writing";
        }
        ASSERT_EQ(Names(dir.Path()).size(), 2u) << "a temporary file beside the report while it is written";
        for (int signal : c.sent)
            kill(child.pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.ending) << status;
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"report.txt"});
        EXPECT_EQ(TempDir::ReadFile(path), "old report");
    }
}

}  // namespace
