// Classifies every page of the PDFs given (files or folders) through the
// colour library, as the program's colour pass does, and in the same run
// with Ghostscript's ink-coverage device, one process per file; prints the
// pages per second of both and the pages on which they disagree.
//
//   huewell_bench [--max-pages N] [--gs PROGRAM] PATH...
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>

#include "app/core/count/colour_analysis.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ghostscript converts colours without colour management and puts all of a
// gray into black ink, so a page is clearly gray for it when no cyan,
// magenta or yellow is used at all, and clearly colour when one of them
// covers more than this share of the page. Between the two, a faint tint or
// a speck of colour, the two judgements may rightly differ.
constexpr double kGsNoInk = 0.00001;
constexpr double kGsClearColour = 0.01;
constexpr int kGsSecondsPerFile = 120;

struct GsPage {
    double c, m, y, k;
    double Colourant() const { return std::max({c, m, y}); }
};

void CollectPdfs(const std::filesystem::path& path, std::vector<std::string>& out)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec); it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (it->is_regular_file(ec) && ext == ".pdf")
                out.push_back(it->path().string());
        }
    } else if (std::filesystem::is_regular_file(path, ec)) {
        out.push_back(path.string());
    }
}

int PageCount(const std::string& path)
{
    PDFDoc doc(std::make_unique<GooString>(path));
    return doc.isOk() ? doc.getNumPages() : 0;
}

// Runs Ghostscript on one file and reads one coverage line per page.
std::vector<GsPage> RunInkCoverage(const std::string& gs, const std::string& path, int maxPages)
{
    int fds[2];
    std::vector<GsPage> pages;
    if (pipe(fds) != 0)
        return pages;
    std::string last = "-dLastPage=" + std::to_string(maxPages);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(fds[0]);
        close(fds[1]);
        alarm(kGsSecondsPerFile);
        std::string file = path[0] == '-' ? "./" + path : path;
        execlp(gs.c_str(), gs.c_str(), "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=inkcov", "-o", "-", "-dUseFastColor=true", last.c_str(), "-c",
               "{} setblackgeneration {} setundercolorremoval", "-f", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char line[512];
    while (in && std::fgets(line, sizeof line, in)) {
        GsPage p;
        char tag[16] = {};
        if (std::sscanf(line, "%lf %lf %lf %lf %15s", &p.c, &p.m, &p.y, &p.k, tag) == 5 && std::strcmp(tag, "CMYK") == 0)
            pages.push_back(p);
    }
    if (in)
        std::fclose(in);
    int status;
    waitpid(pid, &status, 0);
    return pages;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv)
{
    int maxPages = 400;
    std::string gs = "gs";
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--max-pages" && i + 1 < argc)
            maxPages = std::max(1, std::atoi(argv[++i]));
        else if (a == "--gs" && i + 1 < argc)
            gs = argv[++i];
        else
            CollectPdfs(a, files);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--max-pages N] [--gs PROGRAM] PDF-or-folder...\n", argv[0]);
        return 2;
    }
    std::sort(files.begin(), files.end());
    signal(SIGPIPE, SIG_IGN);
    // The host owns Poppler's settings, as the program does.
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setErrQuiet(true);

    Clock::duration ours {}, theirs {};
    long ourPages = 0, gsPages = 0, compared = 0, clear = 0, clearDisagree = 0, unclearDisagree = 0, ourColour = 0, ourFailed = 0;
    std::vector<std::string> disagreements;
    for (const std::string& file : files) {
        int pages = std::min(PageCount(file), maxPages);
        std::vector<int> verdicts;
        auto start = Clock::now();
        for (int page = 1; page <= pages; ++page)
            verdicts.push_back(AnalysePageColour(file, page));
        ours += Clock::now() - start;
        ourPages += pages;

        start = Clock::now();
        std::vector<GsPage> ink = RunInkCoverage(gs, file, maxPages);
        theirs += Clock::now() - start;
        gsPages += long(ink.size());

        size_t n = std::min(verdicts.size(), ink.size());
        for (size_t i = 0; i < n; ++i) {
            int v = verdicts[i];
            if (v != 0 && v != 1) {
                ++ourFailed;
                continue;
            }
            ++compared;
            ourColour += v;
            double colourant = ink[i].Colourant();
            bool gsClear = colourant <= kGsNoInk || colourant > kGsClearColour;
            bool gsColour = colourant > kGsNoInk;
            clear += gsClear;
            if (gsColour == (v == 1))
                continue;
            if (!gsClear) {
                ++unclearDisagree;
                continue;
            }
            ++clearDisagree;
            char line[96];
            std::snprintf(line, sizeof line, " page %zu: ours %s, gs C %.4f M %.4f Y %.4f", i + 1, v ? "colour" : "gray", ink[i].c, ink[i].m, ink[i].y);
            disagreements.push_back(file + line);
        }
    }

    double ourSeconds = Seconds(ours), gsSeconds = Seconds(theirs);
    double ourRate = ourSeconds > 0 ? ourPages / ourSeconds : 0;
    double gsRate = gsSeconds > 0 ? gsPages / gsSeconds : 0;
    std::printf("files                 %zu\n", files.size());
    std::printf("huewell               %ld pages in %.2f s: %.1f pages/s (%ld colour, %ld unreadable)\n", ourPages, ourSeconds, ourRate, ourColour,
                ourFailed);
    std::printf("ghostscript inkcov    %ld pages in %.2f s: %.1f pages/s\n", gsPages, gsSeconds, gsRate);
    std::printf("speed ratio           %.2f\n", gsRate > 0 ? ourRate / gsRate : 0.0);
    std::printf("pages compared        %ld, clearly colour or gray for gs: %ld\n", compared, clear);
    std::printf("disagreements         %ld on clear pages, %ld on unclear pages\n", clearDisagree, unclearDisagree);
    for (const std::string& d : disagreements)
        std::printf("  %s\n", d.c_str());
    return 0;
}
