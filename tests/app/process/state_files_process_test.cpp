// The files the program keeps and writes, seen from outside: a pipe where a
// state file should be is refused rather than waited on, new files take the
// caller's umask, and a signal that ends the program in the middle of a
// count leaves no temporary file beside its reports.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/pdf_fixtures.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The program started in the folder, in a process group of its own, its
// registry there, its output and errors in one file; without a display
// unless one is asked for (the windows then do the work, in a library of
// their own).
pid_t Start(const std::vector<std::string>& args, const std::string& folder, mode_t mask = 022, bool display = false) {
    const std::string log = folder + "/.output";
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        if (!display) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        setenv("TALLYLEAF_REGISTRY", (folder + "/registry.reg").c_str(), 1);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
        umask(mask);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

struct Ended {
    int status = -1;  // the raw wait status; -1 when it ran on past the deadline
    std::string output;
};

// Waits for the program; one that runs on past the deadline is killed with
// its group, so that a hang fails the test instead of holding it.
Ended Finish(pid_t pid, const std::string& folder, std::chrono::seconds within = std::chrono::seconds(60)) {
    Ended ended;
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline && ended.status == -1) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            ended.status = status;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(-pid, SIGKILL);
    if (ended.status == -1) waitpid(pid, nullptr, 0);
    ended.output = TempDir::ReadFile(folder + "/.output");
    fs::remove(folder + "/.output");
    return ended;
}

int ExitCode(const Ended& ended) { return ended.status != -1 && WIFEXITED(ended.status) ? WEXITSTATUS(ended.status) : -1; }

// A name the whole-file writer gives a file while it is written: a dot,
// the target's name, ".tallyleaf-" and six letters or digits.
bool IsTemporaryName(const std::string& name) {
    const std::string mark = ".tallyleaf-";
    if (name.size() < mark.size() + 8 || name[0] != '.' || name.compare(name.size() - 17, mark.size(), mark) != 0)
        return false;
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

std::vector<std::string> TemporaryFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (IsTemporaryName(entry.path().filename().string())) found.push_back(entry.path().string());
    return found;
}

const std::string kOnePage = pdf_fixtures::TextPdf({{"one page of words"}});

TEST(StateFiles, APipeWhereAStateFileShouldBeIsRefusedNotWaitedOn) {
    const struct {
        const char* pipe;
        int exitCode;      // -1: not looked at
        const char* said;  // part of what the program says about it
    } cases[] = {
        {"registry.reg", 69, "Access is denied"},
        // The count itself goes on; only the copy is not made.
        {"registry.reg.flushed", -1, ""},
        {"setup.ini", 74, "Can't open setup.ini file for writing"},
        {"environment.sh", 74, "environment.sh"},
        {"files.lst", 74, "Can't read list file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pipe);
        TempDir dir;
        const std::string pdf = dir.Write("a.pdf", kOnePage);
        ASSERT_EQ(mkfifo((dir / c.pipe).c_str(), 0644), 0);
        std::vector<std::string> args = {TALLYLEAF_BINARY, pdf, "-p", "-q"};
        if (fs::path(c.pipe).extension() == ".lst") args.insert(args.begin() + 2, c.pipe);
        const Ended ended = Finish(Start(args, dir.Path()), dir.Path());
        ASSERT_NE(ended.status, -1) << "the program waited on the pipe";
        EXPECT_TRUE(WIFEXITED(ended.status)) << ended.status;
        if (c.exitCode != -1) {
            EXPECT_EQ(ExitCode(ended), c.exitCode) << ended.output;
        }
        EXPECT_NE(ended.output.find(c.said), std::string::npos) << ended.output;
        struct stat info {};
        ASSERT_EQ(lstat((dir / c.pipe).c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    }
}

TEST(StateFiles, AStartRemovesWhatCutShortWritesLeftInTheRegistrysFolder) {
    TempDir dir;
    ASSERT_EQ(ExitCode(Finish(Start({TALLYLEAF_BINARY, "-q"}, dir.Path()), dir.Path())), 0);
    const std::string registry = TempDir::ReadFile(dir / "registry.reg");
    // What a power cut leaves of writes of the registry, its copy and the
    // scripts' file: unfinished copies, and damaged files put aside.
    const char* leftovers[] = {".registry.reg.tallyleaf-Ab12Cd", ".registry.reg.flushed.tallyleaf-x1y2z3",
                               ".environment.sh.tallyleaf-QQQQQQ", "registry.reg.damaged-20260101-000001",
                               "registry.reg.damaged-20260101-000002", "registry.reg.damaged-20270101-000000"};
    // Files that are not the program's, or not surely unfinished (setup.ini
    // is written by any program that runs in this folder).
    const char* others[] = {"registry.reg.backup", ".registry.reg.tallyleaf-Ab12C", ".setup.ini.tallyleaf-Ab12Cd",
                            ".report.csv.tallyleaf-Ab12Cd", "registry.reg.damaged-20260101-000003",
                            "registry.reg.damaged-20260101-000004", "registry.reg.damaged-20260101-000005"};
    for (const char* name : leftovers)
        dir.Write(name, std::string(name).find("20270101") != std::string::npos ? "" : registry.substr(0, 100));
    for (const char* name : others) dir.Write(name, registry.substr(0, 100));

    const Ended ended = Finish(Start({TALLYLEAF_BINARY, "-q"}, dir.Path()), dir.Path());
    ASSERT_EQ(ExitCode(ended), 0) << ended.output;
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const char* name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_EQ(TempDir::ReadFile(dir / "registry.reg"), registry);
}

TEST(StateFiles, FilesTheProgramMakesTakeTheCallersUmask) {
    TempDir dir;
    const std::string pdf = dir.Write("a.pdf", kOnePage);
    const std::string kept = dir.Write("kept.csv", "an older report");
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    const Ended ended =
        Finish(Start({TALLYLEAF_BINARY, pdf, "-p", "-Tnew.txt", "-Ckept.csv", "-q"}, dir.Path(), 077), dir.Path());
    ASSERT_EQ(ExitCode(ended), 0) << ended.output;
    for (const auto& [name, mode] : {std::pair<const char*, mode_t>{"new.txt", 0600},
                                     {"setup.ini", 0600},
                                     {"registry.reg", 0600},
                                     {"registry.reg.flushed", 0600},
                                     {"environment.sh", 0600},
                                     {"kept.csv", 0640}}) {
        struct stat info {};
        ASSERT_EQ(stat((dir / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 07777, mode) << name;
    }
}

TEST(StateFiles, ASignalThatEndsACountLeavesNoTemporaryFile) {
    const std::string slow = pdf_fixtures::SlowPdf(400, 2500);
    const struct {
        int signal;
        bool display;
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}, {SIGHUP, true}};
    for (const auto& [signal, display] : cases) {
        if (display && !std::getenv("DISPLAY")) continue;
        SCOPED_TRACE(std::string(strsignal(signal)) + (display ? " with a display" : ""));
        TempDir dir;
        fs::create_directory(dir / "reports");
        dir.Write("setup.ini", "COUNTWORDS\r\nWORDSREPORTSPATH;" + (dir / "reports") + "\r\n");
        std::vector<std::string> args = {TALLYLEAF_BINARY};
        for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) args.push_back(dir.Write(name, slow));
        for (const char* word : {"-h", "-p", "-q"}) args.push_back(word);
        const pid_t pid = Start(args, dir.Path(), 022, display);
        ASSERT_GT(pid, 0);
        // The reports of the count are open, each as its temporary file,
        // from its first file to its end.
        const auto limit = Clock::now() + std::chrono::seconds(30);
        while (TemporaryFiles(dir / "reports").empty() && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool writing = !TemporaryFiles(dir / "reports").empty();
        ::kill(pid, signal);
        const Ended ended = Finish(pid, dir.Path());
        ASSERT_TRUE(writing) << "no report was being written";
        EXPECT_TRUE(ended.status != -1 && WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == signal)
            << ended.status << " " << ended.output;
        EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
    }
}

// While the count waits for a long file, environment.sh shows the values
// of the last file counted before it; Ctrl+C then keeps them, and the
// reports of every file counted before it.
TEST(StateFiles, ValuesStayTheLastCountedFilesWhileALongOneIsCountedAndAfterCtrlC) {
    TempDir dir;
    fs::create_directory(dir / "reports");
    dir.Write("setup.ini", "COUNTWORDS\r\nWORDSREPORTSPATH;" + (dir / "reports") + "\r\n");
    const std::string a = dir.Write("a.pdf", pdf_fixtures::TextPdf({{"one two"}, {"three"}}));
    const std::string b = dir.Write("b.pdf", pdf_fixtures::TextPdf({{"one two three"}, {"four"}, {"five six"}}));
    const std::string c = dir.Write("c.pdf", pdf_fixtures::SlowPdf(400, 2500));
    const pid_t pid = Start({TALLYLEAF_BINARY, a, b, c, "-h", "-p", "-q"}, dir.Path());
    ASSERT_GT(pid, 0);
    const std::string bValues = "export TLFPAGECOUNT='3'";
    const auto showsB = [&] { return TempDir::ReadFile(dir / "environment.sh").find(bValues) != std::string::npos; };
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!showsB() && Clock::now() < limit && waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool shown = showsB();
    const bool counting = waitpid(pid, nullptr, WNOHANG) == 0;
    ::kill(-pid, SIGINT);
    const Ended ended = Finish(pid, dir.Path());
    EXPECT_TRUE(shown) << TempDir::ReadFile(dir / "environment.sh");
    ASSERT_TRUE(counting) << "the long file was counted before the values showed";
    EXPECT_TRUE(ended.status != -1 && WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGINT)
        << ended.status << " " << ended.output;
    const std::string values = TempDir::ReadFile(dir / "environment.sh");
    EXPECT_NE(values.find(bValues), std::string::npos) << values;
    EXPECT_NE(values.find("export TLFWORDCOUNT='6'"), std::string::npos) << values;
    EXPECT_EQ(TempDir::ReadFile(dir / "reports/a.pdf_words_per_page_report.txt"), "1,2\r\n2,1\r\n");
    EXPECT_EQ(TempDir::ReadFile(dir / "reports/b.pdf_words_per_page_report.txt"), "1,3\r\n2,1\r\n3,2\r\n");
    EXPECT_FALSE(fs::exists(dir / "reports/c.pdf_words_per_page_report.txt"));
}

}  // namespace
