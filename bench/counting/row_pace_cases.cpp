/*
 * Runs the program as a child process over generated PDFs and times it from outside, by the
 * moments its output files are renamed into watched folders. Each case writes its documents, the
 * list and the settings, then sets up the watch before it starts the program, so that no early
 * rename is missed. From there it alternates a short wait for arrivals with a check, without
 * blocking, on whether the child has ended. The measured times go to Line together with a flag
 * that tells whether the run itself was valid.
 */
#include "bench/counting/row_pace_cases.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sample_documents.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Rounds to the nearest page and never goes below one: 30 pages at a scale of 0.25 give 8, and at
// 0.01 give 1.
int Scaled(int pages, double scale) { return std::max(1, static_cast<int>(pages * scale + 0.5)); }

constexpr char kReportSuffix[] = "_words_per_page_report.txt";

// The program on the first two cores this process may use (so it runs two
// workers), in the folder, without a display, its registry and settings
// there: -p on the folder's list, a CSV report, -q. Output thrown away.
pid_t StartCount(const std::string& folder) {
    cpu_set_t allowed, two;
    CPU_ZERO(&two);
    sched_getaffinity(0, sizeof allowed, &allowed);
    // Walks the allowed set instead of assuming cores 0 and 1, which this process may be barred
    // from. With a single allowed core the mask holds just that one.
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < 2; ++core)
        if (CPU_ISSET(core, &allowed)) {
            CPU_SET(core, &two);
            ++taken;
        }
    // A failed fork returns -1 to the caller, so both cases test for pid > 0 before they wait on
    // it.
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) dup2(devNull, fd);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("TALLYLEAF_REGISTRY", (folder + "/registry.reg").c_str(), 1);
        // The affinity is set before the exec because it survives that call and passes on to
        // processes the program starts. The codes 126 and 127 make a failed start show up as a bad
        // exit status.
        if (chdir(folder.c_str()) != 0 || sched_setaffinity(0, sizeof two, &two) != 0) _exit(126);
        execl(TL_PROGRAM, TL_PROGRAM, "files.lst", "-p", "-Creport.csv", "-q", static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Files put in place in the watched folders (written whole, then renamed
// there), each at the moment it was seen.
class Arrivals {
public:
    // Non-blocking, so that the read loop in Take ends once the queue is empty, and closed on
    // exec, so that the counted program does not inherit the descriptor. Watching IN_MOVED_TO
    // alone means that a file still being written raises no event.
    explicit Arrivals(const std::vector<std::string>& folders) : m_fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        for (const std::string& folder : folders) inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO);
    }
    ~Arrivals() { close(m_fd); }
    // A copy would close the same descriptor a second time.
    Arrivals(const Arrivals&) = delete;
    Arrivals& operator=(const Arrivals&) = delete;

    // Waits up to the given time for arrivals, telling each by its name.
    void Take(int milliseconds, const std::function<void(const std::string&, Clock::time_point)>& arrived) {
        pollfd wait{m_fd, POLLIN, 0};
        if (poll(&wait, 1, milliseconds) <= 0) return;
        // The time is read once, as soon as poll wakes, so events delivered by one call share it
        // and the work done in the callback does not shift it.
        const Clock::time_point now = Clock::now();
        alignas(inotify_event) char buffer[16384];
        for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) arrived(event->name, now);
                // Records vary in length: a fixed header, then len bytes of padded name. With a
                // header of 16 bytes and a len of 16, the next record starts 32 bytes on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
    }

private:
    int m_fd;
};

// A process ended by a signal has no exit code, so WIFEXITED has to be checked first.
bool EndedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

void WriteText(const std::string& path, const std::string& text) { TempDir::WriteFile(path, text); }

std::string WordsSettings(const std::string& reports) {
    return "COUNTWORDS\r\nWORDSREPORTSPATH;" + reports + "\r\n";
}

sample_documents::DocumentShape Pages(int pages, unsigned seed) {
    sample_documents::DocumentShape shape;
    shape.pages = pages;
    shape.seed = seed;
    return shape;
}

}  // namespace

void RowPaceCase(double scale) {
    TempDir folder;
    fs::create_directory(folder / "reports");
    std::vector<std::string> files{folder / "first.pdf"};
    bool written = sample_documents::WriteDocument(files[0], Pages(1, 1));
    constexpr int kManuals = 56;
    for (int i = 0; i < kManuals && written; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "manual-%02d.pdf", i);
        files.push_back(folder / name);
        // Page counts grow linearly in integer arithmetic: i = 0 gives 30, i = 1 gives 30 + 570 /
        // 55 = 40, and i = 55 gives 600, before scaling. Seeds start at 2 because the first file
        // uses 1.
        written = sample_documents::WriteDocument(files.back(),
                                                  Pages(Scaled(30 + (600 - 30) * i / (kManuals - 1), scale), 2 + i));
    }
    if (!written) {
        std::printf("the manuals could not be written: no row pace case\n");
        return;
    }
    std::string list;
    for (const std::string& file : files) list += file + "\n";
    WriteText(folder / "files.lst", list);
    WriteText(folder / "setup.ini", WordsSettings(folder / "reports"));

    // A row is taken when its words report is put in place.
    Arrivals arrivals({folder / "reports"});
    std::vector<double> taken;
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartCount(folder.Path());
    int status = 0;
    for (bool running = pid > 0; running;) {
        arrivals.Take(50, [&](const std::string& name, Clock::time_point when) {
            // sizeof counts the terminating null, which the file name does not have.
            const size_t suffix = sizeof kReportSuffix - 1;
            if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kReportSuffix) == 0)
                taken.push_back(Seconds(when - start));
        });
        // Zero means that the child is still running; any other result ends the loop, with the
        // exit status stored if the child was reaped.
        running = waitpid(pid, &status, WNOHANG) == 0;
    }
    arrivals.Take(0, [&](const std::string&, Clock::time_point) {});
    const double wall = Seconds(Clock::now() - start);
    const bool ok = pid > 0 && EndedWell(status) && taken.size() == files.size();
    // Without any row the first time falls back to the whole run, which cannot meet the target of
    // a fifth of it.
    const double first = taken.empty() ? wall : *std::min_element(taken.begin(), taken.end());
    const auto byHalf = std::count_if(taken.begin(), taken.end(), [&](double t) { return t <= wall / 2; });
    char measured[80];
    std::snprintf(measured, sizeof measured, "%.1f s of %.1f s", first, wall);
    Line("1+56 growing manuals, words, 2 cores: 1st row", measured, "<= 1/5 run", first <= wall / 5, ok);
    std::snprintf(measured, sizeof measured, "%ld of %zu rows", static_cast<long>(byHalf), files.size());
    // With 57 files the bound is 22.8, so 23 rows must be in by half the run.
    Line("1+56 growing manuals: rows by half the run", measured, ">= 40%",
         static_cast<double>(byHalf) >= 0.4 * static_cast<double>(files.size()), ok);
}

void ValuesFreshnessCase(double scale) {
    TempDir folder;
    fs::create_directory(folder / "reports");
    const std::vector<std::string> files{folder / "letter-1.pdf", folder / "letter-2.pdf", folder / "manual.pdf"};
    if (!sample_documents::WriteDocument(files[0], Pages(1, 1)) ||
        !sample_documents::WriteDocument(files[1], Pages(2, 2)) ||
        !sample_documents::WriteDocument(files[2], Pages(Scaled(2415, scale), 3))) {
        std::printf("the documents could not be written: no freshness case\n");
        return;
    }
    WriteText(folder / "files.lst", files[0] + "\n" + files[1] + "\n" + files[2] + "\n");
    WriteText(folder / "setup.ini", WordsSettings(folder / "reports"));
    const std::string secondRow = "letter-2.pdf" + std::string(kReportSuffix);
    const std::string manualRow = "manual.pdf" + std::string(kReportSuffix);
    // The closing quote keeps a longer number that starts with 2, such as 2415, from matching.
    const std::string secondValues = "export TLFPAGECOUNT='2'";

    // How long after the second letter's row its values are there, while
    // the manual is counted; the count is ended once that is known.
    constexpr int kTrials = 3;
    double worst = 0;
    bool ok = true;
    for (int trial = 0; trial < kTrials && ok; ++trial) {
        fs::remove_all(folder / "reports");
        fs::create_directory(folder / "reports");
        // No values of the trial before.
        for (const char* name : {"environment.sh", "registry.reg", "registry.reg.flushed"}) fs::remove(folder / name);
        // Made anew in each trial, after the reports folder is recreated, since a watch belongs to
        // the directory that existed when it was added. Names arrive without their folder, so the
        // callback tells the two folders' files apart by name alone.
        Arrivals arrivals({folder / "reports", folder.Path()});
        std::optional<Clock::time_point> row, values;
        bool manualTaken = false;
        const pid_t pid = StartCount(folder.Path());
        int status = 0;
        bool running = pid > 0;
        while (running && !values && !manualTaken) {
            arrivals.Take(50, [&](const std::string& name, Clock::time_point when) {
                if (name == secondRow) row = when;
                if (name == manualRow) manualTaken = true;
                // The file's arrival is not enough, as it may still show an earlier row; its text
                // must hold the second letter's count. Once values is set, the file is not read
                // again.
                if (name == "environment.sh" && !values &&
                    TempDir::ReadFile(folder / "environment.sh").find(secondValues) != std::string::npos)
                    values = when;
            });
            running = waitpid(pid, &status, WNOHANG) == 0;
        }
        // Only a child not yet reaped is signalled. The blocking wait then makes sure that it is
        // gone before the next trial clears the folder.
        if (running) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
        }
        // A trial in which the manual's row came in says nothing about the lag during a long
        // count, so it fails and ends the trials.
        ok = row && values && !manualTaken;
        // Values written before the row's report was put in place are on time.
        if (ok) worst = std::max(worst, Seconds(*values - *row));
    }
    char measured[80];
    std::snprintf(measured, sizeof measured, "%.0f ms at worst of %d", worst * 1000, kTrials);
    // worst stays at 0 if the first trial fails, which would meet the target, so ok is passed on
    // separately.
    Line("values behind the last row, long file counted", ok ? measured : "not shown while counted", "<= 100 ms",
         worst <= 0.1, ok);
}
