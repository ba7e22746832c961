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
//  - publishing one file's five values for scripts, in this process;
//  - documents written here as real ones are (object streams, compressed
//    cross-reference streams, two fonts, a page tree of several levels):
//    manuals of 100 to 2,000 pages and a form of thousands of fields with
//    widgets on every page, counted for pages (against the one-core Poppler
//    loop), for words with short letters mixed in (against pdftotext one
//    file after another, and each long document alone against pdftotext on
//    it) and for colour (against gs -sDEVICE=inkcov); the longest first
//    with hundreds of letters behind it, words and colour on, against
//    pdftotext one file after another and against the longest alone;
//  - 10,000 small files written here whose page counts change from file to
//    file, against the one-core Poppler loop, and the program's own CPU;
//  - the folders' files on the command line with the keywords column on,
//    against the same count with it off;
//  - on two cores, how soon the rows are taken while larger files follow,
//    and how far the values for scripts lag the last row taken while a
//    long file is counted (row_pace_cases.cpp);
//  - what starting a count costs: one long manual against pdfinfo, the
//    manuals and many small files against the loop, in wall and CPU time
//    (startup_cases.cpp).
// Each line with a target says whether it is met.
//
//   counting_bench [--cases corpus,many,small,rest,documents,varied,keywords,pace,startup]
//                  [--sizes 1000,10000,100000] [--small-sizes 10000,100000]
//                  [--small-only] [--scale 0.25] [--varied-files 10000]
//                  [--write-documents folder] [folder...]
//   (without a folder: the public corpus; --small-only runs the small-files
//   case alone; --scale shrinks the written documents; --write-documents
//   only writes them, for a profile by hand)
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
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/environment/script_environment.h"
#include "bench/counting/row_pace_cases.h"
#include "bench/counting/startup_cases.h"
#include "bench/counting/report_lines.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/sample_documents.h"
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
                  const std::vector<std::string>& after = {}, int cpuSeconds = kToolSecondsPerFile) {
    Usage total;
    for (const std::string& file : files) {
        std::vector<std::string> args = before;
        args.push_back(file);
        args.insert(args.end(), after.begin(), after.end());
        Usage one = Program(args, "", false, cpuSeconds);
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

// Poppler's settings, made as the program's workers make them.
void MakePopplerSettings() {
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setErrQuiet(true);
}

// Poppler's open and page count of every file; the exit status of the
// process that ran it.
int PopplerCounts(const std::vector<std::string>& files) {
    long long pages = 0;
    for (const std::string& file : files) {
        PDFDoc doc(std::make_unique<GooString>(file));
        if (doc.isOk()) pages += doc.getNumPages();
    }
    return pages >= 0 ? 0 : 1;
}

// Poppler's own open and page count of every file, in one process.
Usage PopplerLoop(const std::vector<std::string>& files, bool oneCore) {
    return InChild(
        [&] {
            MakePopplerSettings();
            return PopplerCounts(files);
        },
        "", oneCore);
}

// The same loop with the files shared out among forked copies of a process
// that has Poppler loaded already: what processes side by side can give on
// this machine, with no start to pay.
Usage PopplerLoopForked(const std::vector<std::string>& files, int processes) {
    return InChild([&] {
        MakePopplerSettings();
        for (int p = 0; p < processes; ++p) {
            if (fork() != 0) continue;
            // Every processes-th file from the end, so that each copy takes
            // its share of the longest.
            std::vector<std::string> share;
            for (size_t i = files.size() - 1 - static_cast<size_t>(p); i < files.size(); i -= processes)
                share.push_back(files[i]);  // past the start, i wraps over the end
            _exit(PopplerCounts(share));
        }
        bool allCounted = true;
        int status = 0;
        for (pid_t ended; (ended = wait(&status)) > 0 || errno == EINTR;)
            if (ended > 0) allCounted = allCounted && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return allCounted ? 0 : 1;
    });
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ListOf(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += file + "\n";
    return text;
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

    // The files given on the command line, with -p, a CSV report and -q;
    // the quicker of two runs.
    Usage CountNamed(const std::vector<std::string>& files, const std::string& settings) {
        WriteText(m_folder / "setup.ini", settings);
        Usage best;
        for (int i = 0; i < 2; ++i) {
            fs::remove(m_folder / "report.csv");
            std::vector<std::string> words{TL_PROGRAM};
            words.insert(words.end(), files.begin(), files.end());
            for (const char* w : {"-p", "-Creport.csv", "-q"}) words.push_back(w);
            Usage usage = Program(words, Folder());
            usage.ok = LinesIn(m_folder / "report.csv") == files.size() + 2;  // its exit value is a count
            if (i == 0 || usage.wall < best.wall) best = usage;
        }
        return best;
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

}  // namespace

void Line(const char* what, const std::string& measured, const char* target, bool met, bool ok) {
    const bool hasTarget = target[0] != '\0';
    std::printf("%-46s %-28s %-12s %s\n", what, measured.c_str(), target,
                !ok ? "RUN FAILED" : !hasTarget ? "" : met ? "met" : "MISSED");
    std::fflush(stdout);
    g_allMet = g_allMet && (met || !hasTarget) && ok;
}

namespace {

void NoteBounded(const char* tool, const Usage& usage, int cpuSeconds = kToolSecondsPerFile) {
    if (usage.boundedRuns > 0)
        std::printf("  (%d %s runs stopped at their bound of %d s CPU, left out of its time)\n", usage.boundedRuns, tool,
                    cpuSeconds);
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
    if (!globalParams) MakePopplerSettings();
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

// The documents written for the cases below, in a folder of their own.
struct WrittenDocuments {
    std::vector<std::string> manuals;  // 100 pages and more, the form among them
    std::vector<std::string> worded;   // a third of them, the form among them, counted for words
    std::string longest;               // the manual of 1,321 pages
    std::string form;                  // thousands of fields, widgets on every page
    std::vector<std::string> letters;  // one to four pages
};

// The documents written here are sound, only long: a tool gets the time
// it needs.
constexpr int kToolSecondsPerDocument = 600;

int Scaled(int pages, double scale) { return std::max(1, static_cast<int>(pages * scale + 0.5)); }

WrittenDocuments WriteDocuments(const std::string& folder, double scale) {
    fs::create_directories(folder);
    WrittenDocuments out;
    unsigned seed = 1;
    // 36 manuals of 100 to 2,415 pages, as a shelf of them has, one of
    // them the 1,321 pages of a long one.
    for (int i = 0; i < 36; ++i) {
        const int pages = i == 30 ? 1321 : static_cast<int>(100 * std::pow(24.15, i / 35.0) + 0.5);
        sample_documents::DocumentShape shape;
        shape.pages = Scaled(pages, scale);
        shape.seed = seed++;
        const std::string path = folder + "/manual-" + std::to_string(i) + "-" + std::to_string(pages) + ".pdf";
        if (!sample_documents::WriteDocument(path, shape)) continue;
        out.manuals.push_back(path);
        if (i % 3 == 1) out.worded.push_back(path);
        if (pages == 1321) out.longest = path;
    }
    sample_documents::DocumentShape form;
    form.pages = Scaled(573, scale);
    form.fieldsPerPage = 8;
    form.linesPerPage = 30;
    form.seed = seed++;
    out.form = folder + "/form-573.pdf";
    if (sample_documents::WriteDocument(out.form, form)) {
        out.manuals.push_back(out.form);
        out.worded.push_back(out.form);
    } else {
        out.form.clear();
    }
    for (int i = 0; i < 40; ++i) {
        sample_documents::DocumentShape letter;
        letter.pages = 1 + i % 4;
        letter.fieldsPerPage = i % 5 == 0 ? 3 : 0;
        letter.seed = seed++;
        const std::string path = folder + "/letter-" + std::to_string(i) + ".pdf";
        if (sample_documents::WriteDocument(path, letter)) out.letters.push_back(path);
    }
    return out;
}

std::string Ratio(const Usage& mine, const Usage& peer) {
    return Format("%.2fx (%.2f s / %.2f s)", mine.wall / peer.wall, mine.wall, peer.wall);
}

// Long documents for pages, words (short letters mixed in; each long one
// alone too) and colour, each against its peer in this run.
void DocumentsCase(ProgramRun& run, const WrittenDocuments& docs) {
    if (docs.manuals.empty()) {
        std::printf("no document could be written: no documents case\n");
        return;
    }
    std::printf("documents: %zu of 100 pages and more (%s the form), %zu letters\n", docs.manuals.size(),
                docs.form.empty() ? "without" : "with", docs.letters.size());

    Usage pages = run.Count(docs.manuals, "");
    Usage poppler = PopplerLoop(docs.manuals, true);
    if (Usage again = PopplerLoop(docs.manuals, true); again.wall < poppler.wall) poppler = again;
    Line("long documents, pages / Poppler loop, one core", Ratio(pages, poppler), "<= 0.5x (0.25)",
         pages.wall / poppler.wall <= 0.5, pages.ok && poppler.ok);
    if (!docs.longest.empty()) {
        Usage one = run.Count({docs.longest}, "");
        Usage popplerOne = PopplerLoop({docs.longest}, true);
        Line("the longest alone, pages / Poppler loop", Ratio(one, popplerOne), "", true,
             one.ok && popplerOne.ok);
    }

    // Words: a third of the manuals and the form, with letters between them.
    std::vector<std::string> mixed;
    for (size_t i = 0; i < std::max(docs.worded.size(), docs.letters.size()); ++i) {
        if (i < docs.letters.size()) mixed.push_back(docs.letters[i]);
        if (i < docs.worded.size()) mixed.push_back(docs.worded[i]);
    }
    Usage words = run.Count(mixed, "COUNTWORDS\r\n");
    Usage pdftotext = ToolPerFile({"pdftotext"}, mixed, {"/dev/null"}, kToolSecondsPerDocument);
    NoteBounded("pdftotext", pdftotext, kToolSecondsPerDocument);
    Line("long and short, words / pdftotext one by one", Ratio(words, pdftotext), "<= 0.35x (0.2)",
         words.wall / pdftotext.wall <= 0.35, words.ok);
    double worst = 0;
    std::string worstName;
    bool allOk = true;
    for (const std::string& doc : docs.worded) {
        Usage alone = run.Count({doc}, "COUNTWORDS\r\n");
        // The quicker of two runs, as the program's count is.
        Usage tool = ToolPerFile({"pdftotext"}, {doc}, {"/dev/null"}, kToolSecondsPerDocument);
        if (Usage again = ToolPerFile({"pdftotext"}, {doc}, {"/dev/null"}, kToolSecondsPerDocument);
            again.wall < tool.wall)
            tool = again;
        allOk = allOk && alone.ok && tool.boundedRuns == 0;
        if (doc == docs.form)
            Line("the form alone / pdftotext, words", Ratio(alone, tool), "", true, alone.ok && tool.boundedRuns == 0);
        if (tool.wall > 0 && alone.wall / tool.wall > worst) {
            worst = alone.wall / tool.wall;
            worstName = fs::path(doc).filename().string();
        }
    }
    Line("each long document alone / pdftotext, words", Format("%.2fx at worst", worst) + " (" + worstName + ")",
         "<= 1.5x", worst <= 1.5, allOk);

    // The longest manual first and hundreds of letters behind it, words and
    // colour on: the other workers count the letters while one counts the
    // manual, so that the list takes about what the manual alone takes.
    if (!docs.longest.empty() && !docs.letters.empty()) {
        TempDir linkFolder;
        std::vector<std::string> list{docs.longest};
        for (const std::string& letter : LinksTo(linkFolder / "letters", docs.letters, 300)) list.push_back(letter);
        const std::string both = "COUNTWORDS\r\nCOUNTCOLORPAGES\r\n";
        Usage all = run.Count(list, both);
        Usage alone = run.Count({docs.longest}, both);
        Usage tool = ToolPerFile({"pdftotext"}, list, {"/dev/null"}, kToolSecondsPerDocument);
        Line("long + 300 letters, words, colour / pdftotext", Ratio(all, tool), "", true, all.ok);
        Line("long + 300 letters / the long one alone", Ratio(all, alone), "<= 1.25x", all.wall / alone.wall <= 1.25,
             all.ok && alone.ok);
    }

    // gs takes long: colour on the form and two manuals.
    std::vector<std::string> coloured;
    if (!docs.form.empty()) coloured.push_back(docs.form);
    for (size_t i : {size_t(10), size_t(20)})
        if (i < docs.manuals.size() && docs.manuals[i] != docs.form) coloured.push_back(docs.manuals[i]);
    Usage colour = run.Count(coloured, "COUNTCOLORPAGES\r\n");
    Usage inkcov = ToolPerFile({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=inkcov",
                                "-sOutputFile=/dev/null"},
                               coloured, {}, kToolSecondsPerDocument);
    NoteBounded("gs", inkcov, kToolSecondsPerDocument);
    Line("long documents, colour / gs inkcov one by one", Ratio(colour, inkcov), "<= 0.25x",
         colour.wall / inkcov.wall <= 0.25, colour.ok);
}

// n small files of one to nine pages, each a file of its own whose page
// count differs from the one before, so that the values the count
// publishes change at every file.
std::vector<std::string> WriteVariedFiles(const std::string& folder, size_t n) {
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (size_t i = 0; i < n; ++i) {
        std::vector<std::vector<std::string>> pages(1 + (i * 7) % 9);
        for (size_t p = 0; p < pages.size(); ++p)
            pages[p] = {"Form " + std::to_string(i) + " page " + std::to_string(p + 1), "Signed and returned"};
        char name[40];
        std::snprintf(name, sizeof name, "/v%06zu.pdf", i);
        files.push_back(folder + name);
        // Written plain: 10,000 qpdf runs would take minutes.
        WriteText(files.back(), pdf_fixtures::TextPdf(pages));
    }
    return files;
}

void VariedFilesCase(ProgramRun& run, size_t n) {
    TempDir folder;
    const std::vector<std::string> files = WriteVariedFiles(folder / "varied", n);
    Usage count = run.CountOnce(files, "", false);
    Usage poppler = PopplerLoop(files, true);
    const std::string what = std::to_string(n) + " files of 1-9 pages";
    Line((what + " / Poppler loop, one core").c_str(), Ratio(count, poppler), "<= 0.5x",
         count.wall / poppler.wall <= 0.5, count.ok && poppler.ok);
    const double perFile = count.ownCpu / static_cast<double>(n);
    Line((what + ": program's own CPU").c_str(), Format("%.3f ms/file (%.2f s)", perFile * 1e3, count.ownCpu),
         "< 0.05 ms", perFile < 0.00005, count.ok && count.ownCpu >= 0);
}

// The files on the command line with the keywords column on and off.
void KeywordsCase(ProgramRun& run, const std::vector<std::string>& files) {
    Usage off = run.CountNamed(files, "");
    Usage on = run.CountNamed(files, "KEYWORDS;1\r\n");
    Line("keywords column on / off, files named", Ratio(on, off), "<= 1.5x", on.wall / off.wall <= 1.5,
         on.ok && off.ok);
}

void CorpusCase(ProgramRun& run, const std::vector<std::string>& files);

StartupBench::Timing TimingOf(const Usage& usage) { return {usage.wall, usage.cpu, usage.ok}; }

// The start-up cases, over this bench's runs, tools and documents.
void StartupCase(ProgramRun& run, const std::vector<std::string>& files, double scale) {
    StartupBench bench;
    bench.program = [&](const std::vector<std::string>& words) { return TimingOf(run.Run(words)); };
    bench.folder = run.Folder();
    bench.popplerLoop = [](const std::vector<std::string>& list) { return TimingOf(PopplerLoop(list, true)); };
    bench.popplerLoopForked = [](const std::vector<std::string>& list, int processes) {
        return TimingOf(PopplerLoopForked(list, processes));
    };
    bench.tool = [](const std::vector<std::string>& args) { return TimingOf(Program(args)); };
    bench.writeManuals = [scale](const std::string& folder) {
        const WrittenDocuments docs = WriteDocuments(folder, scale);
        std::vector<std::string> manuals;
        for (const std::string& doc : docs.manuals)
            if (doc != docs.form) manuals.push_back(doc);
        return manuals;
    };
    bench.smallFileLinks = [](const std::vector<std::string>& list, const std::string& folder, size_t n) {
        const std::vector<std::string> small = SmallFiles(list);
        return small.empty() ? small : LinksTo(folder, small, n);
    };
    bench.line = Line;
    constexpr int kRepeats = 10;
    StartupCases(bench, files, kRepeats);
}
void ManyFilesCase(const std::vector<std::string>& files, ProgramRun& run, const std::vector<size_t>& sizes);
void RestCase(ProgramRun& run);

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes{1000, 10000, 100000};
    std::vector<size_t> smallSizes{10000, 100000};
    const std::set<std::string> allCases{"corpus", "many",     "small", "rest",   "documents",
                                         "varied", "keywords", "pace",  "startup"};
    std::set<std::string> cases = allCases;
    double scale = 1;
    size_t variedFiles = 10000;
    std::string writeOnly;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--sizes" || arg == "--small-sizes") && i + 1 < argc) {
            std::vector<size_t>& chosen = arg == "--sizes" ? sizes : smallSizes;
            chosen.clear();
            std::stringstream list(argv[++i]);
            for (std::string size; std::getline(list, size, ',');) chosen.push_back(std::stoul(size));
        } else if (arg == "--small-only") {
            cases = {"small"};
        } else if (arg == "--cases" && i + 1 < argc) {
            cases.clear();
            std::stringstream list(argv[++i]);
            for (std::string name; std::getline(list, name, ',');) {
                if (!allCases.count(name)) {
                    std::fprintf(stderr, "no case %s\n", name.c_str());
                    return 2;
                }
                cases.insert(name);
            }
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::strtod(argv[++i], nullptr);
            if (!(scale > 0 && scale <= 4)) {
                std::fprintf(stderr, "--scale wants a number above 0, at most 4\n");
                return 2;
            }
        } else if (arg == "--varied-files" && i + 1 < argc) {
            variedFiles = std::stoul(argv[++i]);
        } else if (arg == "--write-documents" && i + 1 < argc) {
            writeOnly = argv[++i];
        } else {
            folders.push_back(arg);
        }
    }
    if (!writeOnly.empty()) {
        WrittenDocuments docs = WriteDocuments(writeOnly, scale);
        std::printf("%zu documents and %zu letters in %s\n", docs.manuals.size(), docs.letters.size(),
                    writeOnly.c_str());
        return docs.manuals.empty() ? 1 : 0;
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
    if (cases.count("documents")) {
        TempDir folder;
        DocumentsCase(run, WriteDocuments(folder / "documents", scale));
    }
    if (cases.count("pace")) {
        RowPaceCase(scale);
        ValuesFreshnessCase(scale);
    }
    if (cases.count("startup")) StartupCase(run, files, scale);
    if (cases.count("varied")) VariedFilesCase(run, variedFiles);
    if (cases.count("keywords")) KeywordsCase(run, files);
    if (cases.count("corpus")) CorpusCase(run, files);
    if (cases.count("many")) ManyFilesCase(files, run, sizes);
    if (cases.count("small")) SmallFilesCase(run, files, smallSizes);
    if (cases.count("rest")) RestCase(run);
    return g_allMet ? 0 : 1;
}

namespace {

// Pages, words and colour of the folders' files against the tools.
void CorpusCase(ProgramRun& run, const std::vector<std::string>& files) {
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

}

// 1,000 to 100,000 files (links to the folders' files): time and memory.
void ManyFilesCase(const std::vector<std::string>& files, ProgramRun& run, const std::vector<size_t>& sizes) {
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

}

// -f on many rows, the start-up, and publishing one file's values.
void RestCase(ProgramRun& run) {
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
}

}  // namespace

