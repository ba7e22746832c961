// Every file of the shared corpus of real, often damaged PDFs: each page
// gets an answer, none takes the process down or hangs it.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/count/colour_analysis.h"

namespace {

TEST(ColourCorpus, EveryPageGetsAnAnswer)
{
    const char* chosen = std::getenv("TALLYLEAF_CORPUS");
    const std::filesystem::path corpus = chosen && *chosen ? chosen : TALLYLEAF_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf")
            files.push_back(entry.path().string());
    ASSERT_FALSE(files.empty());
    int colour = 0, gray = 0;
    for (const std::string& file : files) {
        for (int page = 1; page <= 25; ++page) {
            int answer = AnalysePageColour(file, page);
            ASSERT_GE(answer, -4) << file << " page " << page;
            ASSERT_LE(answer, 1) << file << " page " << page;
            if (answer < 0)
                break;
            (answer == 1 ? colour : gray)++;
        }
    }
    EXPECT_GT(colour, 0);
    EXPECT_GT(gray, colour);
}

}  // namespace
