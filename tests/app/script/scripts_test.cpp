// Script parameter files, the Scripting dialog and the script engine.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/script/parameters_file.h"
#include "app/core/script/script_engine.h"
#include "app/core/tallyleaf_core.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// Expands a script for one fixed row in list mode, where values go in as they are, without shell
// quoting. The page count is passed as text because a row that has not been counted has an empty
// cell.
std::string Expand(const std::string& script, const std::string& pages) {
    ScriptRowValues row;
    row.path = "/data/in/test.pdf";
    row.pages = pages;
    std::string out;
    ScriptExpander(script, ScriptMode::CreateList).ExpandRow(row, out);
    return out;
}

}  // namespace

TEST(ScriptEngine, SteppingOfATwelvePageRow) {
    // Each pass ends with a blank and CR LF. With a step of 5 the passes start at 1, 6 and 11, and
    // the last end is held at the page count: 11-12, not 11-15. Going backwards there is no such
    // limit: the last pass starts at 2 and ends at -2, which prints as "2--2". [PAGECOUNT] repeats
    // the script like [INTCOUNT], while [COUNT] alone gives a single pass.
    struct Case {
        const char* script;
        const char* expected;
    } cases[] = {
        {"[INTCOUNT]", "1 \r\n2 \r\n3 \r\n4 \r\n5 \r\n6 \r\n7 \r\n8 \r\n9 \r\n10 \r\n11 \r\n12 \r\n"},
        {"[INTCOUNT][REVERSE]", "12 \r\n11 \r\n10 \r\n9 \r\n8 \r\n7 \r\n6 \r\n5 \r\n4 \r\n3 \r\n2 \r\n1 \r\n"},
        {"[INTCOUNT]-[INTCOUNTEND][ADDINTCOUNT+5]", "1-5 \r\n6-10 \r\n11-12 \r\n"},
        {"[INTCOUNT]-[INTCOUNTEND][REVERSE][ADDINTCOUNT-3]", "12-8 \r\n7-3 \r\n2--2 \r\n"},
        {"[INTCOUNTEND][ADDINTCOUNT+5]", "1 \r\n"},  // no [INTCOUNT]: one pass
        {"p[PAGECOUNT]", "p1 \r\np2 \r\np3 \r\np4 \r\np5 \r\np6 \r\np7 \r\np8 \r\np9 \r\np10 \r\np11 \r\np12 \r\n"},
        {"[ADDINTCOUNT+05]x", "[ADDINTCOUNT+05]x \r\n"},  // reads 5, removes only "[ADDINTCOUNT+5]"
        {"a\\r\\nb [COUNT]", "a\r\nb 12 \r\n"},
        {"", "\r\n"},  // an empty script: a bare line end per pass
        {"[FILETITLE]|[FILETITLENOEXT]|[FILEPATH]", "test.pdf|test|/data/in/ \r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.script, "12"), c.expected) << c.script;
    EXPECT_EQ(Expand("[INTCOUNT]", ""), "");  // not counted yet: no pass at all
    // Without a page placeholder there is still one pass, with nothing in place of [COUNT].
    EXPECT_EQ(Expand("[COUNT]x", ""), "x \r\n");
}

TEST(ScriptEngine, PassesThatCannotMoveOnEnd) {
    // "*" is no number to step by: the first pass is written, with the placeholder left in it, and
    // the loop stops.
    EXPECT_EQ(Expand("[INTCOUNT][ADDINTCOUNT+*]", "12"), "1[ADDINTCOUNT+*] \r\n");
    // A step that does not lead forward ends after the first pass instead of repeating for ever.
    EXPECT_EQ(Expand("[INTCOUNT][ADDINTCOUNT-1]", "3"), "1 \r\n");
    // A positive step works against [REVERSE]; the passes end after two here and do not run on.
    EXPECT_EQ(Expand("[INTCOUNT][REVERSE][ADDINTCOUNT+3]", "4"), "4 \r\n3 \r\n");
}

TEST(ScriptEngine, ValuesAreNotExpandedAgain) {
    ScriptRowValues row;
    // The path itself looks like placeholders. Were the result read a second time, [COUNT] would
    // turn into 3 and [PAGECOUNT] would repeat the line.
    row.path = "/x/[PAGECOUNT][COUNT].pdf";
    row.pages = "3";
    std::string out;
    ScriptExpander("[FILENAME]", ScriptMode::CreateList).ExpandRow(row, out);
    EXPECT_EQ(out, "/x/[PAGECOUNT][COUNT].pdf \r\n");
}

TEST(ScriptEngine, LongRunsOfBracketsAndLineBreaksAreCutInOnePass) {
    // Read again from each "[" to the "]" at the end, or moved on at each
    // line break, these take hours; cut in one pass, a moment.
    const std::string brackets(8 << 20, '[');
    // Only the last "[" opens the placeholder. The 8388608 brackets before it and the extra "]"
    // after it are plain text.
    EXPECT_EQ(Expand(brackets + "[COUNT]]", "3"), brackets + "3] \r\n");
    std::string breaks;
    // Four characters each, a written-out \r\n that the expansion turns into the two bytes CR LF.
    for (int i = 0; i < (1 << 20); ++i) breaks += "\\r\\n";
    // Two bytes for each of the 1048576 breaks, plus four for "3", the blank and the closing CR
    // LF.
    EXPECT_EQ(Expand(breaks + "[COUNT]", "3").size(), (2u << 20) + 4);
}

// Runs the commands through the core, with the dialog and the save box answered from a script, in
// a work folder of its own.
class ScriptCommandTest : public ::testing::Test {
protected:
    TempWorkFolder folder;
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};

    void AddRow(const std::string& path, const std::string& pages, bool highlight) {
        int row = core.List().InsertItem(core.List().GetItemCount(), "Yes");
        core.List().SetItemText(row, COL_FILENAME, path);
        core.List().SetItemText(row, COL_PAGES, pages);
        core.List().SetHighlighted(row, highlight);
    }
    // Fills the three boxes and leaves with the given button. The action stays in place for later
    // openings, and its texts are copies, so temporaries may be passed.
    void DialogEndsWith(int button, const std::string& start, const std::string& script, const std::string& end) {
        ui.dialogActions[ids::IDD_SCRIPTING] = [=](ScriptedDialog& d) {
            d.Type(ids::IDC_SCRIPT_START, start);
            d.Type(ids::IDC_SCRIPT_TEXT, script);
            d.Type(ids::IDC_SCRIPT_END, end);
            d.Click(button);
        };
    }
};

TEST_F(ScriptCommandTest, CreateListWritesTheExpansionByteForByte) {
    AddRow("/a/x.pdf", "2", true);
    AddRow("/b/skipped.pdf", "1", false);
    // Highlighted but not counted: the row is still written, with nothing for [COUNT].
    AddRow("/c/y.pdf", "", true);
    DialogEndsWith(ids::IDC_SCRIPT_CREATE_LIST, "cd /tmp", "copy [FILENAME] /move/\\r\\nrem [COUNT]", "");
    ui.saveAnswers.push_back(folder / "list.txt");
    core.ExecuteCommand(ids::ID_SCRIPT_SELECTED_MENU);
    // The start text gets a plain CR LF, while each row's pass ends with a blank before it. That
    // is why the last line has two blanks after "rem": one from the script, one from the pass. The
    // empty end text adds no line, and the row that is not highlighted is missing.
    EXPECT_EQ(TempDir::ReadFile(folder / "list.txt"),
              "cd /tmp\r\ncopy /a/x.pdf /move/\r\nrem 2 \r\ncopy /c/y.pdf /move/\r\nrem  \r\n");
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "File Saved!");

    // Selected rows only: nothing highlighted, no dialog.
    for (int r = 0; r < core.List().GetItemCount(); ++r) core.List().SetHighlighted(r, false);
    // Forgets the dialog of the first command, so that the check below sees only the second.
    ui.dialogsRun.clear();
    core.ExecuteCommand(ids::ID_SCRIPT_SELECTED);
    EXPECT_TRUE(ui.dialogsRun.empty());
}

TEST_F(ScriptCommandTest, RunModeActsOnExactlyTheFileWhateverItsName) {
    fs::create_directory(folder / "in");
    fs::create_directory(folder / "out");
    // The last name also shows that placeholder text inside a name is not expanded in run mode.
    const std::vector<std::string> names = {"$(touch pwned).pdf", "a;b.pdf", "it's \"x\" $HOME.pdf", "plain.pdf",
                                            "[PAGECOUNT].pdf"};
    for (const std::string& n : names) {
        folder.Write("in/" + n, n);
        // No row is highlighted, since the command for all rows does not need it.
        AddRow(folder / ("in/" + n), "1", false);
    }
    // Unquoted, double-quoted and single-quoted placeholders all stay one word.
    DialogEndsWith(ids::IDC_SCRIPT_RUN, "set -e", "cp [FILENAME] out/ && cp \"[FILENAME]\" \"out/[FILETITLE].2\" && "
                   "echo '[FILETITLE]' >> names.txt", "echo done >> names.txt");
    core.ExecuteCommand(ids::ID_SCRIPT_ALL);
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    // Looks in the test's own current directory too, in case a command ran from there.
    EXPECT_FALSE(fs::exists("pwned"));
    std::string expectedNames;
    for (const std::string& n : names) {
        // The plain copy comes from the unquoted placeholder, the ".2" copy from the double-quoted
        // one and names.txt from the single-quoted one, so a failure tells which form broke.
        EXPECT_EQ(TempDir::ReadFile(folder / ("out/" + n)), n) << n;
        EXPECT_EQ(TempDir::ReadFile(folder / ("out/" + n + ".2")), n) << n;
        expectedNames += n + "\n";
    }
    // "done" stands once at the end: the end text runs a single time, after all rows.
    EXPECT_EQ(TempDir::ReadFile(folder / "names.txt"), expectedNames + "done\n");
    EXPECT_TRUE(fs::exists(folder / "Tallyleaf.sh"));
}

TEST_F(ScriptCommandTest, AFailedWriteIsReportedAndNothingRuns) {
    // A folder under the script file's name makes the write fail without depending on permissions.
    fs::create_directory(folder / "Tallyleaf.sh");  // cannot be opened for writing
    AddRow("/x.pdf", "1", true);
    DialogEndsWith(ids::IDC_SCRIPT_RUN, "", "touch ran", "");
    core.ExecuteCommand(ids::ID_SCRIPT_ALL);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Can't write to Tallyleaf.sh");
    EXPECT_EQ(ui.messages.back().caption, "File Export Error");
    EXPECT_FALSE(fs::exists(folder / "ran"));
}

TEST(ParametersFile, BytesAndSeparators) {
    ScriptTexts texts{"cd x", "copy a\r\nb", ""};
    // Three 0xAC bytes follow the start and the script, even when the end is empty, and CR LF is
    // stored as CR CR LF. The literals are split after \xAC because a following "c" would be read
    // as another hex digit.
    EXPECT_EQ(EncodeParametersFile(texts), "cd x\xAC\xAC\xAC" "copy a\r\r\nb\xAC\xAC\xAC");
    // Without a separator everything becomes the end text; with a single one the script is empty
    // and the rest is the end. The last case shows a limit of the format: a start text ending in
    // 0xAC gives four such bytes in a row, the first three are taken as the separator, and the
    // fourth comes back at the head of the script.
    struct Case {
        std::string bytes, start, script, end;
    } cases[] = {
        {"s\xAC\xAC\xAC" "a\r\r\nb\xAC\xAC\xAC" "e", "s", "a\r\nb", "e"},
        {"s\xAC\xAC\xAC" "tail", "s", "", "tail"},
        {"no separator", "", "", "no separator"},
        {"s\r\nt\xAC\xAC\xAC" "x\xAC\xAC\xAC", "s\nt", "x", ""},  // CR LF alone reads as LF
        {"s\xAC\xAC\xAC\xAC\xAC\xAC" "e", "s", "", "e"},                  // empty script
        {"s\xAC\xAC\xAC\xAC" "x\xAC\xAC\xAC" "e", "s", "\xAC" "x", "e"},    // script beginning with 0xAC
        {"a\xAC\xAC\xAC\xAC" "b\xAC\xAC\xAC" "c", "a", "\xAC" "b", "c"},    // start ending in it: the byte moves on
    };
    for (const Case& c : cases) {
        ScriptTexts t = DecodeParametersFile(c.bytes);
        EXPECT_EQ(t.start, c.start);
        EXPECT_EQ(t.script, c.script);
        EXPECT_EQ(t.end, c.end);
    }
}

// The dialog is used on its own here, without the core, so results and messages come from it
// directly.
class ScriptDialogTest : public ::testing::Test {
protected:
    TempWorkFolder folder;
    ScriptedUserInterface ui;
    CScriptDlg dlg{ui};
};

TEST_F(ScriptDialogTest, InsertReplacesTheSelection) {
    // s and e bound the selection, item is the chosen list entry, and the caret must land behind
    // the inserted text: 5 + 10 characters of "[FILENAME]" = 15. Entry 0 inserts \r\n as four
    // visible characters, hence 2 + 4 = 6. With no entry chosen (-1) the selection is just
    // removed.
    struct Case {
        std::string script;
        size_t s, e;
        int item;
        std::string expected;
        size_t caret;
    } cases[] = {
        {"abcdefgh", 5, 5, 3, "abcde[FILENAME]fgh", 15},
        {"abcdef", 2, 4, 0, "ab\\r\\nef", 6},
        {"", 0, 0, 12, "[ADDINTCOUNT+*]", 15},
        {"abcdef", 1, 3, -1, "adef", 1},
    };
    for (const Case& c : cases) {
        ScriptedDialog d(dlg);
        // The same dialog object serves all cases, so each round initialises it and types its own
        // text before selecting.
        dlg.OnInitDialog(d);
        d.Type(ids::IDC_SCRIPT_TEXT, c.script);
        d.Select(ids::IDC_SCRIPT_TEXT, c.s, c.e);
        d.SetListSelection(ids::IDC_SCRIPT_PLACEHOLDER, c.item);
        d.Click(ids::IDC_SCRIPT_INSERT);
        EXPECT_EQ(dlg.m_strScript, c.expected);
        EXPECT_EQ(d.Selection(ids::IDC_SCRIPT_TEXT).first, c.caret);
    }
}

TEST_F(ScriptDialogTest, AParametersFileNameWithALineBreakIsRefused) {
    // The name becomes the DOSSCRIPT line of the settings.
    const std::string name = folder / "x.par\nVALIDATE";
    // The file exists and is well formed, so only its name can be the reason for refusing to load
    // it.
    TempDir::WriteFile(name, "a\xAC\xAC\xAC" "b\xAC\xAC\xAC" "c");
    ui.saveAnswers.push_back(name);
    ui.openAnswers.push_back(name);
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
        for (int command : {ids::ID_SAVE_SCRIPT_AS, ids::ID_LOAD_SCRIPT}) {
            // The answer has to be queued before the click, because the click opens the menu that
            // takes it.
            d.popupAnswers.push_back(command);
            d.Click(ids::IDC_SCRIPT_FILE_MENU);
        }
        d.Click(ids::IDC_SCRIPT_EXIT);
    };
    dlg.DoModal();
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const auto& m : ui.messages) EXPECT_EQ(m.text, "Please enter a path without a line break.");
    // Neither command may keep the name or take over the texts of the file.
    EXPECT_EQ(dlg.m_strParFile, "");
    EXPECT_EQ(dlg.m_strScript, "");
}

TEST_F(ScriptDialogTest, AnEmptyScriptBoxSavedAndLoadedGivesBackTheSameFile) {
    const std::string name = folder / "empty.par";
    ui.saveAnswers.push_back(name);
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
        d.Type(ids::IDC_SCRIPT_START, "cd x");
        d.Type(ids::IDC_SCRIPT_END, "echo done");
        d.popupAnswers.push_back(ids::ID_SAVE_SCRIPT_AS);
        d.Click(ids::IDC_SCRIPT_FILE_MENU);
        d.Click(ids::IDC_SCRIPT_EXIT);
    };
    dlg.DoModal();
    const std::string saved = TempDir::ReadFile(name);
    // With an empty script the two separators touch: six 0xAC bytes in a row.
    ASSERT_EQ(saved, "cd x\xAC\xAC\xAC\xAC\xAC\xAC" "echo done");
    // Repeated so that a byte gained or lost on each trip would show up.
    for (int round = 0; round < 3; ++round) {
        ui.openAnswers.push_back(name);
        ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
            // Loading makes this the known file, so the plain Save after it writes back to the
            // same path without asking.
            for (int command : {ids::ID_LOAD_SCRIPT, ids::ID_SAVE_SCRIPT}) {
                d.popupAnswers.push_back(command);
                d.Click(ids::IDC_SCRIPT_FILE_MENU);
            }
            d.Click(ids::IDC_SCRIPT_EXIT);
        };
        dlg.DoModal();
        EXPECT_EQ(dlg.m_strEnd, "echo done");
        EXPECT_EQ(TempDir::ReadFile(name), saved) << "round " << round;
    }
}

TEST_F(ScriptDialogTest, ResultsSaveLoadAndTheParameterFileOfTheSettings) {
    // Esc drops the edits; Exit keeps them; Create List answers 55.
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
        d.Type(ids::IDC_SCRIPT_TEXT, "lost");
        d.PressEscape();
    };
    // Esc returns 0, Create List 55 and Enter 1; the caller tells the ways out apart by these.
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(dlg.m_strScript, "");
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
        d.Type(ids::IDC_SCRIPT_START, "start");
        d.Type(ids::IDC_SCRIPT_TEXT, "line1\r\nline2");
        d.Click(ids::IDC_SCRIPT_CREATE_LIST);
    };
    EXPECT_EQ(dlg.DoModal(), 55);

    // Save with no file known: the box with an empty text.
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
        // No file has been loaded or saved under a name yet, so there is nothing to write to.
        d.popupAnswers.push_back(ids::ID_SAVE_SCRIPT);
        d.Click(ids::IDC_SCRIPT_FILE_MENU);
        d.Click(ids::IDC_SCRIPT_EXIT);
    };
    dlg.DoModal();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "Can't write to par file.");
    EXPECT_EQ(ui.messages.back().text, "");

    // Save As writes the file; a new dialog object loads it at its first opening.
    ui.saveAnswers.push_back(folder / "s.par");
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) {
        d.popupAnswers.push_back(ids::ID_SAVE_SCRIPT_AS);
        d.Click(ids::IDC_SCRIPT_FILE_MENU);
        d.PressEnter();
    };
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(ui.messages.back().text, "Saved parameters to file: " + (folder / "s.par"));
    // The texts typed before Create List are still there, so leaving that way kept them for the
    // later openings. The line break in the script is stored as CR CR LF.
    EXPECT_EQ(TempDir::ReadFile(folder / "s.par"), "start\xAC\xAC\xAC" "line1\r\r\nline2\xAC\xAC\xAC");

    CScriptDlg fresh(ui);
    // Set before the first opening, as the settings would do; the dialog reads the file by itself.
    fresh.m_strParFile = folder / "s.par";
    ui.dialogActions[ids::IDD_SCRIPTING] = [](ScriptedDialog& d) { d.Click(ids::IDC_SCRIPT_EXIT); };
    fresh.DoModal();
    EXPECT_EQ(fresh.m_strStart, "start");
    // CR CR LF from the file is back to CR LF.
    EXPECT_EQ(fresh.m_strScript, "line1\r\nline2");

    // A file that cannot be read changes nothing.
    fresh.ReadParametersFile(nullptr, folder / "missing.par");
    EXPECT_EQ(ui.messages.back().caption, "Can't read parameters file.");
    EXPECT_EQ(fresh.m_strScript, "line1\r\nline2");
    // The failed path does not replace the known one, so a later Save still goes to the file that
    // was loaded.
    EXPECT_EQ(fresh.m_strParFile, folder / "s.par");
}
