// "setup.ini": the bytes written, how lines are read back, what a reload
// keeps, and files that cannot be written.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "app/core/settings/options_dlg.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_work_folder.h"

namespace {

// Spelled out here so that a changed default shows up as a failure. The Options dialog test holds
// the same path inside its expected file text, so the two must change together.
const char kDefaultReader[] = "C:\\Program Files\\Adobe\\Acrobat 7.0\\Reader\\AcroRd32.exe";
// Compared character by character, including the "?." at the end.
const char kCannotWrite[] = "Can't open setup.ini file for writing, permissions issue?.";

// `options` starts with the constructor's defaults. Tests that read a file back do so into a
// second COptionsDlg, so that a value still in memory cannot pass for one that was read.
struct SetupIniTest : ::testing::Test {
    TempWorkFolder folder;
    ScriptedUserInterface ui;
    COptionsDlg options;
};

}  // namespace

TEST_F(SetupIniTest, FreshStartWritesTheEightAlwaysLines) {
    // -2 means there was no file to read. It is no obstacle to saving: the defaults are written
    // next.
    EXPECT_EQ(options.LoadSettings(), -2);
    EXPECT_EQ(options.SaveSettings(ui), 0);
    // Keys that carry a value are written even when it is empty or 0, while a switch that is off
    // has no line at all. That leaves exactly eight lines.
    EXPECT_EQ(TempWorkFolder::ReadFile("setup.ini"),
              std::string("ACROBATPATH;") + kDefaultReader +
                  "\r\nWORDSREPORTSPATH;\r\nINVENTORYPATH;\r\nCOLORPAGEREPORT;\r\nTHRESHOLDWORDS;0\r\n"
                  "DOSSCRIPT;\r\nCOUNTNPAGES;0\r\nKEYWORDS;0\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SetupIniTest, EverySwitchOnWritesTheLinesInOrderAndReadsBack) {
    COptionsDlg& o = options;
    o.m_bNoSplash = o.m_bValidate = o.m_bAutoRemove = o.m_bFilter = 1;
    o.m_bCountWords = o.m_bCountSpaces = o.m_bAutoClearBulk = o.m_bCountColourPages = 1;
    o.m_bKeywords = 1;
    // A negative threshold is kept as it is, neither refused nor raised to 0.
    o.m_nThresholdWords = -3;
    o.m_nCountNPages = 12;
    o.m_strAcrobatPath = "/usr/bin/evince";
    o.m_strWordsReportsPath = "/r/words";
    o.m_strInventoryPath = "/r/inv";
    o.m_strColourReportPath = "/r/colour";
    o.m_strDosScript = "/s/run.par";
    ASSERT_EQ(o.SaveSettings(ui), 0);
    EXPECT_EQ(TempWorkFolder::ReadFile("setup.ini"),
              "SPLASH\r\nVALIDATE\r\nACROBATPATH;/usr/bin/evince\r\nWORDSREPORTSPATH;/r/words\r\n"
              "INVENTORYPATH;/r/inv\r\nCOLORPAGEREPORT;/r/colour\r\nAUTOREMOVE\r\nFILTER\r\nCOUNTWORDS\r\n"
              "COUNTWORDSSPACES\r\nTHRESHOLDWORDS;-3\r\nAUTOCLEARBULK\r\nDOSSCRIPT;/s/run.par\r\n"
              "COUNTNPAGES;12\r\nKEYWORDS;1\r\nCOUNTCOLORPAGES\r\n");

    COptionsDlg back;
    ASSERT_EQ(back.LoadSettings(), 0);
    // Nine flags are added up, so one that fails to come back makes the sum 8.
    EXPECT_EQ(back.m_bNoSplash + back.m_bValidate + back.m_bAutoRemove + back.m_bFilter + back.m_bCountWords +
                  back.m_bCountSpaces + back.m_bAutoClearBulk + back.m_bCountColourPages + back.m_bKeywords,
              9);
    EXPECT_EQ(back.m_nThresholdWords, -3);
    EXPECT_EQ(back.m_nCountNPages, 12);
    EXPECT_EQ(back.m_strAcrobatPath, "/usr/bin/evince");
    EXPECT_EQ(back.m_strColourReportPath, "/r/colour");
    EXPECT_EQ(back.m_strDosScript, "/s/run.par");
}

TEST_F(SetupIniTest, ValuesWithSemicolonsOrLongerThanALineBufferSurvive) {
    // 301 characters, longer than a 256-byte line buffer would hold.
    std::string longFolder = "/" + std::string(300, 'd');
    options.m_strWordsReportsPath = "/reports;2024/words";
    options.m_strInventoryPath = longFolder;
    // The line becomes "DOSSCRIPT;;starts;with;semicolon". Just the first semicolon after the key
    // separates; the second belongs to the value and must not be skipped as an empty field.
    options.m_strDosScript = ";starts;with;semicolon";
    ASSERT_EQ(options.SaveSettings(ui), 0);
    COptionsDlg back;
    ASSERT_EQ(back.LoadSettings(), 0);
    EXPECT_EQ(back.m_strWordsReportsPath, "/reports;2024/words");
    EXPECT_EQ(back.m_strInventoryPath, longFolder);
    EXPECT_EQ(back.m_strDosScript, ";starts;with;semicolon");
}

TEST_F(SetupIniTest, ParseTable) {
    // `file` holds the raw bytes of the file and `check` looks at the settings read from them.
    struct Case {
        const char* file;
        std::function<void(const COptionsDlg&)> check;
    };
    // The rows pin down lenient reading. Semicolons before a key are skipped, but a blank before
    // it or a letter after it makes it another key. A switch is on by its mere presence, so
    // "COUNTWORDS;0" gives 1. For a repeated key the last line wins, and without a value it counts
    // as 0. Numbers stop at the first odd character, so " -12abc" gives -12, and 99999999999 is
    // capped at INT_MAX. Paths keep their inner and trailing blanks.
    const Case cases[] = {
        {"splash\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_bNoSplash, 0); }},  // keys match case-sensitively
        {"SPLASH\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_bNoSplash, 1); }},    // LF-only lines
        {";;SPLASH\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_bNoSplash, 1); }},
        {"SPLASHX\r\n SPLASH\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_bNoSplash, 0); }},
        {"COUNTWORDS;0\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_bCountWords, 1); }},
        {"THRESHOLDWORDS;7\r\nTHRESHOLDWORDS\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_nThresholdWords, 0); }},
        {"THRESHOLDWORDS;99999999999\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_nThresholdWords, INT_MAX); }},
        {"COUNTNPAGES; -12abc\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_nCountNPages, -12); }},
        {"KEYWORDS;1", [](const COptionsDlg& o) { EXPECT_EQ(o.m_bKeywords, 1); }},  // no line end at the end
        {"ACROBATPATH;\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_strAcrobatPath, ""); }},
        {"ACROBATPATH\r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_strAcrobatPath, ""); }},
        {"DOSSCRIPT;/a b/c.par \r\n", [](const COptionsDlg& o) { EXPECT_EQ(o.m_strDosScript, "/a b/c.par "); }},
        {"\r\n\r\n;;;\r\nUNKNOWN;x\r\nFOO\r\n",
         [](const COptionsDlg& o) {
             // Empty lines, bare semicolons and unknown keys are passed over without disturbing
             // the defaults, and loading still returns 0.
             EXPECT_EQ(o.m_strAcrobatPath, kDefaultReader);
             EXPECT_EQ(o.m_bNoSplash + o.m_bValidate + o.m_bCountWords, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempWorkFolder::WriteFile("setup.ini", c.file);
        // A new object for each row: loading keeps switches the file lacks, so a reused one would
        // carry SPLASH from one row into the next.
        COptionsDlg o;
        EXPECT_EQ(o.LoadSettings(), 0);
        c.check(o);
    }
}

// Loading does not start from a blank state. It clears four flags and two numbers, then applies
// the lines it finds, and the rest keeps its value.
TEST_F(SetupIniTest, ReloadResetsSixSettingsAndKeepsSwitchesAndTextsTheFileLacks) {
    COptionsDlg& o = options;
    o.m_bNoSplash = o.m_bValidate = o.m_bAutoRemove = o.m_bAutoClearBulk = o.m_bCountWords = 1;
    o.m_bFilter = o.m_bCountColourPages = o.m_bCountSpaces = o.m_bKeywords = 1;
    o.m_nThresholdWords = o.m_nCountNPages = 5;
    o.m_strInventoryPath = "/kept";

    EXPECT_EQ(o.LoadSettings(), -2);  // no file: the six are reset all the same
    EXPECT_EQ(o.m_bFilter + o.m_bCountColourPages + o.m_bCountSpaces + o.m_bKeywords, 0);
    EXPECT_EQ(o.m_nThresholdWords + o.m_nCountNPages, 0);
    // These five can be turned on by a line but not off by its absence, so a switch set before
    // loading stays set.
    EXPECT_EQ(o.m_bNoSplash + o.m_bValidate + o.m_bAutoRemove + o.m_bAutoClearBulk + o.m_bCountWords, 5);

    // With a file present, a text whose key is missing is kept as well; just the reader path is
    // replaced.
    TempWorkFolder::WriteFile("setup.ini", "ACROBATPATH;/bin/reader\r\n");
    EXPECT_EQ(o.LoadSettings(), 0);
    EXPECT_EQ(o.m_strAcrobatPath, "/bin/reader");
    EXPECT_EQ(o.m_strInventoryPath, "/kept");
    EXPECT_EQ(o.m_bCountWords, 1);

    std::filesystem::remove("setup.ini");
    std::filesystem::create_directory("setup.ini");  // not a file: not read
    // A directory of that name gives the same result as no file, rather than an empty set of lines
    // and a 0.
    EXPECT_EQ(o.LoadSettings(), -2);
}

TEST_F(SetupIniTest, AFileThatCannotBeReplacedIsReportedAndLeftAsItWas) {
    std::filesystem::create_directory("setup.ini");
    // A directory cannot be replaced by a file, so the save fails with one message and must not
    // remove what is there.
    EXPECT_EQ(options.SaveSettings(ui), -2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kCannotWrite);
    EXPECT_EQ(ui.messages[0].style, unsigned(MB_OK));
    EXPECT_TRUE(std::filesystem::is_directory("setup.ini"));

    if (geteuid() == 0) return;  // root may write a read-only file
    std::filesystem::remove("setup.ini");
    TempWorkFolder::WriteFile("setup.ini", "SPLASH\r\n");
    // Owner-read becomes the only permission. Replacing a file by renaming another over it depends
    // on the folder's permissions, not on the file's, so a save that works this way has to check
    // the file itself to respect the read-only mark.
    std::filesystem::permissions("setup.ini", std::filesystem::perms::owner_read);
    EXPECT_EQ(options.SaveSettings(ui), -2);
    // The list was not cleared, so this is the first message plus one more.
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(TempWorkFolder::ReadFile("setup.ini"), "SPLASH\r\n");
}

TEST_F(SetupIniTest, AWriteErrorKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TempWorkFolder::WriteFile("setup.ini", "SPLASH\r\n");
    // Pushes the output far beyond the 100-byte limit set below, so the write is bound to fail
    // partway.
    options.m_strDosScript = std::string(4096, 'x');

    // Files may not grow beyond 100 bytes while SaveSettings runs.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    small.rlim_cur = 100;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that SaveSettings can handle.
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = options.SaveSettings(ui);
    // The limit applies to the whole process, so it is lifted before any further check; a failure
    // report sent to a log file would otherwise be cut as well.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(result, -2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kCannotWrite);
    EXPECT_EQ(TempWorkFolder::ReadFile("setup.ini"), "SPLASH\r\n");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    // The one entry is "setup.ini" itself. A second would be a partly written file left behind by
    // the failed save.
    EXPECT_EQ(files, 1);
}
