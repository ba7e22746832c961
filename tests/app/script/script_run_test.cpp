// Scripts run by /bin/sh over rows whose names hold blanks, quotes, shell
// code, backslashes and line ends: every way of writing a placeholder acts on
// exactly its row's name, and no name runs as code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "app/core/script/script_engine.h"
#include "app/core/tallyleaf_core.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_work_folder.h"

namespace fs = std::filesystem;

namespace {

// Each name is also written into its file as content, and each upsets a careless script in its own
// way: blanks split a word, "*" can match other files, a leading "-" looks like an option, and the
// two with "touch pwned" leave a file of that name behind if they run as code.
const std::vector<std::string> kNames = {
    "with space.pdf", "it's.pdf",       "a\"b.pdf",          "$(touch pwned).pdf", "`touch pwned`.pdf",
    "a;b.pdf",        "-n.pdf",         "back\\slash.pdf",   "new\nline.pdf",      "x * y.pdf",
};
// A quoted here-document takes names as they stand; those holding "$", a
// backquote or a backslash are refused there.
const std::vector<std::string> kLiteralNames = {"with space.pdf", "it's.pdf",     "a\"b.pdf", "a;b.pdf",
                                                "-n.pdf",         "new\nline.pdf", "x * y.pdf"};

// What one form of script must leave behind, for each row.
enum Effect { Copies, Deletes, Moves, Writes };

// One row of the table in EveryFormActsOnExactlyItsRowsName. The entries are filled by position,
// so the order of the fields matters, and asItStands can be left off because it comes last with a
// default.
struct Form {
    const char* label;
    // The script is repeated for each row, while start and end stand once around all of them; a
    // here-document opened in start and closed in end therefore holds one line per row.
    std::string start, script, end;
    // Decides which files the test expects in the folders "in" and "out" afterwards; Writes leaves
    // both as they were.
    Effect effect;
    // The lines the script writes for one row, from its path and title.
    std::function<std::string(const std::string& path, const std::string& title)> lines;
    bool asItStands = false;  // a quoted here-document holds the names
};

// What printf '%s\n' prints for the name, a line end inside the name included.
std::string Title(const std::string& name) { return name + "\n"; }

}  // namespace

// The scripts use relative paths such as out/ and lines.txt while the checks look under folder, so
// the tests depend on the scripts running with that folder as their current directory.
class ScriptRunTest : public ::testing::Test {
protected:
    TempWorkFolder folder;
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};

    // The names Run creates input files for. SetRows keeps them in step with the list; a test that
    // fills the list itself leaves them behind.
    std::vector<std::string> names = kNames;

    void SetUp() override { SetRows(kNames); }

    // Replaces the rows instead of adding to them, so it can be called again for each form with a
    // different set of names.
    void SetRows(const std::vector<std::string>& rowNames) {
        names = rowNames;
        core.List().DeleteAllItems();
        for (const std::string& name : names) {
            int row = core.List().InsertItem(core.List().GetItemCount(), "Yes");
            // The cell holds the full path, so [FILENAME] gives a path that works from any folder
            // and never begins with "-", while [FILETITLE] gives the bare name.
            core.List().SetItemText(row, COL_FILENAME, folder / ("in/" + name));
            // [COUNT] becomes 2, and a script with [PAGECOUNT] is repeated for page 1 and page 2,
            // which is why the "arithmetic" form expects two lines per row.
            core.List().SetItemText(row, COL_PAGES, "2");
        }
    }

    // Fresh input files, no output, then the script on all rows.
    void Run(const std::string& start, const std::string& script, const std::string& end) {
        // Emptied every time because the forms that delete or move leave "in" without its files,
        // and copies from the form before would hide a copy that failed.
        for (const char* dir : {"in", "out"}) {
            fs::remove_all(folder / dir);
            fs::create_directory(folder / dir);
        }
        // The scripts mostly append with >>, so lines left from an earlier run would be counted as
        // this one's. Removing a file that is not there is no error.
        fs::remove(folder / "lines.txt");
        // With the name as content, a copy that ends up under another row's name can be told from
        // the right one.
        for (const std::string& name : names) folder.Write("in/" + name, name);
        // Belongs to no row, so it must survive every form; a script that reaches beyond its own
        // row's file would touch it.
        folder.Write("in/keep.txt", "keep");
        // The texts are captured by value, so the action does not depend on the arguments still
        // being there. It replaces the action of the run before.
        ui.dialogActions[ids::IDD_SCRIPTING] = [=](ScriptedDialog& d) {
            d.Type(ids::IDC_SCRIPT_START, start);
            d.Type(ids::IDC_SCRIPT_TEXT, script);
            d.Type(ids::IDC_SCRIPT_END, end);
            d.Click(ids::IDC_SCRIPT_RUN);
        };
        // Opens the Scripting dialog, where the action above types the three texts and presses
        // Run.
        core.ExecuteCommand(ids::ID_SCRIPT_ALL);
    }

    // A set, because the order in which a directory is listed is not specified.
    std::set<std::string> Files(const std::string& dir) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / dir)) names.insert(entry.path().filename());
        return names;
    }
};

TEST_F(ScriptRunTest, EveryFormActsOnExactlyItsRowsName) {
    // For the forms that print just the bare name once per row.
    const auto title = [](const std::string&, const std::string& t) { return Title(t); };
    // For forms that never create lines.txt; the comparison then relies on ReadFile giving an
    // empty text for a file that is not there.
    const auto none = [](const std::string&, const std::string&) { return std::string(); };
    // Line ends inside the scripts are CR LF, and the expected lines follow the shell's own rules.
    // A backslash before an unquoted placeholder disappears, but inside double quotes it is
    // printed. A line continued in a here-document takes the next "EOF" into the body, so the name
    // is followed by "EOF" and only the second one ends it. For "arithmetic", pages 1 and 2 of a
    // 2-page row give 1 * 10 + 2 = 12 and 2 * 10 + 2 = 22.
    const Form forms[] = {
        {"unquoted", "", "cp [FILENAME] out/", "", Copies, none},
        {"double-quoted", "", "cp \"[FILENAME]\" out/", "", Copies, none},
        {"single-quoted", "", "cp '[FILENAME]' out/", "", Copies, none},
        {"apostrophe in a comment", "", "# keep the file's copy\r\ncp [FILENAME] out/", "", Copies, none},
        {"odd double quote in a comment", "", "# A4 and 8.5\" letter files go\r\nrm -f [FILENAME]", "", Deletes,
         none},
        {"quotes inside $(...) inside quotes", "", "printf '%s\\n' \"$(basename \"[FILENAME]\")\" >> lines.txt", "",
         Writes, title},
        {"backslash inside double quotes", "", "printf '%s\\n' \"x\\[FILETITLE]\" >> lines.txt && cp [FILENAME] out/",
         "", Copies, [](const std::string&, const std::string& t) { return "x\\" + Title(t); }},
        {"backslash before an unquoted placeholder", "", "printf '%s\\n' x\\[FILETITLE] >> lines.txt", "", Writes,
         [](const std::string&, const std::string& t) { return "x" + Title(t); }},
        {"apostrophe inside double quotes", "", "printf '%s\\n' \"it's [FILETITLE]\" >> lines.txt", "", Writes,
         [](const std::string&, const std::string& t) { return "it's " + Title(t); }},
        {"here-document closing the script", "", "cat >> lines.txt <<EOF\r\n[FILETITLE] has [COUNT] pages\r\nEOF", "",
         Writes, [](const std::string&, const std::string& t) { return t + " has 2 pages\n"; }},
        {"here-document, quoted delimiter", "", "cat >> lines.txt <<'EOF'\r\n[FILETITLE] has [COUNT] pages\r\nEOF", "",
         Writes, [](const std::string&, const std::string& t) { return t + " has 2 pages\n"; }, true},
        {"here-document, double-quoted delimiter", "", "cat >> lines.txt << \"EOF\"\r\n[FILETITLE]\r\nEOF", "", Writes,
         title, true},
        {"here-document, escaped delimiter", "", "cat >> lines.txt <<\\EOF\r\n[FILETITLE]\r\nEOF", "", Writes, title, true},
        {"here-document, tabs stripped", "", "cat >> lines.txt <<-EOF\r\n\t\t[FILETITLE]\r\n\tEOF", "", Writes, title},
        {"here-document, tabs stripped, quoted", "", "cat >> lines.txt <<-'EOF'\r\n\t[FILETITLE]\r\n\tEOF", "", Writes,
         title, true},
        {"line continued in a here-document", "", "cat >> lines.txt <<EOF\r\n[FILETITLE]\\\r\nEOF\r\n[FILETITLE]\r\nEOF", "",
         Writes, [](const std::string&, const std::string& t) { return t + "EOF\n" + Title(t); }},
        {"here-document inside $(...)", "",
         "t=$(cat <<'EOF'\r\n[FILETITLE]\r\nEOF\r\n); printf '%s\\n' \"$t\" >> lines.txt", "", Writes, title, true},
        {"two here-documents on one line", "",
         "cat <<A >> lines.txt; cat <<'B' >> lines.txt\r\n[FILETITLE]\r\nA\r\n[FILETITLE]\r\nB", "", Writes,
         [](const std::string&, const std::string& t) { return Title(t) + Title(t); }, true},
        {"here-document around all rows", "cat > lines.txt <<'END'", "[FILENAME]", "END", Writes,
         [](const std::string& p, const std::string&) { return Title(p); }, true},
        {"unquoted here-document around all rows", "cat > lines.txt <<END", "[FILENAME]", "END", Writes,
         [](const std::string& p, const std::string&) { return Title(p); }},
        {"inside $(...)", "", "t=$(printf '%s' [FILETITLE]); printf '%s\\n' \"$t\" >> lines.txt", "", Writes, title},
        {"nested $(...)", "",
         "printf '%s\\n' \"$(printf '%s' \"$(printf '%s' '[FILETITLE]')\")\" >> lines.txt", "", Writes, title},
        {"inside backquotes", "", "t=`printf '%s' [FILETITLE]`; printf '%s\\n' \"$t\" >> lines.txt", "", Writes, title},
        {"backquotes inside double quotes", "", "printf '%s\\n' \"`printf '%s' \"[FILETITLE]\"`\" >> lines.txt", "",
         Writes, title},
        {"nested backquotes", "", "t=`printf '%s' \"\\`printf '%s' [FILETITLE]\\`\"`; printf '%s\\n' \"$t\" >> lines.txt",
         "", Writes, title},
        {"backslashes inside backquotes", "",
         "t=`printf '%s' \"x\\[FILETITLE]\" x\\[FILETITLE]`; printf '%s\\n' \"$t\" >> lines.txt", "", Writes,
         [](const std::string&, const std::string& t) { return "x\\" + t + "x" + Title(t); }},
        {"${...}", "", "f=[FILENAME]; printf '%s\\n' \"${f#[FILEPATH]}\" \"${tlf_unset:-[FILETITLE]}\" >> lines.txt", "",
         Writes, [](const std::string&, const std::string& t) { return Title(t) + Title(t); }},
        {"single quotes as text inside \"${...}\"", "", "printf '%s\\n' \"${tlf_unset:-'[FILETITLE]'}\" >> lines.txt",
         "", Writes, [](const std::string&, const std::string& t) { return "'" + t + "'\n"; }},
        {"comment after a command", "", "cp [FILENAME] out/ # the file's \"copy\" $(\r\ncp [FILENAME] out/", "",
         Copies, none},
        {"line continuation", "", "cp \\\r\n[FILENAME] out/", "", Copies, none},
        {"case pattern", "",
         "for k in \"[FILETITLE]\" 'x and y.pdf'; do case $k in [FILETITLE]) printf '%s\\n' \"$k\" >> lines.txt;; "
         "esac; done",
         "", Writes, title},
        {"case inside $(...)", "",
         "r=$(case [FILETITLE] in [FILETITLE]) printf ok;; esac); printf '%s\\n' \"$r [FILETITLE]\" >> lines.txt", "",
         Writes, [](const std::string&, const std::string& t) { return "ok " + Title(t); }},
        {"arithmetic", "", "printf '%s\\n' \"[FILETITLE] $(( [PAGECOUNT] * 10 + [COUNT] ))\" >> lines.txt", "", Writes,
         [](const std::string&, const std::string& t) { return t + " 12\n" + t + " 22\n"; }},
        // Line continuations vanish where the shell takes them out.
        {"continuation before a comment", "", "cp [FILENAME] out/ \\\r\n# don't overwrite\r\nrm -f \"[FILENAME]\"", "",
         Moves, none},
        {"# after a continued line", "", "printf '%s\\n' [FILETITLE] >> lines.txt \\\r\n#it's\r\ncp [FILENAME] out/", "",
         Copies, title},
        {"continued delimiter word", "", "cat >> lines.txt <<\\\r\nEOF\r\n[FILETITLE]\r\nEOF", "", Writes, title},
        {"$ continued before (", "", "printf '%s\\n' \"$\\\r\n(printf '%s' [FILETITLE])\" >> lines.txt", "", Writes,
         title},
        {"< continued before <", "", "cat >> lines.txt <\\\r\n<EOF\r\n[FILETITLE]\r\nEOF", "", Writes, title},
        {"esac after a continuation", "",
         "r=$(case x in x) printf ok;; \\\r\nesac); cat >> lines.txt <<EOF\r\n$r [FILETITLE]\r\nEOF", "", Writes,
         [](const std::string&, const std::string& t) { return "ok " + Title(t); }},
        {"continuation inside backquotes joins a body line", "",
         "t=`cat <<EOF\r\n[FILETITLE]\\\r\nEOF\r\nEOF`; printf '%s\\n' \"$t\" >> lines.txt", "", Writes,
         [](const std::string&, const std::string& t) { return t + "EOF\n"; }},
        {"\\\" in backquotes in a here-document", "", "cat >> lines.txt <<EOF\r\n`printf '%s' \\\"[FILETITLE]\\\"`\r\nEOF",
         "", Writes, title},
        {"dollar sign before a placeholder", "", "printf '%s\\n' \"cost $[COUNT]\" cost$[COUNT] >> lines.txt", "", Writes,
         [](const std::string&, const std::string&) { return std::string("cost $2\ncost$2\n"); }},
        {"backslash before a placeholder in \"${...:-...}\"", "",
         "printf '%s\\n' \"${tlf_unset:-\\[FILETITLE]}\" >> lines.txt", "", Writes,
         [](const std::string&, const std::string& t) { return "\\" + Title(t); }},
        // Scripts users commonly write.
        {"move", "", "mv [FILENAME] out/", "", Moves, none},
        {"if on the count", "", "if [ [COUNT] -gt 1 ]; then cp [FILENAME] out/; fi", "", Copies, none},
        {"case with a glob", "", "case [FILETITLE] in *draft*) ;; *) cp [FILENAME] out/;; esac", "", Copies, none},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.label);
        // Set for every form, since the one before may have used the shorter list. With all of
        // kNames a quoted here-document would be refused and nothing would run.
        SetRows(form.asItStands ? kLiteralNames : kNames);
        ui.messages.clear();
        Run(form.start, form.script, form.end);
        // A refusal is shown as a message, so this also proves that the script was accepted.
        EXPECT_TRUE(ui.messages.empty());
        std::string expectedLines;
        // Joined in row order, so rows handled out of order fail as well as wrong text.
        for (const std::string& name : names) expectedLines += form.lines(folder / ("in/" + name), name);
        EXPECT_EQ(TempDir::ReadFile(folder / "lines.txt"), expectedLines);

        std::set<std::string> expectedIn(names.begin(), names.end()), expectedOut;
        // Taken before expectedIn is cleared below; the other way round, a move would expect an
        // empty "out".
        if (form.effect == Copies || form.effect == Moves) expectedOut = expectedIn;
        if (form.effect == Deletes || form.effect == Moves) expectedIn.clear();
        // Added after the copy and the clearing, so that it is expected in "in" for every form and
        // never in "out".
        expectedIn.insert("keep.txt");
        EXPECT_EQ(Files("in"), expectedIn);
        EXPECT_EQ(Files("out"), expectedOut);
        // The right names alone could hide swapped contents, so each copy is read as well.
        for (const std::string& name : expectedOut) EXPECT_EQ(TempDir::ReadFile(folder / ("out/" + name)), name);
        // The script file stays in the work folder after the run.
        EXPECT_TRUE(fs::exists(folder / "Tallyleaf.sh"));
        // Present only if part of a name was run as a command.
        EXPECT_FALSE(fs::exists(folder / "pwned"));
    }
}

// A name written as it stands into a quoted here-document could end it early
// and have the rest of the name run; a name as a delimiter, or a body whose
// start shells disagree on, is no safer: such a script is refused, not run.
TEST_F(ScriptRunTest, ScriptsThatCannotHoldANameSafelyAreRefused) {
    // In the first case the name's second line would close the here-document and its third would
    // run. In the second, the name ends in "E" and the script goes on with "OF", which together
    // make the delimiter, so the text around a placeholder counts too. With <<- leading tabs are
    // dropped, which turns a tabbed "EOF" inside a name into a delimiter. The last two cases use
    // such names with an unquoted delimiter, where they are accepted.
    struct Case {
        std::string name, script;
        bool refused;
    } cases[] = {
        {"x\nEOF\ntouch pwned", "cat >> lines.txt <<'EOF'\r\n[FILETITLE]\r\nEOF", true},
        {"x\nE", "cat >> lines.txt <<'EOF'\r\n[FILETITLE]OF\r\nEOF", true},
        {"x\n\tEOF\ntouch pwned", "cat >> lines.txt <<-'EOF'\r\n[FILETITLE]\r\nEOF", true},
        {"x\n\ty", "cat >> lines.txt <<-'EOF'\r\n[FILETITLE]\r\nEOF", true},  // its tab would be lost
        // Written as it stands, and expanded were the body misjudged.
        {"a$b.pdf", "cat >> lines.txt <<'EOF'\r\n[FILETITLE]\r\nEOF", true},
        {"a`b.pdf", "cat >> lines.txt <<'EOF'\r\n[FILETITLE]\r\nEOF", true},
        {"a\\b.pdf", "cat >> lines.txt <<'EOF'\r\n[FILETITLE]\r\nEOF", true},
        {"it's a draft.pdf", "cat <<'EOF' >> lines.txt\r\n[FILETITLE]\r\nEOF", false},
        // Shells disagree on where this body starts.
        {"plain.pdf", "cat <<'E' >> lines.txt; t=$(\r\n[FILETITLE]\r\nE\r\nprintf x)", true},
        {"plain.pdf", "cat >> lines.txt <<[FILETITLE]\r\nx\r\n[FILETITLE]", true},  // the name as delimiter
        // Shells end these bodies in different places.
        {"plain.pdf", "cat >> lines.txt <<'E\r\nF'\r\n[FILETITLE]\r\nE\r\nF", true},
        {"plain.pdf", "cat >> lines.txt <<EOF\r\n$(printf '%s' [FILETITLE]\r\nEOF\r\n)\r\nEOF", true},
        {"plain.pdf", "cat >> lines.txt <<EOF\r\n`printf '%s' [FILETITLE]\r\nEOF\r\n`\r\nEOF", true},
        {"plain.pdf", "cat >> lines.txt <<EOF\r\n[FILETITLE]\r\nE\\\r\nOF\r\nEOF", true},
        // Forms whose value the shell would not take as it stands.
        {"12.pdf", "printf '%s\\n' $(( $[FILETITLE] + 1 )) >> lines.txt", true},
        {"plain.pdf", "printf '%s\\n' ${[FILETITLE]} >> lines.txt", true},
        {"x\nEOF\ntouch pwned", "cat >> lines.txt <<EOF\r\n[FILETITLE]\r\nEOF", false},
        {"x\n\ty", "cat >> lines.txt <<-EOF\r\n[FILETITLE]\r\nEOF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The row is set directly and not through SetRows, so Run still creates the files of
        // kNames. That does no harm here, as these scripts use only [FILETITLE] and never open the
        // row's file.
        core.List().DeleteAllItems();
        core.List().InsertItem(0, "Yes");
        // A bare name without a folder, so the [FILETITLE] value and the name in the message are
        // both c.name.
        core.List().SetItemText(0, COL_FILENAME, c.name);
        ui.messages.clear();
        Run("", c.script, "");
        // Checked for accepted scripts too: an accepted name must come out as text.
        EXPECT_FALSE(fs::exists(folder / "pwned"));
        if (c.refused) {
            // An ASSERT, because the next line reads the first message and there has to be one.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text,
                      "The script was not run: the name " + c.name +
                          " cannot be put into it so that the shell reads it as it stands.");
            // The refusal comes before anything runs, so not even the harmless first part of the
            // script has left a trace.
            EXPECT_FALSE(fs::exists(folder / "lines.txt"));
        } else {
            EXPECT_TRUE(ui.messages.empty());
            // The line end after the name is the one the script has after the placeholder; those
            // within the name arrive unchanged.
            EXPECT_EQ(TempDir::ReadFile(folder / "lines.txt"), c.name + "\n");
        }
    }
}
