// Folder walks, dropped files and the removal of rows that are not PDF files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/list/pdf_name.h"
#include "app/core/list/scan_dlg.h"
#include "list_test_support.h"
#include "resources/tallyleaf_ids.h"

namespace fs = std::filesystem;

namespace {

// The walk reads the real file system, so every test gets its own tree on disk, with the entries
// that could mislead it: mixed case, a folder named like a PDF file, a pipe and links that lead
// back up.
class FolderScanTest : public ::testing::Test, public ListCoreTest {
protected:
    // top/
    //   b.pdf  A.PDF  scan.Pdf  a.pdf.bak  readme.txt  .draft.pdf  pipe.pdf (FIFO)
    //   x.pdf/        inner.pdf
    //   .git/         hidden.pdf
    //   sub/          c.pdf  deep/d.pdf  loop -> ..  up -> top
    //   broken.pdf -> missing
    void SetUp() override {
        top = dir / "top";
        // The empty string makes "top" itself.
        for (const char* d : {"", "/x.pdf", "/.git", "/sub", "/sub/deep"}) fs::create_directories(top + d);
        // The content is 9 bytes long with its line break, which is the file size the walk test
        // expects in each row.
        for (const char* f : {"/b.pdf", "/A.PDF", "/scan.Pdf", "/a.pdf.bak", "/readme.txt", "/.draft.pdf",
                              "/x.pdf/inner.pdf", "/.git/hidden.pdf", "/sub/c.pdf", "/sub/deep/d.pdf"})
            TempDir::WriteFile(top + f, "%PDF-1.4\n");
        // Opening a FIFO for reading normally blocks until someone writes to it, so a walk that
        // opened this one would hang the test.
        ASSERT_EQ(::mkfifo((top + "/pipe.pdf").c_str(), 0644), 0);
        // Both links lead back to "top", one by a relative and one by an absolute target. A walk
        // that followed either would find the same files again and again.
        fs::create_directory_symlink("..", top + "/sub/loop");
        fs::create_directory_symlink(top, top + "/sub/up");
        fs::create_symlink(top + "/missing", top + "/broken.pdf");
    }
    std::string top;
};

}  // namespace

// The expected order is by character code, "." before "A" before "b", whatever order the file
// system returns. Left out are the names not ending in ".pdf", the pipe, the broken link, the
// contents of ".git" and all that lies behind the two links. The hidden file ".draft.pdf" does
// count.
TEST_F(FolderScanTest, WalkAddsPdfFilesInARepeatableDepthFirstOrder) {
    struct Case {
        int subFolders;
        std::string folder;
        std::vector<std::string> expected;
    } cases[] = {
        {0, top, {top + "/.draft.pdf", top + "/A.PDF", top + "/b.pdf", top + "/scan.Pdf"}},
        {1, top,
         {top + "/.draft.pdf", top + "/A.PDF", top + "/b.pdf", top + "/scan.Pdf", top + "/sub/c.pdf",
          top + "/sub/deep/d.pdf", top + "/x.pdf/inner.pdf"}},
        // A folder given with its trailing "/" gets no doubled one.
        {0, top + "/sub/", {top + "/sub/c.pdf"}},
        {1, dir / "missing", {}},
        {1, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " sub-folders " + std::to_string(c.subFolders));
        // The core is shared by all rows of the table, so the paths of the last walk must go
        // first.
        List().DeleteAllItems();
        core.m_bScanSubFolders = c.subFolders;
        core.ScanDirectory(c.folder);
        EXPECT_EQ(Paths(), c.expected);
        for (int row = 0; row < List().GetItemCount(); ++row) {
            EXPECT_EQ(List().GetItemText(row, COL_USE), "Yes");
            EXPECT_EQ(List().GetItemText(row, COL_FILESIZE), "9");
            EXPECT_EQ(List().GetItemText(row, COL_STATUS), "Ready.");
        }
        // The separate counter has to agree with the list after each walk, also when a missing or
        // empty folder adds nothing and it must be back at 0.
        EXPECT_EQ(core.m_nItemCount, static_cast<int>(c.expected.size()));
        EXPECT_FALSE(core.IsBusy());
    }
}

TEST_F(FolderScanTest, ScanWindowShowsEachFolderAndStopEndsEveryLevel) {
    core.m_bScanSubFolders = 1;
    CScanDlg scanDlg(ui);
    // The core only borrows this window, which lives on the test's stack. The pointer is cleared
    // after the walk because the core outlives the window.
    core.m_pScanDlg = &scanDlg;
    ASSERT_EQ(ui.modeless.size(), 1u);
    EXPECT_EQ(ui.modeless[0]->templateId, ids::IDD_SCAN);
    // Stop once the walk is inside "sub" and has added its file.
    ui.onPump = [&] {
        // Five rows are the four files of "top" plus "sub/c.pdf", so Stop arrives before
        // "sub/deep" is entered.
        if (!ui.modeless.empty() && core.List().GetItemCount() == 5) ui.modeless[0]->onCommand(ids::IDC_SCAN_STOP);
    };
    core.ScanDirectory(top);
    core.m_pScanDlg = nullptr;
    EXPECT_TRUE(scanDlg.IsStopped());
    // Stopping only hides the window. It stays in the interface's list until its owner is
    // destroyed, which is why it can still be read here.
    EXPECT_TRUE(ui.modeless[0]->hidden);
    EXPECT_EQ(scanDlg.Directory(), top + "/sub");
    EXPECT_EQ(ui.modeless[0]->texts[ids::IDC_SCAN_DIRECTORY], top + "/sub");
    // Rows added before Stop stay; no further entry of any level is handled.
    EXPECT_EQ(Paths(), (std::vector<std::string>{top + "/.draft.pdf", top + "/A.PDF", top + "/b.pdf",
                                                 top + "/scan.Pdf", top + "/sub/c.pdf"}));
}

// A path dropped directly is not judged by its name: the text file and the pipe get rows, though a
// walk skips both. The missing file gets none. "x.pdf" is a folder and is walked like "sub", and
// with sub-folders off "deep/d.pdf" stays out.
TEST_F(FolderScanTest, DropAddsFilesWhateverTheirNameAndWalksFolders) {
    core.m_bScanSubFolders = 0;
    core.OnDropFiles({top + "/readme.txt", dir / "gone.pdf", top + "/sub", top + "/pipe.pdf", top + "/x.pdf"});
    EXPECT_EQ(Paths(), (std::vector<std::string>{top + "/readme.txt", top + "/sub/c.pdf", top + "/pipe.pdf",
                                                 top + "/x.pdf/inner.pdf"}));
    EXPECT_EQ(List().GetItemText(2, COL_FILESIZE), "0");  // a FIFO is never opened
    EXPECT_TRUE(ui.modeless.empty());                      // each Scan window went with its walk
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FolderScanTest, DropWithStopInFirstFolderStillWalksTheNext) {
    core.m_bScanSubFolders = 0;
    int windows = 0;
    ui.onPump = [&] {
        // The counter lets Stop through just once. When the second window opens, the list still
        // holds the one row from the first walk, so without the counter the same condition would
        // stop the second walk too, before "c.pdf" is added.
        if (ui.modeless.size() == 1 && core.List().GetItemCount() == 1 && windows++ == 0)
            ui.modeless[0]->onCommand(ids::IDC_SCAN_STOP);
    };
    core.OnDropFiles({top, top + "/sub"});
    EXPECT_EQ(Paths(), (std::vector<std::string>{top + "/.draft.pdf", top + "/sub/c.pdf"}));
}

// The rows show a rule based on length: an empty name fails, names of one to three characters pass
// whatever they are, and from four characters on the name must end in ".pdf" in any case. So "pdf"
// passes while "xpdf" does not.
TEST(PdfName, Table) {
    struct Case {
        const char* text;
        bool pdf;
    } cases[] = {{"", false}, {"a", true}, {"abc", true}, {".pdf", true}, {"x.PDF", true},
                 {"x.Pdf", true}, {"x.pdf.bak", false}, {"x.txt", false}, {"pdf", true}, {"xpdf", false}};
    for (const Case& c : cases) EXPECT_EQ(IsPdfName(c.text), c.pdf) << c.text;
}

// Three of the five rows go: the text file, the row with an empty name and the ".pdf.bak" file.
// Either setting alone silences the box, but the removal is the same in all cases.
TEST_F(FolderScanTest, RemoveNonPdfShowsTheCountUnlessAutoRemoveOrQuiet) {
    struct Case {
        int autoRemove;
        bool noMessage;
        bool box;
    } cases[] = {{0, false, true}, {1, false, false}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.autoRemove) + " " + std::to_string(c.noMessage));
        List().DeleteAllItems();
        ui.messages.clear();
        AddRows(COL_FILENAME, {"/a/Report.PDF", "/a/notes.txt", "", "/a/b.pdf", "/a/c.pdf.bak"});
        core.m_optionsDlg.m_bAutoRemove = c.autoRemove;
        core.m_bNoRemovalMessage = c.noMessage;
        core.OnRemoveNonPdf();
        EXPECT_EQ(Paths(), (std::vector<std::string>{"/a/Report.PDF", "/a/b.pdf"}));
        // Stops the test on a wrong count, since the first message is read next.
        ASSERT_EQ(ui.messages.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(ui.messages[0].text, "3 file(s) removed from list.");
        }
    }
    // The box shows a count of 0 too.
    core.m_optionsDlg.m_bAutoRemove = 0;
    core.m_bNoRemovalMessage = false;
    // Only the two PDF rows of the last case are left, so nothing is removed. That case showed no
    // box, so the single message comes from this call.
    core.OnRemoveNonPdf();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "0 file(s) removed from list.");
}

TEST_F(FolderScanTest, ScanCommandClearsOnRequestAndRemembersTheFolder) {
    std::string seenInitial = "unset";
    // Captured by reference, so changing it later steers the second scan through the same dialog
    // action.
    std::string answer = top + "/sub";
    ui.dialogActions[ids::IDD_FOLDER_CHOOSER] = [&](ScriptedDialog& d) {
        seenInitial = d.GetItemText(ids::IDC_FOLDER_TREE);
        d.Type(ids::IDC_FOLDER_EDIT, answer);
        d.Click(IDOK);
    };
    AddRows(COL_FILENAME, {"/old/notes.txt"});
    // An arbitrary mark that must survive the clearing of the list.
    core.m_lTotalPages = 5;
    core.m_optionsDlg.m_bAutoClearBulk = 1;
    EXPECT_TRUE(core.ExecuteCommand(ids::ID_SCAN_DIRECTORIES));
    EXPECT_EQ(seenInitial, fs::current_path().string());  // no folder chosen yet
    EXPECT_EQ(Paths(), (std::vector<std::string>{top + "/sub/c.pdf"}));
    EXPECT_EQ(core.m_lTotalPages, 5);  // the bulk clear leaves the totals
    EXPECT_EQ(core.m_strLastFolder, top + "/sub");
    EXPECT_TRUE(ui.modeless.empty());

    // A folder without PDF files still empties the list; the next chooser
    // opens on the folder chosen last.
    fs::create_directory(dir / "empty");
    answer = dir / "empty";
    core.OnScanDirectories();
    EXPECT_EQ(seenInitial, top + "/sub");
    EXPECT_EQ(List().GetItemCount(), 0);
}

// Giving up the chooser skips the walk but not the clean-up after it: the text file's row goes
// without a box, and no folder is remembered.
TEST_F(FolderScanTest, CancelledScanStillRemovesNonPdfRowsWithAutoRemove) {
    AddRows(COL_FILENAME, {"/a/keep.pdf", "/a/notes.txt"});
    core.m_optionsDlg.m_bAutoRemove = 1;
    core.OnScanDirectories();  // no dialog action: cancelled
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/a/keep.pdf"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.modeless.empty());
    EXPECT_EQ(core.m_strLastFolder, "");
}
