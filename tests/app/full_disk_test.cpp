// Every kind of file the program writes, on a file system that is full:
// the old file stays as it was and the failure is said.
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/core/command_words.h"
#include "app/core/environment/write_failures.h"
#include "resources/tallyleaf_ids.h"
#include "tests/app/count/count_test_support.h"
#include "tests/support/full_folder.h"

namespace fs = std::filesystem;

namespace {

// The current folder for code that writes by bare name.
class CurrentFolder {
public:
    // The old folder is recorded by the initializer, before the body changes to the new one.
    explicit CurrentFolder(const std::string& folder) : m_previous(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(m_previous); }

private:
    fs::path m_previous;
};

// Works with two folders: dir from CountTest has room for input files, while full holds the old
// outputs and has none. A test calls Prepare, lets the program write over those files, and ends
// with ExpectOldFilesKept.
class FullDiskTest : public CountTest {
protected:
    void SetUp() override {
        // Only the program's name, so no option from a command line takes part. The failures are
        // forgotten as well, so that AnyWriteFailed speaks for the running test alone.
        const char* none[] = {"/usr/bin/tallyleaf"};
        InitCommandWords(1, none);
        ForgetWriteFailures();
    }
    // Puts old files into the full folder, then fills it.
    void Prepare(const std::map<std::string, std::string>& files) {
        // The old files must be written before Fill, after which there is no room for them.
        for (const auto& [name, bytes] : files) full.Write(name, bytes);
        full.Fill();
        old = files;
    }
    void ExpectOldFilesKept() {
        for (const auto& [name, bytes] : old) EXPECT_EQ(TempDir::ReadFile(full / name), bytes) << name;
        // The second pass looks for names that were not there before, such as a half-written
        // temporary file. The .filler file is what takes up the room.
        for (const auto& entry : fs::directory_iterator(full.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(old.count(name) || name == ".filler") << "left behind: " << name;
        }
    }
    // Looks through all messages of the test so far, so a false answer means the text was not said
    // at any earlier step either.
    bool Said(const std::string& text, const std::string& caption) const {
        for (const auto& m : ui.messages)
            if (m.text == text && m.caption == caption) return true;
        return false;
    }

    FullFolder full;
    std::map<std::string, std::string> old;
};

TEST_F(FullDiskTest, SideReportsAndInventoryOfACount) {
    SKIP_WITHOUT_FULL_FOLDER(full);
    // Made in dir, since the full folder could not take it. The middle page has no text, so there
    // is something to put in the notext reports.
    const std::string pdf = TextFile("text.pdf", {{"beta alpha"}, {}, {"one"}});
    Prepare({{"notext_report.txt", "old summary\r\n"},
             {"text.pdf_words_per_page_report.txt", "1,99\r\n"},
             {"text.pdf_notext_report.txt", "7"},
             {"color_report.csv", "Filename,Color pages,Gray/BW pages\r\nold,1,1\r\n"},
             {"text.pdf_color_report.csv", "Page,Color,Gray/BW\r\n1,1,0\r\n"},
             {"text.pdf_words_inventory.csv", "\"old\",1\r\n"}});
    COptionsDlg& o = core.m_optionsDlg;
    o.m_bCountWords = 1;
    o.m_bCountColourPages = 1;
    // All three report paths lead to the full folder, where files of the reports' names already
    // lie.
    o.m_strWordsReportsPath = o.m_strColourReportPath = o.m_strInventoryPath = full.Path();
    core.AddFileRow(pdf, 1);
    core.OnCountFilesInList();

    EXPECT_EQ(core.List().GetItemText(0, COL_PAGES), "3");  // the count itself stands
    ExpectOldFilesKept();
    // Every report failed; the count says so once.
    int told = 0;
    // rfind with position 0 matches only at the start of the text, and each match adds 1 to the
    // sum.
    for (const auto& m : ui.messages) told += m.text.rfind("Unable to open file: " + full.Path() + "/", 0) == 0;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(AnyWriteFailed());
}

TEST_F(FullDiskTest, ReportsListScriptParametersAndSettings) {
    SKIP_WITHOUT_FULL_FOLDER(full);
    // The pieces of s.par are separate literals because a hex escape takes in every hex digit that
    // follows, and b and c are such digits.
    Prepare({{"r.csv", "old csv"}, {"r.txt", "old text"}, {"files.lst", "/old.pdf\r\r\n"},
             {"s.par", "a\xAC\xAC\xAC" "b\xAC\xAC\xAC" "c"}, {"export.txt", "old export"},
             {"Tallyleaf.sh", "echo old\n"}, {"setup.ini", "SPLASH\r\n"}});
    core.AddFileRow(dir.Write("a.pdf", "not a pdf"), 1);
    core.List().SetHighlighted(0, true);

    core.m_bCsvFromCommandLine = core.m_bTextFromCommandLine = true;
    core.WriteCsvReport(full / "r.csv");
    core.WriteTextReport(full / "r.txt");
    EXPECT_TRUE(Said("Can't write to " + (full / "r.csv"), "File Report Error"));
    EXPECT_TRUE(Said("Can't write to " + (full / "r.txt"), "File Report Error"));

    ui.saveAnswers = {full / "files.lst"};
    core.OnSaveFileListAs();
    EXPECT_TRUE(Said(full / "files.lst", "Can't write to lst file."));
    // A failed save must not be followed by the message of success.
    EXPECT_FALSE(Said(full / "files.lst", "List File Saved OK"));

    ui.saveAnswers = {full / "s.par"};
    // Runs when the scripting dialog opens. The popup's answer is put in place before the click
    // that opens the menu, which needs it at once.
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
        d.Type(ids::IDC_SCRIPT_TEXT, "echo [FILENAME]");
        d.popupAnswers.push_back(ids::ID_SAVE_SCRIPT_AS);
        d.Click(ids::IDC_SCRIPT_FILE_MENU);
        d.Click(ids::IDC_SCRIPT_CREATE_LIST);
    };
    // Second in line: the script's save takes s.par first, then the list export takes this path.
    ui.saveAnswers.push_back(full / "export.txt");
    core.ExecuteCommand(ids::ID_SCRIPT_ALL);
    EXPECT_TRUE(Said(full / "s.par", "Can't write to par file."));
    EXPECT_TRUE(Said("Can't write to " + (full / "export.txt"), "File Export Error"));
    EXPECT_FALSE(Said("File Saved!", ""));

    {
        // Tallyleaf.sh and setup.ini are written by bare name, so the full folder must be the
        // current one. The block's end restores the previous folder.
        CurrentFolder inFull(full.Path());
        ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) { d.Click(ids::IDC_SCRIPT_RUN); };
        core.ExecuteCommand(ids::ID_SCRIPT_ALL);
        EXPECT_TRUE(Said("Can't write to Tallyleaf.sh", "File Export Error"));
        EXPECT_EQ(core.m_optionsDlg.SaveSettings(ui), -2);
        EXPECT_TRUE(Said("Can't open setup.ini file for writing, permissions issue?.", ""));
    }
    // Checks the files of all the steps above together, so a failed write that damaged one of them
    // shows here under its name.
    ExpectOldFilesKept();
}

}  // namespace
