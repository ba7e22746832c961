// The folder chooser: checking a typed folder, offering to create it, and
// the dialog's edit box, tree and OK button.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/list/folder_chooser.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// The typed path goes into the expected text unchanged, so an empty path gives four line breaks in
// a row.
std::string Invalid(const std::string& path) { return "The folder:\n\n" + path + "\n\nis invalid. Please reenter."; }
std::string NotCreated(const std::string& path) {
    return "The folder:\n\n" + path + "\n\ncan not be created. Please double check.";
}
// Besides the wording, this text is how the table below tells the question from a warning, so it
// must match the application's text to the letter.
std::string Question(const std::string& path) {
    return "The folder:\n\n" + path + "\n\ndoes not exist. Do you want the folder to be created?";
}

}  // namespace

// Each row states the whole outcome for one path: return value, messages in order, and what is on
// disk afterwards. No two rows share a path, so the folder made by the "made" row cannot affect
// another.
TEST(ValidateFolder, Table) {
    TempWorkFolder dir;
    fs::create_directory(dir / "exists");
    dir.Write("file.txt", "x");
    // A parent where no folder can be made: read-only for a normal user;
    // root may write anywhere, so it gets a file system that refuses.
    std::string lockedParent = dir / "locked";
    fs::create_directory(lockedParent);
    // Without the write permission nothing can be created inside. The execute permission has to
    // stay: without it a normal user could not even look up a name there, and the existence checks
    // would fail with an error instead of finding nothing.
    fs::permissions(lockedParent, fs::perms::owner_read | fs::perms::owner_exec);
    std::string underLocked = geteuid() == 0 ? "/proc/tallyleaf-no-such-folder" : lockedParent + "/new";

    struct Case {
        std::string path;
        int answer;  // to the creation question, 0 when none is expected
        int result;
        std::vector<std::string> messages;
        // Compared with plain existence at the end, so it is also true for the rows whose path was
        // there from the start.
        bool createdAfter;
    };
    // The "no/parent" row shows that only the last part of a path gets created: "no" is missing,
    // so even a Yes ends in FOLDER_NOT_CREATED and a second message.
    const Case cases[] = {
        {"", 0, FOLDER_INVALID, {Invalid("")}, false},
        {"relative/dir", 0, FOLDER_INVALID, {Invalid("relative/dir")}, false},
        {dir / "exists", 0, FOLDER_OK, {}, true},
        {dir / "file.txt", 0, FOLDER_OK, {}, true},  // a file passes the existence test
        {dir / "made", IDYES, FOLDER_OK, {Question(dir / "made")}, true},
        {dir / "declined", IDNO, FOLDER_DECLINED, {Question(dir / "declined")}, false},
        {dir / "no/parent", IDYES, FOLDER_NOT_CREATED, {Question(dir / "no/parent"), NotCreated(dir / "no/parent")},
         false},
        {underLocked, IDYES, FOLDER_NOT_CREATED, {Question(underLocked), NotCreated(underLocked)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh interface per row keeps the messages and unused answers of one row out of the
        // next.
        ScriptedUserInterface ui;
        if (c.answer) ui.answers.push_back(c.answer);
        EXPECT_EQ(ValidateFolder(ui, c.path), c.result);
        std::vector<std::string> shown;
        for (const auto& m : ui.messages) {
            shown.push_back(m.text);
            EXPECT_EQ(m.caption, "");  // the application's name
            // Anything that is not the question must be a warning with just OK. An unexpected text
            // still fails below, where the whole list is compared.
            bool question = m.text == Question(c.path);
            EXPECT_EQ(m.style, question ? unsigned(MB_YESNO | MB_ICONQUESTION) : unsigned(MB_OK | MB_ICONWARNING));
        }
        EXPECT_EQ(shown, c.messages);
        EXPECT_EQ(fs::exists(c.path), c.createdAfter);
    }
}

// The actions are stored under the chooser's template id before the dialog opens and run while it
// is open, so what they capture by reference must outlive the call that opens it.
class FolderChooserDialog : public ::testing::Test {
protected:
    TempWorkFolder dir;
    ScriptedUserInterface ui;
    void Script(std::function<void(ScriptedDialog&)> actions) {
        ui.dialogActions[ids::IDD_FOLDER_CHOOSER] = std::move(actions);
    }
};

TEST_F(FolderChooserDialog, TheEditBoxFollowsTheTreeAndOkNeedsText) {
    // Goes in as the initial selection and comes back as the accepted path.
    std::string folder = dir.Path();
    Script([&](ScriptedDialog& d) {
        EXPECT_EQ(d.caption, "Directory...");
        EXPECT_EQ(d.GetItemText(ids::IDC_FOLDER_PROMPT), "Please choose your directory...");
        EXPECT_EQ(d.GetItemText(ids::IDC_FOLDER_EDIT), dir.Path());  // the initial folder is selected
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.Type(ids::IDC_FOLDER_EDIT, "");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        // Neither closing nor a message is allowed here: an empty text must not get as far as the
        // folder check, which would call it invalid.
        d.PressEnter();  // like the disabled OK: nothing happens
        EXPECT_FALSE(d.Ended());
        EXPECT_TRUE(ui.messages.empty());
        d.Type(ids::IDC_FOLDER_EDIT, "/");
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.Type(ids::IDC_FOLDER_TREE, "/usr");  // a selection in the tree
        EXPECT_EQ(d.GetItemText(ids::IDC_FOLDER_EDIT), "/usr");
        d.Type(ids::IDC_FOLDER_TREE, "");  // an item without a folder
        EXPECT_EQ(d.GetItemText(ids::IDC_FOLDER_EDIT), "");
        EXPECT_FALSE(d.IsEnabled(IDOK));
        d.Type(ids::IDC_FOLDER_TREE, "/usr");
        d.Type(ids::IDC_FOLDER_EDIT, dir / "typed");  // the typed text wins over the tree
        // Queued before the click, because the question about the missing "typed" folder comes up
        // while OK is being handled.
        ui.answers.push_back(IDYES);
        d.Click(IDOK);
        EXPECT_TRUE(d.Ended());
    });
    ASSERT_TRUE(ChooseFolder(ui, "Directory...", folder));
    EXPECT_EQ(folder, dir / "typed");
    EXPECT_TRUE(fs::is_directory(folder));
}

// An empty starting path falls back to the process's current folder, in both the tree and the edit
// box, so OK works at once.
TEST_F(FolderChooserDialog, WithoutAFolderItStartsInTheCurrentFolder) {
    std::string folder;
    Script([&](ScriptedDialog& d) {
        EXPECT_EQ(d.GetItemText(ids::IDC_FOLDER_TREE), fs::current_path().string());
        EXPECT_EQ(d.GetItemText(ids::IDC_FOLDER_EDIT), fs::current_path().string());
        EXPECT_TRUE(d.IsEnabled(IDOK));
        d.Click(IDOK);
    });
    ASSERT_TRUE(ChooseFolder(ui, "Directory...", folder));
    EXPECT_EQ(folder, fs::current_path().string());
}

TEST_F(FolderChooserDialog, RefusedPathsKeepTheDialogOpenAndCancelChangesNothing) {
    std::string folder = "/start";
    Script([&](ScriptedDialog& d) {
        d.Type(ids::IDC_FOLDER_EDIT, "relative");
        d.Click(IDOK);
        EXPECT_FALSE(d.Ended());
        d.Type(ids::IDC_FOLDER_EDIT, dir / "missing");
        d.Click(IDOK);  // the creation question is answered No
        EXPECT_FALSE(d.Ended());
        EXPECT_FALSE(fs::exists(dir / "missing"));
        d.Click(IDCANCEL);
    });
    // The caller's path changes only when a folder is accepted; after two refusals and a Cancel it
    // is still "/start".
    EXPECT_FALSE(ChooseFolder(ui, "Directory...", folder));
    EXPECT_EQ(folder, "/start");
    // One message for each refused OK. Cancel adds none, although the edit box still holds a
    // missing folder.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, Invalid("relative"));
    EXPECT_EQ(ui.messages[1].text, Question(dir / "missing"));

    CFolderChooser closed("Directory...", "Please choose your directory...", "");
    ui.dialogActions.clear();  // closed without a choice
    // With no scripted action the dialog ends with -1, which is neither IDOK nor IDCANCEL, so
    // callers should compare with IDOK rather than test for non-zero.
    EXPECT_EQ(closed.DoModal(ui), -1);
}
