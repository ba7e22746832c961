// Counts every PDF of the folders given (the public corpus by default) with
// words and colour on, one file at a time as the count driver does, and
// prints the slowest files: no file may hold a count longer than its bound
// (the per-page limit for opening, for a page of words and for a page of
// colour).
//
//   slowest_file_bench [--top N] [FOLDER|FILE]...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/count/count_state.h"
#include "app/core/count/xpdf_settings.h"
#include "app/core/tallyleaf_core.h"
#include "platform/console_user_interface.h"

namespace fs = std::filesystem;

namespace {

bool IsPdf(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".pdf";
}

void Collect(const std::string& where, std::vector<std::string>& files) {
    std::error_code ec;
    if (fs::is_regular_file(where, ec)) {
        files.push_back(where);
        return;
    }
    for (fs::recursive_directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsPdf(it->path())) files.push_back(it->path().string());
}

struct Timed {
    std::string path;
    int result;
    double seconds;
};

}  // namespace

int main(int argc, char** argv) {
    int top = 5;
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--top") == 0 && i + 1 < argc)
            top = std::atoi(argv[++i]);
        else
            places.push_back(argv[i]);
    }
    if (places.empty()) places.push_back(TALLYLEAF_CORPUS_DIR);
    std::vector<std::string> files;
    for (const std::string& p : places) Collect(p, files);
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no PDF files found\n");
        return 1;
    }

    CreateXpdfSettings();
    ConsoleUserInterface ui;
    CTallyleafCore core(ui);
    core.m_optionsDlg.m_bCountWords = 1;
    core.m_optionsDlg.m_bCountColourPages = 1;

    std::vector<Timed> timed;
    double total = 0;
    for (const std::string& path : files) {
        auto start = std::chrono::steady_clock::now();
        int result = core.CountFilePages(path);
        bool stop = false;
        core.RunColourPass(path, result, stop);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timed.push_back({path, result, seconds});
        total += seconds;
    }
    std::sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.seconds > b.seconds; });

    std::printf("files: %zu, words and colour on, bound %d s per page and %llu MB per file\n", files.size(),
                core.m_countBounds.pageSeconds, core.m_countBounds.memoryBytes >> 20);
    std::printf("total: %.2f s\n", total);
    std::printf("slowest file: %.2f s  %s (result %d)\n", timed[0].seconds, timed[0].path.c_str(), timed[0].result);
    for (int i = 1; i < top && i < static_cast<int>(timed.size()); ++i)
        std::printf("              %.2f s  %s (result %d)\n", timed[static_cast<size_t>(i)].seconds,
                    timed[static_cast<size_t>(i)].path.c_str(), timed[static_cast<size_t>(i)].result);
    return 0;
}
