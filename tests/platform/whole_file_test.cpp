// Files written whole or not at all: flushed or not, through a link, on a
// file system that is full; paths that are not plain files, the umask, and
// a termination signal in the middle of a write.
#include "platform/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "platform/environment_file.h"
#include "platform/registry.h"
#include "platform/temporary_files.h"
#include "platform/worker_process.h"
#include "tests/support/full_folder.h"
#include "tests/support/temp_registry.h"
#include "tests/support/waiting_pipe_writer.h"

using namespace win32;

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WholeFile, FullFileSystemKeepsTheOldFileAndLeavesNoTemporary)
{
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    const std::string path = full.Write("old.txt", "old contents");
    full.Fill();
    const auto before = Names(full.Path());
    const std::string big(100000, 'x');

    EXPECT_EQ(platform::ReplaceFileContents(path, big), ENOSPC);
    EXPECT_EQ(platform::ReplaceFileContents(full / "new.txt", big, platform::Durability::Unsynced), ENOSPC);

    // Written in pieces, as during a count: the failure shows at the commit.
    platform::WholeFileWriter writer;
    ASSERT_EQ(writer.Open(path), 0);
    for (int i = 0; i < 50; ++i) std::fprintf(writer.Stream(), "%d,%s\r\n", i, big.c_str());
    EXPECT_TRUE(writer.Failed());
    EXPECT_NE(writer.Commit(), 0);

    EXPECT_EQ(TempDir::ReadFile(path), "old contents");
    EXPECT_EQ(Names(full.Path()), before);
}

TEST(WholeFile, UncommittedWriterDiscardsAndCommittedOneReplaces)
{
    TempDir dir;
    const std::string path = dir.Write("f.txt", "old");
    chmod(path.c_str(), 0600);
    {
        platform::WholeFileWriter writer;
        ASSERT_EQ(writer.Open(path), 0);
        writer.Write("half");
    }
    EXPECT_EQ(TempDir::ReadFile(path), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"f.txt"});

    platform::WholeFileWriter writer;
    ASSERT_EQ(writer.Open(path), 0);
    writer.Write("new");
    EXPECT_EQ(TempDir::ReadFile(path), "old");  // nothing shows before the commit
    EXPECT_EQ(writer.Size(), 3);
    ASSERT_EQ(writer.Commit(), 0);
    EXPECT_EQ(TempDir::ReadFile(path), "new");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(platform::ReplaceFileContents(dir.Path(), "x"), EISDIR);
}

TEST(WholeFile, DeviceIsWrittenDirectlyNeverReplaced)
{
    // /dev/full takes the bytes and fails for want of space; the device
    // itself must stay (a root process could otherwise rename over it).
    EXPECT_EQ(platform::ReplaceFileContents("/dev/full", "bytes"), ENOSPC);
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(platform::ReplaceFileContents("/dev/null", "bytes"), 0);
}

TEST(WholeFile, RegistryAndEnvironmentFileOnAFullFileSystem)
{
    FullFolder full;
    SKIP_WITHOUT_FULL_FOLDER(full);
    TempRegistry registry;
    setenv("TALLYLEAF_REGISTRY", (full / "registry.reg").c_str(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kUserEnvironmentKey, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "TLFPAGECOUNT", REG_SZ, "3", 2), ERROR_SUCCESS);
    ASSERT_TRUE(BroadcastEnvironmentChange());
    const std::string environmentBefore = TempDir::ReadFile(EnvironmentFilePath());
    ASSERT_NE(environmentBefore.find("TLFPAGECOUNT='3'"), std::string::npos);
    ASSERT_EQ(RegSetValueEx(key, "TLFPAGECOUNT", REG_SZ, "12", 3), ERROR_SUCCESS);
    const std::string registryBefore = TempDir::ReadFile(full / "registry.reg");
    full.Fill();

    // The new value cannot be published: the file keeps the old one whole.
    EXPECT_FALSE(BroadcastEnvironmentChange());
    EXPECT_EQ(TempDir::ReadFile(EnvironmentFilePath()), environmentBefore);
    const std::string big(300000, '7');
    EXPECT_EQ(RegSetValueEx(key, "TLFPAGECOUNT", REG_SZ, big.c_str(), static_cast<DWORD>(big.size() + 1)),
              ERROR_DISK_FULL);
    RegCloseKey(key);
    EXPECT_EQ(TempDir::ReadFile(full / "registry.reg"), registryBefore);
}

TEST(WholeFile, ReplacesThroughALinkKeepingPermissions) {
    for (platform::Durability sync : {platform::Durability::Synced, platform::Durability::Unsynced}) {
        TempDir dir;
        const std::string target = dir.Write("target.txt", "old contents");
        chmod(target.c_str(), 0600);
        const std::string link = dir / "link.txt";
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

        ASSERT_EQ(platform::ReplaceFileContents(link, "new", sync), 0);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(TempDir::ReadFile(target), "new");
        struct stat info {};
        ASSERT_EQ(stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);

        // A file that is not there yet is made.
        ASSERT_EQ(platform::ReplaceFileContents(dir / "fresh.txt", "made", sync), 0);
        EXPECT_EQ(TempDir::ReadFile(dir / "fresh.txt"), "made");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);  // no temporary left
        EXPECT_NE(platform::ReplaceFileContents(dir / "none/x.txt", "x", sync), 0);  // no such folder
    }
}

// Link chains followed one link at a time: a relative target is read against
// its own link's folder, a target that is not there yet is made, and the
// links themselves stay.
TEST(WholeFile, FollowsChainsOfLinksToTheirEnd)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // link, its text
        const char* written;  // where the bytes must land; null: refused
    };
    const Case cases[] = {
        {"to a file not made yet", {{"report.txt", "target.txt"}}, "target.txt"},
        {"relative to the link's own folder", {{"report.txt", "inner/hop"}, {"inner/hop", "../target.txt"}},
         "target.txt"},
        {"absolute, through a folder link", {{"report.txt", "@/via/target.txt"}, {"via", "inner"}},
         "inner/target.txt"},
        {"a loop", {{"report.txt", "loop"}, {"loop", "report.txt"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir / "inner");
        for (auto [link, text] : c.links) {
            const std::string target = text[0] == '@' ? dir.Path() + (text + 1) : text;
            ASSERT_EQ(symlink(target.c_str(), (dir / link).c_str()), 0);
        }
        const auto before = Names(dir.Path());
        const int error = platform::ReplaceFileContents(dir / "report.txt", "report");
        for (auto [link, text] : c.links) EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
        if (!c.written) {
            EXPECT_EQ(error, ELOOP);
            EXPECT_EQ(Names(dir.Path()), before);
            continue;
        }
        ASSERT_EQ(error, 0);
        EXPECT_EQ(TempDir::ReadFile(dir / c.written), "report");
        for (const std::string& folder : {dir.Path(), dir / "inner"})
            for (const std::string& name : Names(folder)) EXPECT_EQ(name.find(".txt."), std::string::npos) << name;
    }
}

// The folder's path is longer than PATH_MAX, so only a path relative to a
// working folder deep inside it names the report.
TEST(WholeFile, FollowsALinkInAFolderDeeperThanPathMax)
{
    TempDir dir;
    const int back = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(back, 0);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const std::string step(200, 'd');
    int depth = 0;
    for (std::size_t length = dir.Path().size(); length <= PATH_MAX + 200; length += step.size() + 1, ++depth) {
        ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
        ASSERT_EQ(chdir(step.c_str()), 0);
    }
    char cwd[PATH_MAX];
    EXPECT_EQ(getcwd(cwd, sizeof cwd), nullptr);  // deeper than PATH_MAX indeed
    ASSERT_EQ(mkdir("out", 0700), 0);
    ASSERT_EQ(symlink("out/target.txt", "report.txt"), 0);
    ASSERT_EQ(symlink("../report.txt", "out/again.txt"), 0);

    EXPECT_EQ(platform::ReplaceFileContents("report.txt", "first"), 0);
    EXPECT_EQ(TempDir::ReadFile("out/target.txt"), "first");
    EXPECT_EQ(platform::ReplaceFileContents("out/again.txt", "second"), 0);
    EXPECT_EQ(TempDir::ReadFile("out/target.txt"), "second");
    EXPECT_TRUE(std::filesystem::is_symlink("report.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink("out/again.txt"));
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"again.txt", "target.txt"}));

    // Taken down step by step: no path names the deep end from outside.
    unlink("out/again.txt");
    unlink("out/target.txt");
    rmdir("out");
    unlink("report.txt");
    for (; depth > 0; --depth) {
        ASSERT_EQ(chdir(".."), 0);
        EXPECT_EQ(rmdir(step.c_str()), 0);
    }
    EXPECT_EQ(fchdir(back), 0);
    close(back);
}

// /dev/stdout writes where standard output already goes, after what was
// written there, whether that is a file or a pipe; the file is never
// renamed over.
TEST(WholeFile, StandardOutputByNameWritesToTheDescriptor)
{
    TempDir dir;
    const std::string out = dir.Write("out.txt", "");
    const int file = open(out.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "before\n", 7), 7);
    struct stat was {};
    ASSERT_EQ(stat(out.c_str(), &was), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);

    std::fflush(stdout);
    const int saved = dup(1);
    dup2(file, 1);
    const int toFile = platform::ReplaceFileContents("/dev/stdout", "report\n");
    dup2(pipeEnds[1], 1);
    const int toPipe = platform::ReplaceFileContents("/dev/fd/1", "piped\n");
    dup2(saved, 1);
    close(saved);
    close(pipeEnds[1]);

    EXPECT_EQ(toFile, 0);
    EXPECT_EQ(TempDir::ReadFile(out), "before\nreport\n");
    struct stat is {};
    ASSERT_EQ(stat(out.c_str(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(toPipe, 0);
    char got[32] = {};
    EXPECT_EQ(read(pipeEnds[0], got, sizeof got), 6);
    EXPECT_STREQ(got, "piped\n");
    close(pipeEnds[0]);
    close(file);
    // A descriptor that is not open is refused.
    EXPECT_EQ(platform::ReplaceFileContents("/dev/fd/987", "x"), EBADF);
}

TEST(WholeFile, StateFilesThatAreNotRegularFilesAreRefusedUnopened)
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
        WaitingPipeWriter writer(fifo, "[HKEY_CURRENT_USER]\n");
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

TEST(WholeFile, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode)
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

TEST(WholeFile, AWriteInProgressIsMarkedAsTheProgramsAndFoundWhenLeftBehind)
{
    TempDir dir;
    const std::string path = dir.Write("report.txt", "old report");
    // Names that are not an unfinished copy of report.txt.
    for (const char* other : {"report.txt.Ab12Cd", ".report.txt.tallyleaf-Ab12C", ".report.txt.tallyleaf-Ab12C!",
                              ".other.txt.tallyleaf-Ab12Cd", "report.txt.tallyleaf-Ab12Cd"})
        dir.Write(other, "not ours");
    std::filesystem::create_directory(dir / ".report.txt.tallyleaf-Folder");
    EXPECT_EQ(platform::UnfinishedCopiesOf(path), std::vector<std::string>{});

    platform::WholeFileWriter writer;
    ASSERT_EQ(writer.Open(path), 0);
    writer.Write("new report");
    const std::vector<std::string> found = platform::UnfinishedCopiesOf(path);
    ASSERT_EQ(found.size(), 1u);
    const std::string name = std::filesystem::path(found[0]).filename().string();
    EXPECT_EQ(name.rfind(".report.txt.tallyleaf-", 0), 0u) << name;
    EXPECT_EQ(name.size(), sizeof ".report.txt.tallyleaf-XXXXXX" - 1) << name;
    ASSERT_EQ(writer.Commit(), 0);
    EXPECT_EQ(platform::UnfinishedCopiesOf(path), std::vector<std::string>{});

    // A name as long as a folder takes still has room for the mark.
    const std::string longest = dir / std::string(255, 'n');
    ASSERT_EQ(writer.Open(longest), 0);
    EXPECT_EQ(platform::UnfinishedCopiesOf(longest).size(), 1u);
    ASSERT_EQ(writer.Commit(), 0);
    EXPECT_EQ(TempDir::ReadFile(longest), "");
}

TEST(WholeFile, TerminationSignalsRemoveTheTemporaryFileOfAWriteInProgress)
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
