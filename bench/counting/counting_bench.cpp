// Counts a folder of PDF files through CountFilePages, pages only and then
// with words, and in the same run times Poppler's own open-and-count in
// this process, one pdfinfo process per file and one pdftotext process per
// file, printing the ratios against the targets.
//
//   counting_bench [folder]   (without a folder: 60 generated files of 30 text pages)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/count_state.h"
#include "app/core/tallyleaf_core.h"
#include "app/core/xpdf_settings.h"
#include "platform/console_user_interface.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/temp_dir.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a tool with its output thrown away.
void RunQuietly(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

std::vector<std::string> GeneratedFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::vector<std::vector<std::string>> pages(30, {"The quick brown fox jumps over the lazy dog,", "again and again",
                                                     "and once more on a line of its own."});
    for (int i = 0; i < 60; ++i) {
        std::string path = folder + "/file" + std::to_string(i) + ".pdf";
        TempDir::WriteFile(path, pdf_fixtures::TextPdf(pages));
        files.push_back(path);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::string generated;
    std::vector<std::string> files;
    if (argc > 1) {
        for (const auto& entry : fs::recursive_directory_iterator(argv[1]))
            if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    } else {
        char pattern[] = "/tmp/counting-bench-XXXXXX";
        generated = mkdtemp(pattern);
        files = GeneratedFiles(generated);
    }
    std::printf("%zu files\n", files.size());

    // The reader's progress lines would time the terminal, not the count.
    std::fflush(stdout);
    int savedOut = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);

    CreateXpdfSettings();
    ConsoleUserInterface ui;
    CTallyleafCore core(ui);
    long long pages = 0, words = 0;
    double ownPages = Seconds([&] {
        for (const std::string& f : files) pages += std::max(0, core.CountFilePages(f));
    });
    double popplerPages = Seconds([&] {
        for (const std::string& f : files) {
            PDFDoc doc(std::make_unique<GooString>(f));
            if (doc.isOk()) doc.getNumPages();
        }
    });
    core.m_optionsDlg.m_bCountWords = 1;
    double ownWords = Seconds([&] {
        for (const std::string& f : files) {
            core.CountFilePages(f);
            words += g_countState.words;
        }
    });
    double pdfinfo = Seconds([&] {
        for (const std::string& f : files) RunQuietly({"pdfinfo", f});
    });
    double pdftotext = Seconds([&] {
        for (const std::string& f : files) RunQuietly({"pdftotext", f, "/dev/null"});
    });

    std::fflush(stdout);
    dup2(savedOut, 1);
    std::printf("pages: %lld, words: %lld\n", pages, words);
    std::printf("CountFilePages, pages   %8.3f s\n", ownPages);
    std::printf("Poppler open and count  %8.3f s\n", popplerPages);
    std::printf("pdfinfo per file        %8.3f s\n", pdfinfo);
    std::printf("CountFilePages, words   %8.3f s\n", ownWords);
    std::printf("pdftotext per file      %8.3f s\n", pdftotext);

    bool ok = true;
    auto check = [&](const char* what, double ratio, bool met) {
        std::printf("%-44s %7.2f  %s\n", what, ratio, met ? "met" : "MISSED");
        ok = ok && met;
    };
    check("pdfinfo / pages (target >= 10)", pdfinfo / ownPages, pdfinfo / ownPages >= 10);
    check("pages / Poppler's own count (target <= 1.5)", ownPages / popplerPages, ownPages / popplerPages <= 1.5);
    check("pdftotext / words (target > 1)", pdftotext / ownWords, pdftotext / ownWords > 1);

    if (!generated.empty()) fs::remove_all(generated);
    DeleteXpdfSettings();
    return ok ? 0 : 1;
}
