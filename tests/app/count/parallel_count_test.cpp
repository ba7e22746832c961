// Several workers at once count exactly as one file at a time: rows,
// statuses, totals, side reports, inventories, the published values and
// the exit value, on the public corpus with words and colour on.
#include <algorithm>
#include <filesystem>
#include <map>

#include "app/core/command_words.h"
#include "platform/environment_file.h"
#include "tests/app/count/count_test_support.h"
#include "tests/support/temp_registry.h"

namespace fs = std::filesystem;

namespace {

// Counts a corpus of PDF files twice through the application core, with one worker and then with
// four, and compares everything the two counts leave behind. CountWith builds a fresh core for
// each run, fills its list, counts and copies the results into a CountOutcome, so they can be
// compared after the core is gone. The command words are set before both runs and must stay the
// same between them, and each run has its own report folder.
struct CountOutcome {
    std::vector<std::vector<std::string>> rows;
    std::vector<long long> totals;
    int exitValue = 0;
    std::string published;
    // Keyed by bare file name: the two runs write to different folders, so full paths would never
    // match.
    std::map<std::string, std::string> reports;  // name -> contents
    bool operator==(const CountOutcome& o) const {
        return rows == o.rows && totals == o.totals && exitValue == o.exitValue && published == o.published &&
               reports == o.reports;
    }
};

CountOutcome CountWith(int workers, const std::vector<std::string>& files, const TempDir& folder) {
    // Declared before the core, so it is destroyed after it and is in place for the core's whole
    // life.
    TempRegistry registry;
    ScriptedUserInterface ui;
    CTallyleafCore core {ui};
    core.m_nCountWorkers = workers;
    COptionsDlg& o = core.m_optionsDlg;
    o.m_bCountWords = 1;
    o.m_bCountColourPages = 1;
    o.m_strWordsReportsPath = o.m_strColourReportPath = o.m_strInventoryPath = folder.Path();
    core.m_bExitWithWords = true;
    for (const std::string& f : files) core.AddFileRow(f, 1);
    core.OnCountFilesInList();

    CountOutcome out;
    for (int r = 0; r < core.List().GetItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < COLUMN_COUNT; ++c) row.push_back(core.List().GetItemText(r, c));
        out.rows.push_back(row);
    }
    out.totals = {core.m_lTotalPages, core.m_nTotalColourPages, core.m_nTotalGrayPages};
    out.exitValue = core.m_nExitValue;
    out.published = TempDir::ReadFile(win32::EnvironmentFilePath());
    // The iterator gives files in no fixed order; the map sorts them by name, so order cannot make
    // two runs differ.
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        out.reports[entry.path().filename().string()] = TempDir::ReadFile(entry.path().string());
    return out;
}

}  // namespace

TEST(ParallelCount, SameAsOneFileAtATimeOnTheCorpus) {
    // An unset or empty variable falls back to the folder compiled in.
    const char* chosen = std::getenv("TALLYLEAF_CORPUS");
    const fs::path corpus = chosen && *chosen ? chosen : TALLYLEAF_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    if (!XpdfSettingsExist()) CreateXpdfSettings();
    // Publication needs more than two command-line words.
    const char* words[] = {"/usr/bin/tallyleaf", "-p", "-W"};
    InitCommandWords(3, words);

    TempDir one, several;
    CountOutcome sequential = CountWith(1, files, one);
    CountOutcome parallel = CountWith(4, files, several);
    InitCommandWords(1, words);

    // Stops here on a mismatch, because the loop below uses the indexes of the first run on the
    // second.
    ASSERT_EQ(sequential.rows.size(), parallel.rows.size());
    for (size_t i = 0; i < sequential.rows.size(); ++i) EXPECT_EQ(sequential.rows[i], parallel.rows[i]) << files[i];
    EXPECT_EQ(sequential.totals, parallel.totals);
    EXPECT_EQ(sequential.exitValue, parallel.exitValue);
    EXPECT_EQ(sequential.published, parallel.published);
    // Has to come before the loop: looking up a missing name with [] adds an empty entry and so
    // changes the size. It also catches a report that only the parallel run wrote.
    EXPECT_EQ(sequential.reports.size(), parallel.reports.size());
    for (const auto& [name, text] : sequential.reports) EXPECT_EQ(text, parallel.reports[name]) << name;
    EXPECT_GT(sequential.totals[0], 1000);  // the corpus was counted
}
