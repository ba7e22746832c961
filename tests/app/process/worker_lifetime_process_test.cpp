// The program and its count workers as processes: signals that end the
// program end its workers and free the caller's output, a worker program
// that cannot run leaves the counting to the program, and a file-size limit
// makes a write fail instead of killing the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/pdf_fixtures.h"
#include "tests/support/classic_pdf.h"
#include "tests/support/process_group_probe.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kCannotRun[] = "tallyleaf-counter cannot run;";

// The program started as `program ... 2>&1 | cat` starts it, without a
// display, in a process group of its own (so that the test can find every
// process it left behind), its registry in the folder. `ignored` are
// signals its caller has it ignore; `fileBlocks` runs it under
// `ulimit -f` through the shell; `limit` runs in the child before the
// program starts.
struct Started {
    pid_t pid = -1;
    int output = -1;  // read end of the pipe its output and errors share
};

Started Start(std::vector<std::string> args, const std::string& folder, const std::vector<int>& ignored = {},
              int fileBlocks = 0, const std::function<void()>& limit = nullptr) {
    if (fileBlocks > 0)
        args.insert(args.begin(), {"/bin/sh", "-c", "ulimit -f " + std::to_string(fileBlocks) + " && exec \"$0\" \"$@\""});
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(folder.c_str()) != 0) _exit(126);
        dup2(pipe[1], 1);
        dup2(pipe[1], 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("TALLYLEAF_REGISTRY", (folder + "/registry.reg").c_str(), 1);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) ::signal(signal, SIG_DFL);
        for (int signal : ignored) ::signal(signal, SIG_IGN);
        if (limit) limit();
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(pipe[1]);
    return {pid, pipe[0]};
}

// Everything the program and whatever holds its output wrote, up to the
// end of the output; false when the output stays open past the deadline.
bool ReadToEnd(int fd, std::string& text, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd wait {fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        text.append(buffer, static_cast<size_t>(got));
    }
}

// The raw wait status once the program ended, -1 when it runs on past the
// deadline.
int WaitUntil(pid_t pid, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// The program's output and how it ended; whatever is left of its process
// group is killed afterwards, so that a failed test leaves nothing running.
struct Finished {
    bool outputEnded = false;
    int status = -1;
    std::string output;
};

Finished Finish(const Started& run, std::chrono::seconds within) {
    const auto deadline = Clock::now() + within;
    Finished done;
    done.outputEnded = ReadToEnd(run.output, done.output, deadline);
    done.status = WaitUntil(run.pid, deadline);
    ::close(run.output);
    ::kill(-run.pid, SIGKILL);
    if (done.status == -1) waitpid(run.pid, nullptr, 0);
    return done;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The program's live workers.
std::vector<pid_t> LiveWorkers(pid_t parent) { return ChildrenRunning(parent, "tallyleaf-counter"); }

// What a descriptor of a process is open on ("pipe:[1234]", a path).
std::string OpenOn(pid_t pid, int fd) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ec).string();
}

// Whether a worker of the program has a PDF file open: it counts one.
bool CountingAFile(pid_t program) {
    for (pid_t worker : LiveWorkers(program)) {
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(worker) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec).extension() == ".pdf") return true;
    }
    return false;
}

// Whether the program and its workers, all the live processes of its
// group and its children (workers lead groups of their own), are stopped.
bool GroupStopped(pid_t group) {
    int stopped = 0;
    for (const ProcessEntry& process : Processes()) {
        if ((process.group != group && process.parent != group) || process.state == 'Z' || process.state == 'X')
            continue;
        if (process.state != 'T') return false;
        ++stopped;
    }
    return stopped >= 2;
}

const std::string kCountEverything = "COUNTWORDS\r\nCOUNTCOLORPAGES\r\n";

// A copy of the program in the folder's "bin", beside a worker program of
// the given text.
fs::path FolderWithCounter(const TempDir& dir, const std::string& counter) {
    const fs::path built = fs::path(TALLYLEAF_BINARY).parent_path();
    const fs::path bin = dir / "bin";
    fs::remove_all(bin);
    fs::create_directory(bin);
    fs::copy_file(TALLYLEAF_BINARY, bin / "tallyleaf");
    fs::copy_file(built / "tallyleaf-main", bin / "tallyleaf-main");
    for (const char* library : {"libmetadex.so", "libhuewell.so", "libtallyleaf_count.so"})
        fs::create_symlink(built / library, bin / library);
    TempDir::WriteFile(bin / "tallyleaf-counter", counter);
    fs::permissions(bin / "tallyleaf-counter", fs::perms::owner_all);
    return bin;
}

TEST(WorkerLifetime, ASignalThatEndsTheProgramEndsItsWorkersAndFreesItsOutput) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    // Each file keeps a worker busy for many seconds.
    const std::string slow = pdf_fixtures::SlowPdf(400);
    std::vector<std::string> args = {TALLYLEAF_BINARY};
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) args.push_back(dir.Write(name, slow));
    for (const char* word : {"-h", "-P", "-p", "-q"}) args.push_back(word);

    const struct {
        const char* what;
        int signal;
        std::vector<int> ignored;  // by the caller, as nohup does
    } cases[] = {
        {"SIGTERM", SIGTERM, {}},
        {"SIGINT", SIGINT, {}},
        {"SIGHUP", SIGHUP, {}},
        {"SIGKILL", SIGKILL, {}},
        {"SIGTERM after a SIGHUP that nohup ignores", SIGTERM, {SIGHUP}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Started run = Start(args, dir.Path(), c.ignored);
        ASSERT_GT(run.pid, 0);
        const auto started = Clock::now() + std::chrono::seconds(30);
        while (LiveWorkers(run.pid).empty() && Clock::now() < started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::vector<pid_t> workers = LiveWorkers(run.pid);
        ASSERT_FALSE(workers.empty()) << "no worker started";
        const std::string callersOutput = OpenOn(getpid(), run.output);
        for (pid_t worker : workers)
            for (int fd : {1, 2}) EXPECT_NE(OpenOn(worker, fd), callersOutput) << "a worker holds the caller's output";
        if (!c.ignored.empty()) {
            ::kill(run.pid, SIGHUP);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0) << "an ignored hang-up ended the count";
        }
        ::kill(run.pid, c.signal);
        // No worker holds the output open: `... 2>&1 | cat` ends at once.
        Finished done = Finish(run, std::chrono::seconds(10));
        EXPECT_TRUE(done.outputEnded) << "the output stayed open after the program ended";
        ASSERT_NE(done.status, -1) << "the program did not end";
        EXPECT_TRUE(WIFSIGNALED(done.status) && WTERMSIG(done.status) == c.signal) << done.status << done.output;
        EXPECT_TRUE(ProcessGroupEnds(run.pid)) << "a worker outlived the program";
    }
}

// Workers lead process groups of their own, which the terminal's Ctrl+Z
// does not reach: the program stops them with itself and lets them go on
// with itself.
TEST(WorkerLifetime, CtrlZStopsTheWorkersWithTheProgram) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    std::vector<std::string> args = {TALLYLEAF_BINARY};
    for (const char* name : {"a.pdf", "b.pdf"}) args.push_back(dir.Write(name, pdf_fixtures::SlowPdf(400)));
    args.insert(args.end(), {"-h", "-P", "-p", "-q"});
    Started run = Start(args, dir.Path());
    ASSERT_GT(run.pid, 0);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Both files' workers: the server, started before the program's own
    // start-up, bears the workers' name until it has loaded its libraries.
    while (LiveWorkers(run.pid).size() < 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<pid_t> workers = LiveWorkers(run.pid);
    ASSERT_EQ(workers.size(), 2u) << "the workers did not start";
    // Whether every worker is (or none is) stopped, within the deadline.
    auto allStopped = [&](bool stopped) {
        while (Clock::now() < deadline) {
            size_t found = 0;
            for (const ProcessEntry& p : Processes())
                if (std::find(workers.begin(), workers.end(), p.pid) != workers.end() && (p.state == 'T') == stopped)
                    ++found;
            if (found == workers.size()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ::kill(run.pid, SIGTSTP);
    EXPECT_TRUE(allStopped(true)) << "a worker counts on while the program is stopped";
    ::kill(run.pid, SIGCONT);
    EXPECT_TRUE(allStopped(false)) << "a worker stays stopped after the program went on";
    ::kill(run.pid, SIGTERM);
    Finished done = Finish(run, std::chrono::seconds(10));
    EXPECT_TRUE(WIFSIGNALED(done.status) && WTERMSIG(done.status) == SIGTERM) << done.status << done.output;
}

TEST(WorkerLifetime, AWorkerProgramThatCannotRunIsToldOnceAndTheFilesAreCountedAllTheSame) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    // More files than workers, so that jobs wait in the queue when the
    // workers turn out not to run; the last one has 5 pages.
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i) {
        const int pages = i == 19 ? 5 : 2 + i % 4;
        std::vector<std::vector<std::string>> text(static_cast<size_t>(pages), {"three words here", "and two"});
        files.push_back(dir.Write(std::to_string(i) + ".pdf", pdf_fixtures::TextPdf(text)));
    }
    auto countWith = [&](const std::string& program, const std::string& report) {
        std::vector<std::string> args = {program};
        args.insert(args.end(), files.begin(), files.end());
        for (const std::string& word : {std::string("-h"), std::string("-P"), std::string("-p"), "-C" + report,
                                        std::string("-q")})
            args.push_back(word);
        return Finish(Start(args, dir.Path()), std::chrono::seconds(120));
    };
    Finished sound = countWith(TALLYLEAF_BINARY, dir / "sound.csv");
    ASSERT_TRUE(WIFEXITED(sound.status) && WEXITSTATUS(sound.status) == 5) << sound.output;
    ASSERT_EQ(Occurrences(sound.output, kCannotRun), 0u) << sound.output;

    // The program's folder once more, with a worker program that cannot run.
    const std::string counter =
        TempDir::ReadFile(fs::path(TALLYLEAF_BINARY).parent_path() / "tallyleaf-counter");
    const struct {
        const char* what;
        std::string program;
    } cases[] = {
        {"ends at once", "#!/bin/sh\nexit 0\n"},
        {"fails at once", "#!/bin/sh\nexit 1\n"},
        {"prints garbage and ends", "#!/bin/sh\necho garbage\n"},
        {"prints without end", "#!/bin/sh\nexec yes\n"},
        {"answers what no worker says", "#!/bin/sh\nprintf '\\001\\000\\000\\000x'\nexec cat >/dev/null\n"},
        {"repeats its first word without end", "#!/bin/sh\nwhile printf '\\001\\000\\000\\000h'; do :; done\n"},
        {"prints without end after its first word", "#!/bin/sh\nprintf '\\001\\000\\000\\000h'\nexec yes\n"},
        {"sends random bytes after its first word", "#!/bin/sh\nprintf '\\001\\000\\000\\000h'\nexec cat /dev/urandom\n"},
        {"announces a message longer than any answer",
         "#!/bin/sh\nprintf '\\001\\000\\000\\000h\\000\\000\\000\\017'\nexec cat /dev/zero\n"},
        {"cut inside its code", counter.substr(0, 4096)},
        {"cut inside its header", counter.substr(0, 32)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bin = FolderWithCounter(dir, c.program);

        Finished run = countWith(bin / "tallyleaf", dir / "report.csv");
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 5) << run.status << run.output;
        EXPECT_EQ(Occurrences(run.output, kCannotRun), 1u) << run.output;
        EXPECT_NE(run.output.find((bin / "tallyleaf-counter").string()), std::string::npos) << run.output;
        EXPECT_EQ(TempDir::ReadFile(dir / "report.csv"), TempDir::ReadFile(dir / "sound.csv"));
    }
}

// A program that counts in its workers never loads Poppler itself, nor
// libX11 without a validation; its workers, however they were made, are its
// own children.
TEST(WorkerLifetime, WorkersCountAndTheProgramHoldsNoPoppler) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    const std::string slow = pdf_fixtures::SlowPdf(400);
    Started run = Start({TALLYLEAF_BINARY, dir.Write("a.pdf", slow), dir.Write("b.pdf", slow), "-h", "-p", "-q"},
                        dir.Path());
    ASSERT_GT(run.pid, 0);
    const auto started = Clock::now() + std::chrono::seconds(30);
    while (LiveWorkers(run.pid).size() < 2 && Clock::now() < started)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(LiveWorkers(run.pid).size(), 2u) << "no worker counts each file";
    const std::string maps = TempDir::ReadFile("/proc/" + std::to_string(run.pid) + "/maps");
    EXPECT_EQ(maps.find("libpoppler"), std::string::npos) << "the program loaded Poppler";
    EXPECT_EQ(maps.find("libX11"), std::string::npos) << "the program loaded libX11";
    ::kill(run.pid, SIGTERM);
    Finished done = Finish(run, std::chrono::seconds(10));
    ASSERT_NE(done.status, -1) << "the program did not end";
    EXPECT_TRUE(ProcessGroupEnds(run.pid)) << "a worker outlived the program";
}

// From the command line, the server the launcher started becomes the one
// worker of a count that needs no other; a count that needs more has it
// copy them and stay beside them.
TEST(WorkerLifetime, ALoneFilesWorkerIsTheLaunchedServerItself) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    const std::string slow = pdf_fixtures::SlowPdf(400);
    const struct {
        std::vector<std::string> files;
        size_t workers, processes;
    } cases[] = {{{"a.pdf"}, 1, 1}, {{"a.pdf", "b.pdf"}, 2, 3}};
    for (const auto& c : cases) {
        std::vector<std::string> args{TALLYLEAF_BINARY};
        for (const std::string& file : c.files) args.push_back(dir.Write(file, slow));
        for (const char* word : {"-h", "-p", "-q"}) args.push_back(word);
        Started run = Start(args, dir.Path());
        ASSERT_GT(run.pid, 0);
        const auto started = Clock::now() + std::chrono::seconds(30);
        while (LiveWorkers(run.pid).size() < c.workers && Clock::now() < started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(LiveWorkers(run.pid).size(), c.workers) << c.files.size() << " files";
        EXPECT_EQ(ChildrenWithProgram(run.pid, "tallyleaf-counter").size(), c.processes) << c.files.size() << " files";
        ::kill(run.pid, SIGTERM);
        Finish(run, std::chrono::seconds(10));
        EXPECT_TRUE(ProcessGroupEnds(run.pid));
    }
}

// Ctrl+Z on a count and `fg` a while later: the time the count was stopped
// is not time its workers kept silent, however long it was.
TEST(WorkerLifetime, ACountStoppedAndContinuedCountsEveryFile) {
    TempDir dir;
    dir.Write("setup.ini", "COUNTWORDS\r\n");
    std::vector<std::string> args = {TALLYLEAF_BINARY};
    // Seconds of work each, pages of some tenths of a second.
    const std::string slow = pdf_fixtures::SlowPdf(30, 6000);
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) args.push_back(dir.Write(name, slow));
    args.insert(args.end(), {"-h", "-P", "-p", "-C" + dir / "report.csv", "-q"});
    ::setenv("TALLYLEAF_COUNT_PAGE_SECONDS", "1", 1);  // silence bound of the old kind: 13 s
    Started run = Start(args, dir.Path());
    ::unsetenv("TALLYLEAF_COUNT_PAGE_SECONDS");
    ASSERT_GT(run.pid, 0);
    // Stopped while a worker counts a file.
    const auto started = Clock::now() + std::chrono::seconds(30);
    while (!CountingAFile(run.pid) && Clock::now() < started)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(CountingAFile(run.pid)) << "no worker counted";
    ::kill(-run.pid, SIGTSTP);
    // The program and its workers stay stopped past a silence bound of the
    // old kind, which counted time asleep as silence.
    const auto stopping = Clock::now() + std::chrono::seconds(10);
    while (!GroupStopped(run.pid) && Clock::now() < stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool held = GroupStopped(run.pid);
    EXPECT_TRUE(held) << "the count did not stop";
    const auto stoppedAt = Clock::now();
    while (held && Clock::now() - stoppedAt < std::chrono::seconds(16)) {
        held = GroupStopped(run.pid);
        EXPECT_TRUE(held) << "the count went on while stopped";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(-run.pid, SIGCONT);
    Finished done = Finish(run, std::chrono::seconds(300));
    ASSERT_TRUE(WIFEXITED(done.status) && WEXITSTATUS(done.status) == 30) << done.status << done.output;
    const std::string report = TempDir::ReadFile(dir / "report.csv");
    EXPECT_EQ(report.find("Corrupt"), std::string::npos) << report;
}

// A worker that says that it runs and then sleeps for good on a file uses
// no CPU time, yet it is caught: its file is one that could not be counted.
TEST(WorkerLifetime, AWorkerAsleepForGoodIsEndedAndItsFileReported) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    const std::string file = dir.Write("one.pdf", pdf_fixtures::TextPdf({{"a page"}}));
    const fs::path bin = FolderWithCounter(dir, "#!/bin/sh\nprintf '\\001\\000\\000\\000h'\nexec sleep 1000\n");
    ::setenv("TALLYLEAF_COUNT_PAGE_SECONDS", "1", 1);
    Started started = Start({bin / "tallyleaf", file, "-h", "-P", "-p", "-C" + dir / "report.csv", "-q"}, dir.Path());
    ::unsetenv("TALLYLEAF_COUNT_PAGE_SECONDS");
    Finished run = Finish(started, std::chrono::seconds(120));
    ASSERT_NE(run.status, -1) << "the count did not end";
    EXPECT_EQ(Occurrences(run.output, kCannotRun), 0u) << run.output;
    EXPECT_NE(TempDir::ReadFile(dir / "report.csv").find("Corrupt"), std::string::npos)
        << TempDir::ReadFile(dir / "report.csv");
}

// Whether a process is gone (or a zombie), looked at for a second or two:
// a killed process dies a moment after the signal.
bool Ends(pid_t pid) {
    for (int step = 0; step < 40; ++step) {
        const std::vector<ProcessEntry> all = Processes();
        if (std::none_of(all.begin(), all.end(),
                         [&](const ProcessEntry& p) { return p.pid == pid && p.state != 'Z' && p.state != 'X'; }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One file counted under a short bound by the given worker program.
Finished CountOneWith(const TempDir& dir, const std::string& counter, const std::string& file,
                      std::chrono::seconds within) {
    const fs::path bin = FolderWithCounter(dir, counter);
    ::setenv("TALLYLEAF_COUNT_PAGE_SECONDS", "1", 1);  // silence bound: 13 s
    Started started = Start({bin / "tallyleaf", file, "-h", "-P", "-p", "-C" + dir / "report.csv", "-q"}, dir.Path());
    ::unsetenv("TALLYLEAF_COUNT_PAGE_SECONDS");
    return Finish(started, within);
}

// A worker that has exited has ended, whatever holds its socket: here a
// process it started. Its file is one it could not count, and what it
// started ends with it.
TEST(WorkerLifetime, AWorkerThatExitedHasEndedWhateverHoldsItsSocket) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    const std::string file = dir.Write("one.pdf", pdf_fixtures::TextPdf({{"a page"}}));
    Finished run = CountOneWith(
        dir, "#!/bin/sh\nprintf '\\001\\000\\000\\000h'\nsleep 1000 &\necho $! >>" + dir / "children" + "\nexit 0\n",
        file, std::chrono::seconds(60));
    ASSERT_NE(run.status, -1) << "the count did not end";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 251) << run.status << run.output;
    const std::vector<std::string> children = Lines(TempDir::ReadFile(dir / "children"));
    ASSERT_FALSE(children.empty());
    for (const std::string& child : children) EXPECT_TRUE(Ends(std::stoi(child))) << "what the worker started runs on";
}

// A killed worker that the kernel does not give back (stuck on a frozen
// disk; here traced by a process that never collects its end) holds
// nothing: its file is reported and the count ends.
TEST(WorkerLifetime, AKilledWorkerTheKernelHoldsDoesNotHoldTheCount) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    const std::string file = dir.Write("one.pdf", pdf_fixtures::TextPdf({{"a page"}}));
    const std::string tracer = dir / "tracer";
    Finished run = CountOneWith(dir, "#!/bin/sh\nexec '" + std::string(HELD_COUNTER) + "' '" + tracer + "'\n", file,
                                std::chrono::seconds(60));
    const std::string traced = TempDir::ReadFile(tracer);
    if (traced != "none\n" && !traced.empty()) ::kill(std::stoi(traced), SIGKILL);
    if (traced == "none\n") GTEST_SKIP() << "this system lets no process trace another";
    ASSERT_FALSE(traced.empty()) << "the worker never took its job";
    ASSERT_NE(run.status, -1) << "the count waited for the killed worker";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 251) << run.status << run.output;
    EXPECT_EQ(Occurrences(run.output, kCannotRun), 0u) << run.output;
}

// A worker program that never says that it runs is given up after one
// silence bound, not after one for each worker it starts; the file is
// counted all the same.
TEST(WorkerLifetime, AWorkerProgramThatNeverSpeaksIsGivenUpAfterOneBound) {
    TempDir dir;
    dir.Write("setup.ini", kCountEverything);
    const std::string file = dir.Write("two.pdf", pdf_fixtures::TextPdf({{"a page"}, {"another"}}));
    Finished run = CountOneWith(dir, "#!/bin/sh\necho started >>" + dir / "starts" + "\nexec sleep 1000\n", file,
                                std::chrono::seconds(120));
    ASSERT_NE(run.status, -1) << "the count did not end";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status << run.output;
    EXPECT_EQ(Occurrences(run.output, kCannotRun), 1u) << run.output;
    EXPECT_EQ(Lines(TempDir::ReadFile(dir / "starts")).size(), 1u);
}

// A worker waiting on a slow but working disk is only late: its reads go
// on, which is work, not silence, however long past the silence bound.
TEST(WorkerLifetime, AFileOnASlowDiskIsCountedNotCorrupt) {
    TempDir dir;
    dir.Write("setup.ini", "COUNTWORDS\r\n");
    // About 40 KB read at 2 KB/s: some 20 s asleep on reads in one step.
    const std::string file = dir.Write("slow.pdf", pdf_fixtures::SlowPdf(1, 700));
    const fs::path counter = fs::path(TALLYLEAF_BINARY).parent_path() / "tallyleaf-counter";
    Finished run = CountOneWith(dir,
                                "#!/bin/sh\nLD_PRELOAD='" + std::string(SLOW_READS) +
                                    "' SLOW_READS_BYTES_PER_SECOND=2048 exec '" + counter.string() + "' \"$@\"\n",
                                file, std::chrono::seconds(120));
    ASSERT_NE(run.status, -1) << "the count did not end";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status << run.output;
    const std::string report = TempDir::ReadFile(dir / "report.csv");
    EXPECT_EQ(report.find("Corrupt"), std::string::npos) << report;
}

// Limits of the system that stop workers from starting are named, and no
// file is blamed for them: with few descriptors (side reports open as
// well) or no process to spare, every file gets the status it gets
// without the limit.
TEST(WorkerLifetime, ALimitOfTheSystemIsNamedAndNoFileBlamedForIt) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);  // for a count as another user
    const std::string reports = dir / "reports";
    fs::create_directory(reports);
    ::chmod(reports.c_str(), 0777);
    dir.Write("setup.ini", "COUNTWORDS\r\nWORDSREPORTSPATH;" + reports + "\r\nINVENTORYPATH;" + reports + "\r\n");
    std::vector<std::string> args = {TALLYLEAF_BINARY};
    for (int i = 0; i < 12; ++i) {
        const std::string name = std::to_string(i) + ".pdf";
        // Some files no reader can count.
        args.push_back(i % 4 == 3 ? dir.Write(name, "not a PDF\n")
                                  : dir.Write(name, pdf_fixtures::TextPdf(std::vector<std::vector<std::string>>(
                                                        static_cast<size_t>(1 + i % 3), {"some words"}))));
    }
    args.insert(args.end(), {"-h", "-P", "-p", "-C" + dir / "report.csv", "-q"});
    // Each row's file name and status.
    auto statuses = [&] {
        std::vector<std::string> rows;
        for (const std::string& row : Lines(TempDir::ReadFile(dir / "report.csv")))
            rows.push_back(row.substr(0, row.find(',')) + row.substr(row.rfind(',')));
        return rows;
    };
    Finished sound = Finish(Start(args, dir.Path()), std::chrono::seconds(120));
    ASSERT_TRUE(WIFEXITED(sound.status)) << sound.output;
    const std::vector<std::string> expected = statuses();
    ASSERT_EQ(expected.size(), 12u + 2u) << "header, rows and totals";

    const struct {
        const char* what;
        std::function<void()> limit;
        const char* named;
    } cases[] = {
        {"ulimit -n 8",
         [] {
             rlimit files {8, 8};
             ::setrlimit(RLIMIT_NOFILE, &files);
         },
         "ulimit -n 8"},
        {"ulimit -u 1",
         [] {
             // A limit the system does not hold its administrator to.
             if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(125);
             rlimit processes {1, 1};
             ::setrlimit(RLIMIT_NPROC, &processes);
         },
         "ulimit -u"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "report.csv");
        Finished run = Finish(Start(args, dir.Path(), {}, 0, c.limit), std::chrono::seconds(120));
        // (Reports the limit leaves no room for make the status 74.)
        ASSERT_NE(run.status, -1) << run.output;
        EXPECT_EQ(statuses(), expected) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        EXPECT_EQ(Occurrences(run.output, kCannotRun), 0u) << run.output;
    }
}

TEST(WorkerLifetime, AReportPastTheFileSizeLimitIsAFailedWriteThatLeavesNothingBehind) {
    TempDir dir;
    fs::create_directory(dir / "in");
    const std::string pdf = dir.Write("in/one.pdf", pdf_fixtures::TextPdf({{"a page"}}));
    // Rows enough for a report far past the limit; every other file the
    // run writes stays well under it.
    std::vector<std::string> args = {TALLYLEAF_BINARY};
    for (int i = 0; i < 200; ++i) {
        const std::string link = dir / ("in/" + std::string(120, 'n') + std::to_string(i) + ".pdf");
        fs::create_symlink(pdf, link);
        args.push_back(link);
    }
    args.insert(args.end(), {"-h", "-P", "-p", "-C" + dir / "report.csv", "-q"});
    const int blocks = 16;  // 8 or 16 KB, as the shell counts them

    // A run without the limit makes the files every run writes.
    Finished first = Finish(Start(args, dir.Path()), std::chrono::seconds(120));
    ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 1) << first.status << first.output;
    ASSERT_GT(fs::file_size(dir / "report.csv"), 16u * 1024u);
    dir.Write("report.csv", "the last report\r\n");
    std::set<std::string> before;
    for (const auto& entry : fs::directory_iterator(dir.Path())) before.insert(entry.path().filename());

    Finished limited = Finish(Start(args, dir.Path(), {}, blocks), std::chrono::seconds(120));
    EXPECT_TRUE(WIFEXITED(limited.status) && WEXITSTATUS(limited.status) == 74) << limited.status << limited.output;
    EXPECT_NE(limited.output.find("Can't write to " + dir / "report.csv"), std::string::npos) << limited.output;
    EXPECT_EQ(TempDir::ReadFile(dir / "report.csv"), "the last report\r\n");
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(dir.Path())) after.insert(entry.path().filename());
    EXPECT_EQ(after, before);
}

}  // namespace
