// List files: the bytes written, the line ends read, and the four commands.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/core/list/list_file_format.h"
#include "list_test_support.h"

namespace {

// Checks list files in both directions: ParseListFile on raw bytes, and the core's save, load and
// append commands on files in a temporary folder. A row is saved as its path, with "~" in front
// when it is not in use, and ended by CR CR LF; reading turns a line back into a path and a use
// flag. File dialogs are answered in advance through ui.saveAnswers and ui.openAnswers, and boxes
// and title are read back from ui. Entries turns the parsed entries into pairs so that whole lists
// can be compared.
class ListFilesTest : public ::testing::Test, public ListCoreTest {
protected:
    std::vector<std::string> Uses() const { return Column(COL_USE); }
};

std::vector<std::pair<std::string, bool>> Entries(const std::string& bytes) {
    std::vector<std::pair<std::string, bool>> out;
    for (const ListFileEntry& e : ParseListFile(bytes)) out.emplace_back(e.path, e.use);
    return out;
}

}  // namespace

// One rule fits the line ends below: LF or CR LF ends a line, an empty line is dropped, and then
// one CR at the end of the line is taken off. So "\r\n" is empty and gives nothing, while "\r\r\n"
// leaves a CR on the line and gives an entry with an empty path.
TEST(ListFileFormat, LineEndsAndMarksReadAlike) {
    using E = std::vector<std::pair<std::string, bool>>;
    const std::string longPath(300, 'p');
    struct Case {
        const char* name;
        std::string bytes;
        E entries;
    } cases[] = {
        {"CR CR LF", "~/a/one.pdf\r\r\n/b/two.pdf\r\r\n", {{"/a/one.pdf", false}, {"/b/two.pdf", true}}},
        {"CR LF", "/a.pdf\r\n/b.pdf\r\n", {{"/a.pdf", true}, {"/b.pdf", true}}},
        {"LF", "/a.pdf\n/b.pdf\n", {{"/a.pdf", true}, {"/b.pdf", true}}},
        {"no last line end", "/a.pdf\n/b.pdf", {{"/a.pdf", true}, {"/b.pdf", true}}},
        {"empty lines passed over", "\n\r\n/a.pdf\n\n", {{"/a.pdf", true}}},
        {"lone CR is an empty path", "\r\r\n", {{"", true}}},
        {"tilde alone", "~\r\r\n", {{"", false}}},
        {"blanks kept", "   \n", {{"   ", true}}},
        {"Ctrl-Z ends the input", "/a.pdf\n\x1a/b.pdf\n", {{"/a.pdf", true}}},
        {"a long line stays one entry", longPath + "\r\r\n", {{longPath, true}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Entries(c.bytes), c.entries) << c.name;
}

TEST_F(ListFilesTest, SaveWritesExactBytesAndLoadGivesTheSameRows) {
    const std::string longPath = "/" + std::string(299, 'q');
    AddRows(COL_FILENAME, {"/a/one.pdf", "/b/two.pdf", "~starts with tilde.pdf", longPath});
    // Row 0 gets the mark in the file. The status and page count of row 1 are set to show that a
    // list file does not carry them.
    List().SetItemText(0, COL_USE, "No");
    List().SetItemText(1, COL_STATUS, "Done");
    List().SetItemText(1, COL_PAGES, "12");
    std::string file = dir / "saved.lst";
    ui.saveAnswers = {file};
    core.OnSaveFileListAs();
    // Row 2 is in use and gets no mark, so its line begins with the tilde of its own name.
    EXPECT_EQ(TempDir::ReadFile(file), "~/a/one.pdf\r\r\n/b/two.pdf\r\r\n~starts with tilde.pdf\r\r\n" + longPath + "\r\r\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "List File Saved OK");
    EXPECT_EQ(ui.messages[0].text, file);
    EXPECT_EQ(ui.title, "Tallyleaf v4.01  [" + file + "]");

    // The core still holds the four saved rows, so finding four and not eight afterwards shows
    // that loading replaces the list.
    ui.openAnswers = {file};
    core.OnLoadFileList();
    // A "Yes" row whose path began with "~" comes back as "No" without it.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/a/one.pdf", "/b/two.pdf", "starts with tilde.pdf", longPath}));
    EXPECT_EQ(Uses(), (std::vector<std::string>{"No", "Yes", "No", "Yes"}));
    EXPECT_EQ(Column(COL_STATUS), (std::vector<std::string>(4, "Ready.")));
    EXPECT_EQ(Column(COL_PAGES), (std::vector<std::string>(4, "")));
    EXPECT_EQ(core.m_nItemCount, 4);
}

TEST_F(ListFilesTest, ANameWithALineEndIsLeftOutNeverSplit) {
    // Written as it stands, the second name would read back as three entries, one of them not in
    // use, and the Ctrl-Z name would end the reading there and lose the rows after it.
    AddRows(COL_FILENAME, {"/a.pdf", "/evil\n~/a.pdf\n/tmp/never-added.pdf", "/cr\r\nlf.pdf", "/stop\x1a.pdf",
                           "/lone\rcr.pdf", "/ends in cr\r"});
    std::string file = dir / "saved.lst";
    ui.saveAnswers = {file};
    core.OnSaveFileListAs();
    // The box naming the rows left out comes before the one that reports the save.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "File names with a line break cannot be kept in a list file; left out:\n"
                                   "/evil\n~/a.pdf\n/tmp/never-added.pdf\n/cr\r\nlf.pdf\n/stop\x1a.pdf");
    EXPECT_EQ(ui.messages[1].caption, "List File Saved OK");

    ui.openAnswers = {file};
    core.OnLoadFileList();
    // A CR without an LF after it survives: "/ends in cr\r" is written with three CRs before the
    // LF, and reading takes off CR LF and one more CR, which leaves the name's own.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/a.pdf", "/lone\rcr.pdf", "/ends in cr\r"}));
    EXPECT_EQ(Uses(), (std::vector<std::string>(3, "Yes")));
}

TEST_F(ListFilesTest, LoadKeepsTheListWhenCancelledAndAppendAddsAfterIt) {
    std::string first = dir.Write("first.lst", "/1.pdf\r\n"), second = dir.Write("second.lst", "/2.pdf\n~/3.pdf\n");
    AddRows(COL_FILENAME, {"/kept.pdf"});
    // An empty answer stands for a cancelled file dialog.
    ui.openAnswers = {""};
    core.OnLoadFileList();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/kept.pdf"}));

    // The answers are used in order, the first by the load and the second by the append, which
    // also makes the appended file the current list file.
    ui.openAnswers = {first, second};
    core.OnLoadFileList();
    core.OnAppendFileList();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/1.pdf", "/2.pdf", "/3.pdf"}));
    EXPECT_EQ(core.m_strListFile, second);
    EXPECT_EQ(ui.title, "Tallyleaf v4.01  [" + second + "]");
}

TEST_F(ListFilesTest, UnreadableListFileShowsItsBoxAndAddsNothing) {
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // blocking open would hang the test.
    std::string fifo = dir / "pipe.lst";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& name : {dir / "missing.lst", dir.Path(), fifo}) {
        SCOPED_TRACE(name);
        ui.messages.clear();
        core.ReadListFile(name);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].caption, "Can't read list file.");
        EXPECT_EQ(ui.messages[0].text, name);
        EXPECT_EQ(ui.title, "Tallyleaf v4.01  [" + name + "]");  // the name shows all the same
        EXPECT_EQ(List().GetItemCount(), 0);
    }
}

TEST_F(ListFilesTest, SaveWithoutRowsOrNameAndAFailedWrite) {
    core.OnSaveFileList();
    core.OnSaveFileListAs();
    ASSERT_EQ(ui.messages.size(), 2u);
    // Both commands meet the empty list before a name matters, so they show the same box and
    // m_strListFile stays empty.
    for (const auto& m : ui.messages) {
        EXPECT_EQ(m.text, "No Files to Save");
        EXPECT_EQ(m.caption, "Save Error!");
    }
    EXPECT_EQ(core.m_strListFile, "");

    AddRows(COL_FILENAME, {"/a.pdf"});
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // With no list file name the save goes to default.lst in the current folder, so the test steps
    // into its temporary folder first and steps back before that folder is removed.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    ui.messages.clear();
    core.OnSaveFileList();
    EXPECT_EQ(TempDir::ReadFile(dir / "default.lst"), "/a.pdf\r\r\n");
    EXPECT_EQ(ui.title, "Tallyleaf v4.01  [default.lst]");
    ASSERT_EQ(::chdir(previous), 0);

    // A folder that does not exist: the failure is reported, not "Saved OK".
    ui.messages.clear();
    // The name is set directly, so OnSaveFileList has one to use and goes straight to the write
    // that fails.
    core.m_strListFile = dir / "no/such/folder.lst";
    core.OnSaveFileList();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Can't write to lst file.");
    EXPECT_EQ(ui.messages[0].text, core.m_strListFile);
}
