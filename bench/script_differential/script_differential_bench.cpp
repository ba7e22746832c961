// Scripts of the Scripting dialog run through /bin/sh with hostile file
// names, against the same scripts with plain names put in as text: fails on
// any name that ran as a command, any file only one run touched, any
// output that differs. Each script comes from its own seed (the first seed
// plus its number), so that one failure can be run again alone.
//   script_differential_bench [--seed N] [--count N] [--keep] [--refused]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/script_differential/shell_differential.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    unsigned long long seed = 1;
    long count = 300;
    bool keep = false, showRefused = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--count") && i + 1 < argc) {
            count = std::strtol(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--refused")) {
            showRefused = true;  // print the scripts that were refused too
        } else if (!std::strcmp(argv[i], "--keep")) {
            keep = true;  // leave the folders of differing scripts
        } else {
            std::fprintf(stderr, "usage: %s [--seed N] [--count N] [--keep] [--refused]\n", argv[0]);
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "tallyleaf-differential-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path root = pattern;
    const auto started = std::chrono::steady_clock::now();
    long same = 0, refused = 0, differs = 0;
    for (long i = 0; i < count; ++i) {
        ScriptGenerator generator(seed + static_cast<unsigned long long>(i));
        const GeneratedScript script = generator.Script();
        const std::vector<GeneratedRow> rows = generator.Rows();
        const fs::path work = root / std::to_string(seed + static_cast<unsigned long long>(i));
        fs::create_directories(work);
        const DifferentialResult result = RunDifferential(script, rows, work);
        if (result.outcome == DifferentialResult::Same) ++same;
        if (result.outcome == DifferentialResult::Refused) {
            ++refused;
            if (showRefused)
                std::printf("=== seed %llu refused\n%s\n", seed + static_cast<unsigned long long>(i),
                            result.detail.c_str());
        }
        if (result.outcome == DifferentialResult::Differs) {
            ++differs;
            std::printf("=== seed %llu differs\n%s\n", seed + static_cast<unsigned long long>(i),
                        result.detail.c_str());
        }
        if (result.outcome != DifferentialResult::Differs || !keep) fs::remove_all(work);
    }
    if (!keep || differs == 0) fs::remove_all(root);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%ld scripts from seed %llu: %ld ran alike, %ld refused, %ld differ (%.1f s)\n", count, seed, same,
                refused, differs, seconds);
    // Refusing most scripts would hide faults as well as being one.
    if (same * 2 < count) std::printf("fewer than half the scripts ran\n");
    return differs == 0 && same * 2 >= count ? 0 : 1;
}
