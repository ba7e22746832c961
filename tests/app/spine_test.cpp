// The program's spine: command words, rows, totals, exit path and the busy
// state of long operations.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/core/command_words.h"
#include "app/core/list/file_times.h"
#include "app/core/tallyleaf_core.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

// The word table is global, and each InitCommandWords call replaces it. The program name counts as
// a word only when arguments follow it: one entry in argv gives 0 words, five give 5, and the
// table's indexes then match argv.
TEST(CommandWords, ArgvIsTheTableAndNoArgumentsMeansNoWords) {
    const char* none[] = {"/usr/bin/tallyleaf"};
    InitCommandWords(1, none);
    EXPECT_EQ(g_commandWordCount, 0);
    EXPECT_TRUE(g_commandWords.empty());

    std::string longWord(400, 'x');
    const char* some[] = {"/usr/bin/tallyleaf", "-p", "my file.pdf", longWord.c_str(), "-q"};
    InitCommandWords(5, some);
    ASSERT_EQ(g_commandWordCount, 5);
    EXPECT_EQ(g_commandWords[2], "my file.pdf");  // words as the shell handed them
    EXPECT_EQ(g_commandWords[3].size(), 400u);    // no cut at 254
    // The table outlives this test, so it is emptied for the tests that run after it.
    InitCommandWords(1, none);
}

// `ui` is declared before `core` because the core is built on it and reports to it; members are
// destroyed in reverse, so the core goes first. The core is not started here. Tests that need the
// start-up call OnInitDialog themselves, while the row and totals tests work without it.
class SpineTest : public ::testing::Test {
protected:
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    TempDir dir;
};

TEST_F(SpineTest, AddFileRowTable) {
    // 14 bytes: 8 for the header, 1 for the line feed and 5 digits.
    std::string pdf = dir.Write("a.pdf", "%PDF-1.4\n12345");
    std::string sparse = dir / "big.pdf";
    {
        int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // 5368709120 does not fit in 32 bits, where it would wrap to 1073741824. Being sparse, the
        // file takes up almost no disk space.
        ASSERT_EQ(::ftruncate(fd, 5368709120LL), 0);  // 5 GiB, sparse
        ::close(fd);
    }
    std::string fifo = dir / "pipe.pdf";
    // Opening a pipe for reading waits until somebody writes to it, so a row that opened this file
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string folder = dir / "folder.pdf";
    fs::create_directory(folder);

    // A `use` of 1 shows "Yes", while both 0 and 2 show "No". A path that is missing, empty or no
    // regular file still gets its row, with size "0" and no times.
    struct Case {
        std::string path;
        int use;
        const char* useText;
        const char* size;
        bool hasModified;
    } cases[] = {
        {dir / "missing.pdf", 1, "Yes", "0", false},
        {pdf, 0, "No", "14", true},
        {pdf, 1, "Yes", "14", true},
        {pdf, 2, "No", "14", true},
        {"", 1, "Yes", "0", false},
        {sparse, 1, "Yes", "5368709120", true},
        {fifo, 1, "Yes", "0", false},     // never opened: nothing blocks
        {folder, 1, "Yes", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " use " + std::to_string(c.use));
        int pumpsBefore = ui.pumps;
        ASSERT_EQ(core.AddFileRow(c.path, c.use), 0);
        // The 0 returned by AddFileRow means success and is not a row number. The new row is
        // appended, so it is the last one.
        int row = core.List().GetItemCount() - 1;
        // Each added row lets the window handle waiting messages at least once, so a long list
        // does not freeze it.
        EXPECT_GT(ui.pumps, pumpsBefore);
        EXPECT_EQ(core.List().GetItemText(row, COL_USE), c.useText);
        EXPECT_EQ(core.List().GetItemText(row, COL_FILENAME), c.path);
        EXPECT_EQ(core.List().GetItemText(row, COL_FILESIZE), c.size);
        EXPECT_EQ(core.List().GetItemText(row, COL_STATUS), "Ready.");
        EXPECT_EQ(!core.List().GetItemText(row, COL_MODIFIED).empty(), c.hasModified);
        // Nothing is said about the creation time of real files, because some file systems do not
        // record one.
        if (!c.hasModified) {
            EXPECT_EQ(core.List().GetItemText(row, COL_CREATED), "");
        }
        // These columns belong to later counting and stay blank rather than "0", so an uncounted
        // file cannot be mistaken for one with no pages or words.
        for (int col : {COL_PAGES, COL_WORDS, COL_WORDS_ON_EVERY_PAGE, COL_NO_TEXT_PAGES, COL_WORDS_LIST, COL_KEYWORDS,
                        COL_CHARACTERS, COL_COLOUR_PAGES, COL_GRAY_PAGES})
            EXPECT_EQ(core.List().GetItemText(row, col), "");
    }
    EXPECT_EQ(core.m_nItemCount, static_cast<int>(std::size(cases)));
}

TEST_F(SpineTest, FileTimesAreZeroPaddedLocalTime) {
    // With the zone fixed to UTC, local time equals the UTC time that timegm takes below, and the
    // expected text is the same on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    std::string pdf = dir.Write("t.pdf", "x");
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 must come out as "2021" and "03".
    when.tm_year = 2021 - 1900;
    when.tm_mon = 2;  // March
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = timegm(&when);
    times[0].tv_usec = times[1].tv_usec = 0;
    ASSERT_EQ(::utimes(pdf.c_str(), times), 0);
    EXPECT_EQ(GetModifiedTime(pdf), "2021-03-07 09:05:00");
    // The birth time is the file system's to give; when it gives one it has
    // the same shape.
    std::string created = GetCreatedTime(pdf);
    // 19 is the length of "2021-03-07 09:05:00".
    EXPECT_TRUE(created.empty() || created.size() == 19u) << created;
    struct statx sx {};
    // statx can succeed without knowing the birth time, so the mask has to be tested too before
    // stx_btime is used.
    if (::statx(AT_FDCWD, pdf.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
        const std::time_t born = static_cast<std::time_t>(sx.stx_btime.tv_sec);
        std::tm utc {};
        gmtime_r(&born, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
        EXPECT_EQ(created, text);
    }
    EXPECT_EQ(GetModifiedTime(dir / "missing"), "");
}

TEST_F(SpineTest, TotalsTooltipFollowsColourCounting) {
    core.m_lTotalPages = 12;
    core.m_nTotalColourPages = 3;
    core.m_nTotalGrayPages = 9;
    // The colour and gray totals are already set, but the tip leaves them out until colour
    // counting is switched on.
    core.ShowTotals();
    EXPECT_EQ(ui.totalsTip, "Total pages: 12");
    core.m_optionsDlg.m_bCountColourPages = 1;
    core.ShowTotals();
    EXPECT_EQ(ui.totalsTip, "Total pages: 12\r\nTotal color pages: 3\r\nTotal BW Gray pages: 9");
}

TEST_F(SpineTest, QuitWordEndsThroughTheExitPathWithTheExitValue) {
    const char* words[] = {"tallyleaf", "-q"};
    InitCommandWords(2, words);
    // OnInitDialog reports success even though the quit word has already ended the window, so a
    // caller has to ask HasEnded as well.
    ASSERT_TRUE(core.OnInitDialog());
    EXPECT_TRUE(core.HasEnded());
    EXPECT_TRUE(ui.ended);
    EXPECT_EQ(core.DialogResult(), 0);
    const char* none[] = {"tallyleaf"};
    // Without this, a later test calling OnInitDialog in the same process would find "-q" and quit
    // at once.
    InitCommandWords(1, none);
}

TEST_F(SpineTest, EnterAndEscapeEndWithoutTheExitPath) {
    core.OnInitDialog();
    core.m_nExitValue = 42;
    // The result is the 2 passed in, not the exit value 42, which just the exit path would use.
    // Once a result is set, it stays.
    core.EndWithoutExitPath(2);
    EXPECT_EQ(core.DialogResult(), 2);
    core.RunExitPath();  // too late: the window has ended
    EXPECT_EQ(core.DialogResult(), 2);
}

TEST_F(SpineTest, LongOperationRefusesListCommandsAndDefersClose) {
    core.OnInitDialog();
    core.m_nExitValue = 7;
    {
        // The operation lasts as long as this object, so it needs a name: an unnamed temporary
        // would be destroyed at the end of the line and the commands below would run.
        CTallyleafCore::LongOperation op(core);
        EXPECT_FALSE(core.ExecuteCommand(ids::ID_CLEAR_ALL));
        EXPECT_FALSE(core.ExecuteCommand(ids::IDC_COUNT_BUTTON));
        EXPECT_TRUE(core.ExecuteCommand(ids::ID_EXIT));  // live, but waits for the operation
        EXPECT_FALSE(core.HasEnded());
        EXPECT_TRUE(core.ExitRequested());
    }
    // Leaving the block destroyed `op`, which carried out the waiting exit. It went through the
    // exit path, hence the result 7 from m_nExitValue.
    EXPECT_TRUE(core.HasEnded());
    EXPECT_EQ(core.DialogResult(), 7);
}

TEST_F(SpineTest, UnknownAndDeadCommandsDoNothing) {
    EXPECT_FALSE(core.ExecuteCommand(12345));
    // True means the command is known, even though it does nothing; false is for ids the program
    // does not have.
    EXPECT_TRUE(core.ExecuteCommand(ids::ID_NOTHING_1));
    EXPECT_FALSE(core.HasEnded());
}
