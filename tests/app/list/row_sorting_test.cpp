// Sorting rows by a column, by odd/even and by a division remainder, and
// selecting by remainder through the Division dialog.
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "resources/tallyleaf_ids.h"

namespace {

// Checks the order of the rows after sorts by command, by column click and by SortRows on a range,
// and the commands that ask for a divisor and a remainder. AddRows fills one column, the core
// runs, and Column or HighlightedRows reads the result back. AnswerDivision has to come before a
// remainder command, because it stores the action that plays the Division dialog once the core
// opens it. The core lives for one test, so the numbers entered in the dialog carry over from call
// to call within that test.
class RowSortingTest : public ::testing::Test, public ListCoreTest {
protected:
    // Runs the Division dialog with the texts typed into it, then OK.
    void AnswerDivision(const std::string& number, const std::string& remainder) {
        // The texts are captured by value because the action runs later, when the references
        // passed in may no longer be valid. A further call replaces the action stored under the
        // same dialog id.
        ui.dialogActions[ids::IDD_DIVISION] = [number, remainder](ScriptedDialog& d) {
            d.Type(ids::IDC_DIVISION_NUMBER, number);
            d.Type(ids::IDC_DIVISION_REMAINDER, remainder);
            d.Click(IDOK);
        };
    }
    std::vector<int> HighlightedRows() const {
        std::vector<int> rows;
        // Starting from -1 finds the first highlighted row, passing a found row finds the next
        // one, and a negative result ends the walk.
        for (int r = core.List().GetNextHighlighted(-1); r >= 0; r = core.List().GetNextHighlighted(r)) rows.push_back(r);
        return rows;
    }
};

using Texts = std::vector<std::string>;

}  // namespace

// The values are picked to tell kinds of comparison apart. 5368709120 does not fit in 32 bits; "B"
// (0x42) comes before "a" (0x61), and the UTF-8 name starts with 0xC3, so it comes last only if
// bytes compare as unsigned. Dates written year first sort correctly as text. The odd/even sort
// puts even numbers first and orders each half by number: 3, 4, 7, 2 becomes 2, 4, 3, 7.
TEST_F(RowSortingTest, EachColumnSortsAscendingByItsKind) {
    struct Case {
        int command;
        int column;
        Texts before, after;
    } cases[] = {
        // Numbers as 64-bit numbers: no 8-digit text, no "10" before "9".
        {ids::ID_SORT_BY_FILESIZE, COL_FILESIZE,
         {"100000000", "20000000", "10000000", "5368709120", "9"},
         {"9", "10000000", "20000000", "100000000", "5368709120"}},
        {ids::ID_SORT_BY_PAGECOUNT, COL_PAGES, {"10", "9", "100000000", "-3"}, {"-3", "9", "10", "100000000"}},
        {ids::ID_SORT_BY_WORDCOUNT, COL_WORDS, {"12", "Not Counted, see Setup", "3"}, {"Not Counted, see Setup", "3", "12"}},
        {ids::ID_SORT_BY_COLOR_PAGES, COL_COLOUR_PAGES, {"10", "9"}, {"9", "10"}},
        {ids::ID_SORT_BY_GRAY_PAGES, COL_GRAY_PAGES, {"10", "9", "0"}, {"0", "9", "10"}},
        // Texts by their bytes, case-sensitive.
        {ids::ID_SORT_BY_USE, COL_USE, {"Yes", "No", "Yes"}, {"No", "Yes", "Yes"}},
        {ids::ID_SORT_BY_FILENAME, COL_FILENAME, {"/b.pdf", "/B.pdf", "/a.pdf", "/\xc3\xa9.pdf"},
         {"/B.pdf", "/a.pdf", "/b.pdf", "/\xc3\xa9.pdf"}},
        {ids::ID_SORT_BY_STATUS, COL_STATUS, {"Ready.", "Done", ""}, {"", "Done", "Ready."}},
        {ids::ID_SORT_BY_CREATED, COL_CREATED, {"2021-03-07 09:05:00", "2020-12-31 23:59:59", ""},
         {"", "2020-12-31 23:59:59", "2021-03-07 09:05:00"}},
        {ids::ID_SORT_BY_MODIFIED, COL_MODIFIED, {"2021-03-07 09:05:01", "2021-03-07 09:05:00"},
         {"2021-03-07 09:05:00", "2021-03-07 09:05:01"}},
        {ids::ID_SORT_BY_KEYWORDS, COL_KEYWORDS, {"zeta", "alpha"}, {"alpha", "zeta"}},
        {ids::ID_SORT_BY_PARITY, COL_PAGES, {"3", "4", "7", "2"}, {"2", "4", "3", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        List().DeleteAllItems();
        for (const std::string& t : c.before) AddRows(c.column, {t});
        EXPECT_TRUE(core.ExecuteCommand(c.command));
        EXPECT_EQ(Column(c.column), c.after);
        // Also shows that repeating a command does not turn the order round.
        core.ExecuteCommand(c.command);  // sorting a sorted list changes nothing
        EXPECT_EQ(Column(c.column), c.after);
    }
}

TEST_F(RowSortingTest, NonNumbersSortFirstAndRowsTravelWhole) {
    AddRows(COL_PAGES, {"10", "9", "", "Invalid"});
    for (int row = 0; row < 4; ++row) List().SetItemText(row, COL_FILENAME, "/" + std::to_string(row) + ".pdf");
    List().SetHighlighted(0, true);
    // The row with "10" is followed through the sort: its path, highlight and id must all arrive
    // with it in row 3.
    RowId id = List().GetRowId(0);
    core.OnColumnClick(COL_PAGES);
    core.OnColumnClick(COL_PAGES);  // a second click sorts ascending again
    Texts pages = Column(COL_PAGES);
    // Only the two numbers are compared, which leaves the order of "" and "Invalid" between
    // themselves open.
    EXPECT_EQ(Texts(pages.begin() + 2, pages.end()), (Texts{"9", "10"}));
    EXPECT_EQ(List().GetItemText(3, COL_FILENAME), "/0.pdf");
    EXPECT_TRUE(List().IsHighlighted(3));
    EXPECT_EQ(List().GetRowId(3), id);
}

TEST_F(RowSortingTest, SortRowsRefusesMissingColumnsAndShortRanges) {
    EXPECT_FALSE(core.SortRows(COL_PAGES, true, 0, -1, false));  // no rows
    AddRows(COL_PAGES, {"2"});
    EXPECT_FALSE(core.SortRows(COL_PAGES, true, 0, -1, false));  // one row
    AddRows(COL_PAGES, {"1", "0"});
    // COLUMN_COUNT is one past the last column and -1 is before the first, so both ends of the
    // valid range are tried.
    EXPECT_FALSE(core.SortRows(COLUMN_COUNT, true, 0, -1, false));
    EXPECT_FALSE(core.SortRows(-1, true, 0, -1, false));
    core.OnColumnClick(15);
    core.OnColumnClick(COL_FILENAME);  // all texts equal: nothing moves
    EXPECT_EQ(Column(COL_PAGES), (Texts{"2", "1", "0"}));
    // The range includes both its ends: rows 1 and 2 change places, and row 0 keeps its "2"
    // although that is the largest number.
    EXPECT_TRUE(core.SortRows(COL_PAGES, true, 1, 2, false));  // a part of the list
    EXPECT_EQ(Column(COL_PAGES), (Texts{"2", "0", "1"}));
}

// With n = 3 the remainders of 3, 4, 5, 6 are 0, 1, 2, 0, which gives 3, 6, 4, 5. With n = 12 the
// remainders of 24, 13, 2, 10, 11 are 0, 1, 2, 10, 11; compared as text, 10 and 11 would come
// before 2.
TEST_F(RowSortingTest, RemainderSortOrdersByRemainderAsANumber) {
    struct Case {
        std::string n;
        Texts before, after;
    } cases[] = {
        {"3", {"3", "4", "5", "6"}, {"3", "6", "4", "5"}},
        // Remainders above 9 sort as numbers: 1, 2, ..., 10, 11.
        {"12", {"11", "10", "2", "13", "24"}, {"24", "13", "2", "10", "11"}},
        {"0", {"3", "4", "7", "2"}, {"3", "4", "7", "2"}},      // n = 0: nothing changes
        {"-4", {"7", "3", "12"}, {"3", "7", "12"}},             // no remainder: by number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        List().DeleteAllItems();
        for (const std::string& t : c.before) AddRows(COL_PAGES, {t});
        AnswerDivision(c.n, "1");
        core.OnSortByRemainder();
        EXPECT_EQ(Column(COL_PAGES), c.after);
        // The divisor is back at 0 after each sort, so it cannot leak into the odd/even sort that
        // follows the loop.
        EXPECT_EQ(core.m_nDivisor, 0);
    }
    // After a remainder sort the odd/even sort is back.
    core.OnSortByParity();
    // The rows are still 3, 7, 12 from the last case. The even 12 moves to the front, where a sort
    // by number would leave it last.
    EXPECT_EQ(Column(COL_PAGES), (Texts{"12", "3", "7"}));
}

// A row is taken when its page count divided by n leaves n - r, so that r more pages would make it
// divisible. For 4 and 1 that is remainder 3, which 3 and 7 have. For 4 and 4 it is 0, which takes
// 4, 8 and the empty text, counted as 0. For 4 and 0 it would be 4, which no division by 4 leaves.
TEST_F(RowSortingTest, SelectByRemainderHighlightsRemainderNMinusR) {
    AddRows(COL_PAGES, {"3", "4", "7", "8", ""});
    struct Case {
        std::string n, r;
        std::vector<int> rows;
    } cases[] = {
        {"4", "1", {0, 2}},
        {"4", "4", {1, 3, 4}},
        {"4", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n + " " + c.r);
        AnswerDivision(c.n, c.r);
        core.OnSelectByRemainder();
        // The cases run on the same rows without clearing them, so each selection has to replace
        // the one before it.
        EXPECT_EQ(HighlightedRows(), c.rows);
    }
    AnswerDivision("0", "1");  // n = 0 changes nothing
    core.OnSelectByRemainder();
    EXPECT_EQ(HighlightedRows(), (std::vector<int>{}));
    // Highlights rows 0 and 2 again, so that the cancelled dialog has something it could wrongly
    // change.
    AnswerDivision("4", "1");
    core.OnSelectByRemainder();
    ui.dialogActions.erase(ids::IDD_DIVISION);  // Cancel: nothing changes
    core.OnSelectByRemainder();
    EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 2}));
}

TEST_F(RowSortingTest, DivisionDialogKeepsItsNumbersAndStaysOpenOnText) {
    std::vector<std::string> shown;
    bool endedAfterBadText = true;
    ui.dialogActions[ids::IDD_DIVISION] = [&](ScriptedDialog& d) {
        shown = {d.GetItemText(ids::IDC_DIVISION_NUMBER), d.GetItemText(ids::IDC_DIVISION_REMAINDER)};
        // Refused are an empty text, letters, digits followed by a letter, a number too large for
        // a 32-bit int, and a number followed by a blank.
        for (const char* bad : {"", "x", "4x", "99999999999", "5 "}) {
            d.Type(ids::IDC_DIVISION_NUMBER, bad);
            d.Click(IDOK);
            endedAfterBadText = endedAfterBadText && d.Ended();
        }
        d.Type(ids::IDC_DIVISION_NUMBER, "5");
        d.Type(ids::IDC_DIVISION_REMAINDER, "-2");
        d.Click(IDOK);
    };
    EXPECT_EQ(core.m_divisionDlg.DoModal(), IDOK);
    EXPECT_EQ(shown, (Texts{"4", "1"}));  // first use: the defaults
    EXPECT_FALSE(endedAfterBadText);
    // One box for each of the five bad texts; the valid pair typed afterwards adds none, and its
    // negative remainder is accepted.
    ASSERT_EQ(ui.messages.size(), 5u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer.");
    EXPECT_EQ(core.m_divisionDlg.m_nNumber, 5);
    EXPECT_EQ(core.m_divisionDlg.m_nRemainder, -2);

    ui.dialogActions[ids::IDD_DIVISION] = [&](ScriptedDialog& d) {
        shown = {d.GetItemText(ids::IDC_DIVISION_NUMBER), d.GetItemText(ids::IDC_DIVISION_REMAINDER)};
        d.Type(ids::IDC_DIVISION_NUMBER, "7");
        d.PressEscape();
    };
    // Escape ends the dialog with 0 and drops the 7 that was typed, so the stored number stays 5.
    EXPECT_EQ(core.m_divisionDlg.DoModal(), 0);
    EXPECT_EQ(shown, (Texts{"5", "-2"}));  // the numbers entered last
    EXPECT_EQ(core.m_divisionDlg.m_nNumber, 5);
}
