// Every way of counting gives the same results: one worker or several, a
// count of pages alone or with words or colour, in a worker process or in
// this one. Rows, statuses, totals, side reports, inventories, the
// published values and the exit value, on the public corpus and on
// documents shaped like real ones (a page tree of several levels, object
// streams, a form whose fields have widgets on every page).
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/core/command_words.h"
#include "app/core/count/count_workers.h"
#include "platform/environment_file.h"
#include "tests/app/count/count_test_support.h"
#include "tests/support/sample_documents.h"
#include "tests/support/temp_registry.h"

namespace fs = std::filesystem;

namespace {

// The counts below fill this by position, as in {4, true, false, true}, so the order of the fields
// matters: workers, words, colour, exit value.
struct Mode {
    int workers = 4;
    bool words = true;
    bool colour = true;
    bool exitWithWords = true;
};

// Everything is copied out of the core and its folders, because those are gone by the time two
// outcomes are compared.
struct CountOutcome {
    std::vector<std::vector<std::string>> rows;
    long long pages = 0, colourPages = 0, grayPages = 0;
    int exitValue = 0;
    std::map<std::string, std::string> published;     // name -> its line
    std::map<std::string, std::string> wordsReports;  // name -> contents
    std::map<std::string, std::string> colourReports;
};

// Keyed by bare file name, since each count writes to a temporary folder of its own and full paths
// would never match. The map also sorts the names, so the order in which the folder is read does
// not matter.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = TempDir::ReadFile(entry.path().string());
    return files;
}

// Runs one complete count in surroundings of its own, with a new registry, folders, interface and
// core, so that nothing one mode leaves behind can reach the next.
CountOutcome CountWith(const Mode& mode, const std::vector<std::string>& files) {
    TempRegistry registry;
    TempDir wordsFolder, colourFolder;
    ScriptedUserInterface ui;
    CTallyleafCore core {ui};
    core.m_nCountWorkers = mode.workers;
    COptionsDlg& o = core.m_optionsDlg;
    o.m_bCountWords = mode.words;
    o.m_bCountColourPages = mode.colour;
    // The inventory goes to the same folder as the words reports, so comparing wordsReports
    // compares the inventories as well.
    o.m_strWordsReportsPath = o.m_strInventoryPath = wordsFolder.Path();
    o.m_strColourReportPath = colourFolder.Path();
    core.m_bExitWithWords = mode.exitWithWords;
    // Rows are added in the order of files, which lets ExpectSame name the file of row r as
    // files[r].
    for (const std::string& f : files) core.AddFileRow(f, 1);
    core.OnCountFilesInList();

    CountOutcome out;
    for (int r = 0; r < core.List().GetItemCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < COLUMN_COUNT; ++c) row.push_back(core.List().GetItemText(r, c));
        out.rows.push_back(row);
    }
    out.pages = core.m_lTotalPages;
    out.colourPages = core.m_nTotalColourPages;
    out.grayPages = core.m_nTotalGrayPages;
    out.exitValue = core.m_nExitValue;
    std::stringstream published(TempDir::ReadFile(win32::EnvironmentFilePath()));
    // The key runs from "TLF" up to the equals sign, whatever stands before it: a line containing
    // TLFPAGECOUNT=12 is kept whole under TLFPAGECOUNT. If a name appears twice, the later line
    // replaces the earlier.
    for (std::string line; std::getline(published, line);)
        if (size_t name = line.find("TLF"); name != std::string::npos)
            out.published[line.substr(name, line.find('=', name) - name)] = line;
    // Read before the return, as the temporary folders are destroyed with this function's locals.
    out.wordsReports = FilesIn(wordsFolder.Path());
    out.colourReports = FilesIn(colourFolder.Path());
    return out;
}

// The columns are grouped by the pass that fills them, so that a mode is compared only on what it
// counted. A new column belongs in one of these groups if the partial modes are to be checked on
// it.
const std::vector<int> kFileColumns {COL_USE, COL_FILENAME, COL_FILESIZE, COL_STATUS, COL_PAGES,
                                     COL_CREATED, COL_MODIFIED, COL_KEYWORDS};
const std::vector<int> kWordsColumns {COL_WORDS, COL_WORDS_ON_EVERY_PAGE, COL_NO_TEXT_PAGES, COL_WORDS_LIST,
                                      COL_CHARACTERS};
const std::vector<int> kColourColumns {COL_COLOUR_PAGES, COL_GRAY_PAGES};
const std::vector<std::string> kWordsValues {"TLFWORDCOUNT", "TLFNOPAGETEXTCOUNT"};
const std::vector<std::string> kColourValues {"TLFCOLORCOUNT", "TLFGRAYCOUNT"};

// The columns and values both counts have must be the same.
void ExpectSame(const CountOutcome& a, const CountOutcome& b, const std::vector<int>& columns,
                const std::vector<std::string>& values, const std::vector<std::string>& files, const char* what) {
    SCOPED_TRACE(what);
    // Fatal, because the loop below indexes both tables with the same r. It leaves only this
    // function; the caller goes on to its other comparisons.
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (size_t r = 0; r < a.rows.size(); ++r)
        for (int c : columns) EXPECT_EQ(a.rows[r][c], b.rows[r][c]) << files[r] << ", column " << c;
    EXPECT_EQ(a.pages, b.pages);
    // A name missing from either side makes at() throw, which fails the test, so two counts that
    // both published nothing cannot pass as equal.
    for (const std::string& name : values) EXPECT_EQ(a.published.at(name), b.published.at(name)) << name;
}

// Takes the first list by value, so the shared constants are extended only in a copy.
std::vector<int> Plus(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The modes against one worker with every pass on.
void ExpectEveryModeAgrees(const std::vector<std::string>& files) {
    // These tests do not use the CountTest fixture, whose suite set-up makes the settings, so they
    // have to be made here.
    if (!XpdfSettingsExist()) CreateXpdfSettings();
    // Publication needs more than two command-line words.
    const char* words[] = {"/usr/bin/tallyleaf", "-p", "-W"};
    InitCommandWords(3, words);
    // The reference for every comparison below: one worker, so files are not counted side by side,
    // and every pass on, so it has a value for any column a narrower mode fills.
    const CountOutcome all = CountWith({1, true, true, true}, files);
    const CountOutcome parallel = CountWith({4, true, true, true}, files);
    const CountOutcome pagesAlone = CountWith({4, false, false, false}, files);
    const CountOutcome wordsAlone = CountWith({4, true, false, true}, files);
    const CountOutcome colourAlone = CountWith({4, false, true, false}, files);
    // The command words are state of the whole process, so they are cut back to one word and later
    // counts in this program do not publish.
    InitCommandWords(1, words);

    const std::vector<int> everyColumn = Plus(Plus(kFileColumns, kWordsColumns), kColourColumns);
    std::vector<std::string> everyValue = kWordsValues;
    everyValue.insert(everyValue.end(), kColourValues.begin(), kColourValues.end());
    everyValue.push_back("TLFPAGECOUNT");
    ExpectSame(all, parallel, everyColumn, everyValue, files, "several workers");
    // Takes in every column, also those in none of the groups. The call before it names the file
    // and column that differ, which this one does not.
    EXPECT_EQ(all.rows, parallel.rows);
    EXPECT_EQ(all.exitValue, parallel.exitValue);
    EXPECT_EQ(all.published, parallel.published);
    EXPECT_EQ(all.wordsReports, parallel.wordsReports);
    EXPECT_EQ(all.colourReports, parallel.colourReports);
    EXPECT_EQ(std::make_pair(all.colourPages, all.grayPages), std::make_pair(parallel.colourPages, parallel.grayPages));

    ExpectSame(all, pagesAlone, kFileColumns, {"TLFPAGECOUNT"}, files, "pages alone");
    // The exit value depends on the exitWithWords setting, which is off in these two modes and on
    // in the reference, so they are compared with each other and not with it.
    EXPECT_EQ(pagesAlone.exitValue, colourAlone.exitValue);

    ExpectSame(all, wordsAlone, Plus(kFileColumns, kWordsColumns), kWordsValues, files, "words alone");
    EXPECT_EQ(all.wordsReports, wordsAlone.wordsReports);
    EXPECT_EQ(all.exitValue, wordsAlone.exitValue);

    ExpectSame(all, colourAlone, Plus(kFileColumns, kColourColumns), kColourValues, files, "colour alone");
    EXPECT_EQ(all.colourReports, colourAlone.colourReports);
    EXPECT_EQ(std::make_pair(all.colourPages, all.grayPages),
              std::make_pair(colourAlone.colourPages, colourAlone.grayPages));
}

// Each file's job as a worker answers it and as this process answers it
// when no worker program runs: the same bytes, and nothing written to
// standard output here, where a report may be going.
void ExpectSameInThisProcess(const std::vector<std::string>& files) {
    if (!XpdfSettingsExist()) CreateXpdfSettings();
    CountWorkers workers(4);
    // The second round uses the ticket numbers of the first again. That works because every ticket
    // has been waited for by then.
    for (bool passes : {false, true}) {
        std::vector<CountJob> jobs;
        for (size_t i = 0; i < files.size(); ++i) {
            CountJob job;
            job.path = files[i];
            job.countWords = job.countColour = job.inventory = passes;
            // All jobs are handed in before the first wait, so the four workers count side by side
            // while the results are still taken in file order. Tickets start at 1.
            workers.Submit(static_cast<long>(i + 1), job);
            jobs.push_back(job);
        }
        for (size_t i = 0; i < files.size(); ++i) {
            CountJobResult inWorker;
            // The callback says whether to go on waiting; returning true each time means the job
            // is never given up.
            ASSERT_TRUE(workers.Wait(static_cast<long>(i + 1), inWorker, [] { return true; }));
            // Only the count in this process runs under the capture, so the output checked is its
            // own and not the test's.
            testing::internal::CaptureStdout();
            const CountJobResult here = RunCountJobHere(jobs[i]);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << files[i];
            // Comparing the encoded form covers every field that is sent between processes,
            // without a list of fields to keep up to date.
            EXPECT_EQ(EncodeCountJobResult(here), EncodeCountJobResult(inWorker)) << files[i];
        }
    }
}

std::vector<std::string> CorpusFiles() {
    // An unset or empty variable falls back to the folder fixed at build time. A folder that does
    // not exist gives an empty list, and the corpus test is then skipped, not failed.
    const char* chosen = std::getenv("TALLYLEAF_CORPUS");
    const fs::path corpus = chosen && *chosen ? chosen : TALLYLEAF_CORPUS_DIR;
    std::vector<std::string> files;
    if (!fs::is_directory(corpus)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    // Directory order is unspecified; sorting gives the same rows and tickets on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Manuals, forms and letters (the corpus has a form whose field tree is
// too large to build).
std::vector<std::string> WrittenDocuments(const TempDir& folder) {
    std::vector<std::string> files;
    auto write = [&](const std::string& name, const sample_documents::DocumentShape& shape) {
        files.push_back(folder / name);
        EXPECT_TRUE(sample_documents::WriteDocument(files.back(), shape)) << name;
    };
    sample_documents::DocumentShape manual;
    manual.pages = 130;
    manual.linesPerPage = 20;
    write("manual.pdf", manual);
    for (int fields : {3, 12, 400}) {
        sample_documents::DocumentShape form;
        form.pages = fields > 100 ? 8 : 25;
        // The added 1 keeps at least one field per page when the division gives 0: 3 / 25 + 1 and
        // 12 / 25 + 1 are both 1, while 400 / 8 + 1 is 51.
        form.fieldsPerPage = fields / form.pages + 1;
        form.seed = static_cast<unsigned>(fields);
        write("form-" + std::to_string(fields) + ".pdf", form);
    }
    for (int pages = 1; pages <= 3; ++pages) {
        sample_documents::DocumentShape letter;
        letter.pages = pages;
        // Only letter-2.pdf is written without lines, so the documents include pages that must be
        // reported as having no text.
        letter.linesPerPage = pages == 2 ? 0 : 12;  // a page without text
        letter.seed = 100u + static_cast<unsigned>(pages);
        write("letter-" + std::to_string(pages) + ".pdf", letter);
    }
    return files;
}

}  // namespace

TEST(CountModes, AgreeOnTheCorpus) {
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus";
    ExpectEveryModeAgrees(files);
    ExpectSameInThisProcess(files);
}

TEST(CountModes, AgreeOnDocumentsLikeRealOnes) {
    // The paths in files point into this folder, so it has to live until both comparisons are
    // done. Unlike the corpus test, this one needs no files from outside and is never skipped.
    TempDir folder;
    const std::vector<std::string> files = WrittenDocuments(folder);
    ExpectEveryModeAgrees(files);
    ExpectSameInThisProcess(files);
}
