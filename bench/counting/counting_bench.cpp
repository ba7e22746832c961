// The built program's real command line, unattended and without a display,
// against the tools people would use instead, all from one run:
//  - pages of every PDF file under the folders: one pdfinfo and one qpdf
//    process per file, and Poppler's own open-and-count loop in one process
//    (both pinned to one core for that comparison);
//  - words against one pdftotext per file, colour against one
//    "gs -sDEVICE=inkcov" per file;
//  - 1,000, 10,000 and 100,000 files (symbolic links to those files): time
//    and peak memory, the largest against the Poppler loop;
//  - 10,000 and 100,000 small files (links to those of one to four pages, a
//    folder of scanned forms): against the Poppler loop on one core over the
//    same list, and the program's own CPU time per file, its workers' left
//    out;
//  - -f on 100,000 rows, half of them not PDF;
//  - the start-up of "tallyleaf -q" without a display, in CPU time;
//  - publishing one file's five values for scripts, in this process.
// Each line says whether its target is met.
//
//   counting_bench [--sizes 1000,10000,100000] [--small-sizes 10000,100000]
//                  [--small-only] [folder...]
//   (without a folder: the public corpus; --small-only runs the small-files
//   case alone)
#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/environment/script_environment.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Usage {
    double wall = 0;    // seconds
    double cpu = 0;     // user and system seconds, waited-for children included
    long peakKb = 0;    // the process's own peak resident size
    bool ok = true;     // every process ended with status 0 (or as expected)
    bool bounded = false;  // ended by its CPU bound
    int boundedRuns = 0;   // of a tool run per file
    double ownCpu = 0;     // user and system seconds of the process alone, its children left out
};

// The user and system seconds of an ended process that is not yet reaped,
// its own and its waited-for children's, from /proc/<pid>/stat.
bool CpuOfEnded(pid_t pid, double& own, double& children) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const size_t close = text.rfind(')');  // the name may hold spaces
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i <= 13; ++i) fields >> skip;
    double utime = 0, stime = 0, cutime = 0, cstime = 0;
    if (!(fields >> utime >> stime >> cutime >> cstime)) return false;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    own = (utime + stime) / tick;
    children = (cutime + cstime) / tick;
    return true;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs work in a child process, output thrown away, without a display,
// optionally pinned to one core, in the given folder; with a bound on its
// CPU time when cpuSeconds is not 0 (a tool that loops on a hostile file).
Usage InChild(const std::function<int()>& work, const std::string& folder = "", bool oneCore = false,
              int cpuSeconds = 0) {
    Usage usage;
    const double start = Now();
    pid_t pid = fork();
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        if (oneCore) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(sched_getcpu(), &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        if (cpuSeconds > 0) {
            rlimit limit{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
            setrlimit(RLIMIT_CPU, &limit);
        }
        _exit(work());
    }
    // The ended process stays a zombie until it is reaped: its own CPU time
    // is read then, apart from its children's.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    double children = 0;
    if (!CpuOfEnded(pid, usage.ownCpu, children)) usage.ownCpu = -1;
    int status = 0;
    rusage used{};
    wait4(pid, &status, 0, &used);
    usage.wall = Now() - start;
    usage.cpu = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    usage.peakKb = used.ru_maxrss;
    usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usage.bounded = WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL);
    return usage;
}

int Exec(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return 127;
}

Usage Program(const std::vector<std::string>& args, const std::string& folder = "", bool oneCore = false,
              int cpuSeconds = 0) {
    return InChild([&] { return Exec(args); }, folder, oneCore, cpuSeconds);
}

// A tool is given this much CPU time per file; the files it loops on are
// left out of its time (the program still counts them).
constexpr int kToolSecondsPerFile = 10;

// One process of a tool per file, one after the other. Tools that refuse a
// damaged file are not counted as failures.
Usage ToolPerFile(const std::vector<std::string>& before, const std::vector<std::string>& files,
                  const std::vector<std::string>& after = {}) {
    Usage total;
    for (const std::string& file : files) {
        std::vector<std::string> args = before;
        args.push_back(file);
        args.insert(args.end(), after.begin(), after.end());
        Usage one = Program(args, "", false, kToolSecondsPerFile);
        if (one.bounded) {
            ++total.boundedRuns;
            continue;
        }
        total.wall += one.wall;
        total.cpu += one.cpu;
        total.peakKb = std::max(total.peakKb, one.peakKb);
    }
    return total;
}

// Poppler's own open and page count of every file, in one process.
Usage PopplerLoop(const std::vector<std::string>& files, bool oneCore) {
    return InChild(
        [&] {
            globalParams = std::make_unique<GlobalParams>();
            globalParams->setErrQuiet(true);  // as the program's workers are
            long long pages = 0;
            for (const std::string& file : files) {
                PDFDoc doc(std::make_unique<GooString>(file));
                if (doc.isOk()) pages += doc.getNumPages();
            }
            return pages >= 0 ? 0 : 1;
        },
        "", oneCore);
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ListOf(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += file + "\n";
    return text;
}

size_t LinesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// The program's folder: a registry with the metadata server registered (as
// an installed system has it), the settings and the list files.
class ProgramRun {
public:
    ProgramRun() {
        setenv("TALLYLEAF_REGISTRY", (m_folder / "registry.reg").c_str(), 1);
        if (!Program({TL_COMREG_PROGRAM, TL_METADEX_LIBRARY}).ok)
            std::fprintf(stderr, "the metadata server could not be registered\n");
    }
    const std::string& Folder() const { return m_folder.Path(); }

    // Counts the files with the given settings lines: list, -p, a CSV report
    // (to see that every row was counted) and -q. oneCore pins it to one core.
    // The quicker of two runs: the machine may be shared.
    Usage Count(const std::vector<std::string>& files, const std::string& settings, bool oneCore = false) {
        Usage first = CountOnce(files, settings, oneCore);
        Usage second = CountOnce(files, settings, oneCore);
        return first.wall <= second.wall ? first : second;
    }

    Usage CountOnce(const std::vector<std::string>& files, const std::string& settings, bool oneCore) {
        WriteText(m_folder / "setup.ini", settings);
        WriteText(m_folder / "files.lst", ListOf(files));
        fs::remove(m_folder / "report.csv");
        Usage usage = Program({TL_PROGRAM, "files.lst", "-p", "-Creport.csv", "-q"}, Folder(), oneCore);
        // Header, a line per row and the totals line.
        usage.ok = LinesIn(m_folder / "report.csv") == files.size() + 2;
        return usage;
    }

    Usage Run(const std::vector<std::string>& words) {
        std::vector<std::string> args{TL_PROGRAM};
        args.insert(args.end(), words.begin(), words.end());
        return Program(args, Folder());
    }

private:
    TempDir m_folder;
};

bool g_allMet = true;

void Line(const char* what, const std::string& measured, const char* target, bool met, bool ok = true) {
    std::printf("%-46s %-28s %-12s %s\n", what, measured.c_str(), target,
                !ok ? "RUN FAILED" : met ? "met" : "MISSED");
    std::fflush(stdout);
    g_allMet = g_allMet && met && ok;
}

void NoteBounded(const char* tool, const Usage& usage) {
    if (usage.boundedRuns > 0)
        std::printf("  (%d %s runs stopped at their bound of %d s CPU, left out of its time)\n", usage.boundedRuns, tool,
                    kToolSecondsPerFile);
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::vector<std::string> PdfFilesUnder(const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
            if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// n symbolic links to the files, taken in turn.
std::vector<std::string> LinksTo(const std::string& folder, const std::vector<std::string>& files, size_t n) {
    fs::create_directories(folder);
    std::vector<std::string> links;
    for (size_t i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%06zu.pdf", i);
        links.push_back(folder + name);
        fs::create_symlink(files[i % files.size()], links.back());
    }
    return links;
}

// The files Poppler opens with one to four pages: forms, letters, scans.
std::vector<std::string> SmallFiles(const std::vector<std::string>& files) {
    if (!globalParams) {
        globalParams = std::make_unique<GlobalParams>();
        globalParams->setErrQuiet(true);
    }
    std::vector<std::string> small;
    for (const std::string& file : files) {
        PDFDoc doc(std::make_unique<GooString>(file));
        if (doc.isOk() && doc.getNumPages() >= 1 && doc.getNumPages() <= 4) small.push_back(file);
    }
    return small;
}

// Many small files through the real command line against Poppler's loop on
// one core over the same list, and the program's own CPU time per file.
void SmallFilesCase(ProgramRun& run, const std::vector<std::string>& files, const std::vector<size_t>& sizes) {
    const std::vector<std::string> small = SmallFiles(files);
    if (small.empty()) {
        std::printf("no file of one to four pages: no small-files case\n");
        return;
    }
    std::printf("small files: links to %zu distinct files of one to four pages\n", small.size());
    TempDir linkFolder;
    for (size_t n : sizes) {
        std::vector<std::string> links = LinksTo(linkFolder / ("small" + std::to_string(n)), small, n);
        Usage many = run.CountOnce(links, "", false);
        Usage poppler = PopplerLoop(links, true);
        Line((std::to_string(n) + " small files / Poppler loop, one core").c_str(),
             Format("%.2fx (%.2f s / %.2f s)", many.wall / poppler.wall, many.wall, poppler.wall),
             "<= 1.0x", many.wall / poppler.wall <= 1.0, many.ok && poppler.ok);
        const double perFile = many.ownCpu / static_cast<double>(n);
        Line((std::to_string(n) + " small files: program's own CPU").c_str(),
             Format("%.3f ms/file (%.2f s)", perFile * 1e3, many.ownCpu), "< 0.1 ms", perFile < 0.0001,
             many.ok && many.ownCpu >= 0);
        fs::remove_all(linkFolder / ("small" + std::to_string(n)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes{1000, 10000, 100000};
    std::vector<size_t> smallSizes{10000, 100000};
    bool smallOnly = false;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--sizes" || arg == "--small-sizes") && i + 1 < argc) {
            std::vector<size_t>& chosen = arg == "--sizes" ? sizes : smallSizes;
            chosen.clear();
            std::stringstream list(argv[++i]);
            for (std::string size; std::getline(list, size, ',');) chosen.push_back(std::stoul(size));
        } else if (arg == "--small-only") {
            smallOnly = true;
        } else {
            folders.push_back(arg);
        }
    }
    if (folders.empty()) folders.push_back(TL_CORPUS);
    for (const std::string& folder : folders)
        if (!fs::is_directory(folder)) {
            std::fprintf(stderr, "%s is not a folder\n", folder.c_str());
            return 2;
        }
    const std::vector<std::string> files = PdfFilesUnder(folders);
    if (files.empty()) {
        std::fprintf(stderr, "no PDF files under the folders given\n");
        return 2;
    }
    std::printf("%zu PDF files; %ld cores\n\n", files.size(), sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-46s %-28s %-12s %s\n", "what", "measured", "target", "");
    std::fflush(stdout);

    ProgramRun run;
    if (smallOnly) {
        SmallFilesCase(run, files, smallSizes);
        return g_allMet ? 0 : 1;
    }

    // Pages.
    Usage pages = run.Count(files, "");
    Usage pdfinfo = ToolPerFile({"pdfinfo"}, files);
    Usage qpdf = ToolPerFile({"qpdf", "--show-npages"}, files);
    NoteBounded("pdfinfo", pdfinfo);
    NoteBounded("qpdf", qpdf);
    Line("pdfinfo per file / tallyleaf, pages", Format("%.2fx (%.2f s / %.2f s)", pdfinfo.wall / pages.wall,
                                                        pdfinfo.wall, pages.wall),
         ">= 10x", pdfinfo.wall / pages.wall >= 10, pages.ok);
    Line("qpdf --show-npages per file / tallyleaf", Format("%.2fx (%.2f s / %.2f s)", qpdf.wall / pages.wall,
                                                            qpdf.wall, pages.wall),
         ">= 10x", qpdf.wall / pages.wall >= 10, pages.ok);
    Usage pagesOneCore = run.Count(files, "", true);
    Usage popplerOneCore = PopplerLoop(files, true);
    if (Usage again = PopplerLoop(files, true); again.wall < popplerOneCore.wall) popplerOneCore = again;
    Line("tallyleaf / Poppler loop, one core (wall)", Format("%.2fx (%.2f s / %.2f s)",
                                                            pagesOneCore.wall / popplerOneCore.wall,
                                                            pagesOneCore.wall, popplerOneCore.wall),
         "<= 1.3x", pagesOneCore.wall / popplerOneCore.wall <= 1.3, pagesOneCore.ok && popplerOneCore.ok);

    // Words and colour.
    Usage words = run.Count(files, "COUNTWORDS\r\n");
    Usage pdftotext = ToolPerFile({"pdftotext"}, files, {"/dev/null"});
    NoteBounded("pdftotext", pdftotext);
    Line("pdftotext per file / tallyleaf, words", Format("%.2fx (%.2f s / %.2f s)", pdftotext.wall / words.wall,
                                                          pdftotext.wall, words.wall),
         ">= 3x", pdftotext.wall / words.wall >= 3, words.ok);
    Usage colour = run.Count(files, "COUNTCOLORPAGES\r\n");
    Usage inkcov = ToolPerFile({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=inkcov",
                                "-sOutputFile=/dev/null"},
                               files);
    NoteBounded("gs", inkcov);
    Line("gs inkcov per file / tallyleaf, colour", Format("%.2fx (%.2f s / %.2f s)", inkcov.wall / colour.wall,
                                                           inkcov.wall, colour.wall),
         ">= 20x", inkcov.wall / colour.wall >= 20, colour.ok);

    // Many files.
    TempDir linkFolder;
    for (size_t n : sizes) {
        std::vector<std::string> links = LinksTo(linkFolder / std::to_string(n), files, n);
        Usage many = run.CountOnce(links, "", false);
        std::string what = std::to_string(n) + " files, pages";
        if (n == sizes.back()) {
            Usage poppler = PopplerLoop(links, false);
            Line((what + " / Poppler loop").c_str(),
                 Format("%.2fx (%.1f s / %.1f s)", many.wall / poppler.wall, many.wall, poppler.wall), "<= 1.3x",
                 many.wall / poppler.wall <= 1.3, many.ok && poppler.ok);
        }
        Line((what + ": time, peak memory").c_str(),
             Format("%.2f s, %.0f MB (%.0f us/file)", many.wall, many.peakKb / 1024.0, 1e6 * many.wall / n), "",
             true, many.ok);
        fs::remove_all(linkFolder / std::to_string(n));
    }

    SmallFilesCase(run, files, smallSizes);

    // -f on 100,000 rows, half of them not PDF: the load alone, then with -f.
    {
        std::string list;
        for (int i = 0; i < 100000; ++i) list += "/no/such/folder/f" + std::to_string(i) + (i % 2 ? ".txt\n" : ".pdf\n");
        WriteText(run.Folder() + "/rows.lst", list);
        // In CPU time, the least of three runs each: the difference of two
        // wall times drowns in the noise of a shared machine.
        double load = 1e9, remove = 1e9;
        for (int i = 0; i < 3; ++i) {
            load = std::min(load, run.Run({"rows.lst", "-q"}).cpu);
            remove = std::min(remove, run.Run({"rows.lst", "-s", "-f", "-q"}).cpu);
        }
        Line("-f on 100,000 rows, half not PDF (CPU)",
             Format("%.3f s (%.2f s with the load)", std::max(0.0, remove - load), remove), "< 1 s",
             remove - load < 1);
    }

    // Start-up without a display.
    {
        std::vector<double> cpu;
        for (int i = 0; i < 21; ++i) cpu.push_back(run.Run({"-q"}).cpu);
        std::sort(cpu.begin(), cpu.end());
        const double median = cpu[cpu.size() / 2];
        Line("tallyleaf -q without a display (CPU, median)", Format("%.1f ms", median * 1000), "<= 20 ms",
             median <= 0.020);
    }

    // Publishing a file's values, as the count does after every file.
    {
        const int times = 2000;
        const double start = Now();
        for (int i = 0; i < times; ++i) {
            ScriptEnvironmentBatch batch;
            const std::string value = std::to_string(i);
            for (const char* name : {"TLFPAGECOUNT", "TLFWORDCOUNT", "TLFNOPAGETEXTCOUNT", "TLFGRAYCOUNT",
                                     "TLFCOLORCOUNT"})
                SetScriptEnvironmentVariable(name, value, true, true, false);
        }
        const double each = (Now() - start) / times;
        Line("publishing one file's five values", Format("%.0f us", each * 1e6), "well < 1 ms", each < 0.0005);
    }
    return g_allMet ? 0 : 1;
}
