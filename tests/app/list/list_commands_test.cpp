// Commands on the rows: totals after delete and reset, use flags, moving
// rows, re-count and the context menu.
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "platform/shell_open.h"
#include "resources/tallyleaf_ids.h"

namespace {

// Runs the list commands of a CTallyleafCore on four prepared rows and checks the rows, the
// running totals and the tip text. SetUp fills in the row texts and the core's totals together, so
// a test starts from figures that agree. A test then highlights rows where the command works on
// them, runs it by its id through ExecuteCommand or by calling its handler, and reads the list
// back. Highlight replaces the whole highlight, and ExpectTotals compares the core's counters
// together with the tip that the scripted user interface received.
class ListCommandsTest : public ::testing::Test, public ListCoreTest {
protected:
    // Four counted rows of 10, 20, 30 and 40 pages with 1..4 colour and
    // 9..6 gray pages; totals 100, 10, 30.
    void SetUp() override {
        AddRows(COL_FILENAME, {"/r0.pdf", "/r1.pdf", "/r2.pdf", "/r3.pdf"});
        for (int row = 0; row < 4; ++row) {
            List().SetItemText(row, COL_STATUS, "Done");
            List().SetItemText(row, COL_PAGES, std::to_string(10 * (row + 1)));
            List().SetItemText(row, COL_COLOUR_PAGES, std::to_string(row + 1));
            List().SetItemText(row, COL_GRAY_PAGES, std::to_string(9 - row));
        }
        // These must equal the sums of the texts above (1+2+3+4 = 10 colour, 9+8+7+6 = 30 gray),
        // because the tests expect what is left after a row's numbers are taken away.
        core.m_lTotalPages = 100;
        core.m_nTotalColourPages = 10;
        core.m_nTotalGrayPages = 30;
    }
    void Highlight(std::initializer_list<int> rows) {
        // Clears the rows first, so the rows passed become the whole highlight and an empty list
        // just clears it.
        for (int row = 0; row < List().GetItemCount(); ++row) List().SetHighlighted(row, false);
        for (int row : rows) List().SetHighlighted(row, true);
    }
    void ExpectTotals(long pages, int colour, int gray) {
        EXPECT_EQ(core.m_lTotalPages, pages);
        EXPECT_EQ(core.m_nTotalColourPages, colour);
        EXPECT_EQ(core.m_nTotalGrayPages, gray);
        // The tip is compared as well, so a command that changes the counters without showing them
        // fails here.
        EXPECT_EQ(ui.totalsTip, "Total pages: " + std::to_string(pages));
    }
};

}  // namespace

TEST_F(ListCommandsTest, DeleteTakesTheRowsOutOfTheTotals) {
    // Neighbouring rows on purpose: rows below a deleted one move up, so deleting by rising index
    // would pass over row 1.
    Highlight({0, 1, 2});
    EXPECT_TRUE(core.ExecuteCommand(ids::ID_DELETE_KEY));
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/r3.pdf"}));
    // Rows 0 to 2 take away 60 pages, 6 colour and 24 gray, which leaves exactly the numbers of
    // row 3.
    ExpectTotals(40, 4, 6);
    EXPECT_EQ(core.m_nItemCount, 1);
    EXPECT_FALSE(core.IsBusy());
}

TEST_F(ListCommandsTest, ResetThenDeleteTakesARowBackOnlyOnce) {
    Highlight({1});
    core.OnResetCount();
    // Row 1 held 20 pages, 2 colour and 8 gray: 100-20, 10-2, 30-8.
    ExpectTotals(80, 8, 22);
    EXPECT_EQ(List().GetItemText(1, COL_STATUS), "Ready.");
    EXPECT_EQ(List().GetItemText(1, COL_PAGES), "");
    EXPECT_EQ(List().GetItemText(1, COL_COLOUR_PAGES), "2");  // colour and gray texts stay
    EXPECT_EQ(List().GetItemText(1, COL_GRAY_PAGES), "8");
    // Row 1 still shows 2 and 8 here, so taking those texts away once more would give 6 colour and
    // 14 gray instead of 8 and 22.
    core.OnResetCount();  // a second reset and the delete take nothing more
    core.OnDeleteHighlighted();
    ExpectTotals(80, 8, 22);
    EXPECT_EQ(List().GetItemCount(), 3);
}

TEST_F(ListCommandsTest, ClearAllKeepsTheTotalsAndResetAllZeroesThem) {
    core.OnResetAllCounts();
    ExpectTotals(0, 0, 0);
    EXPECT_EQ(Column(COL_PAGES), (std::vector<std::string>(4, "")));
    // Unlike OnResetCount, which writes "Ready.", resetting all counts leaves the statuses as they
    // were.
    EXPECT_EQ(Column(COL_STATUS), (std::vector<std::string>(4, "Done")));

    // A total other than zero is needed to see that clearing keeps it. The field is set directly,
    // so ShowTotals has to bring the tip up to date; colour and gray stay 0 from the reset.
    core.m_lTotalPages = 100;
    core.ShowTotals();
    core.OnClearAll();
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(core.m_nItemCount, 0);
    ExpectTotals(100, 0, 0);
}

TEST_F(ListCommandsTest, UseFlagsAndDoubleClick) {
    Highlight({1, 3});
    // Acts on the whole list whatever is highlighted, and leaves rows 1 and 3 highlighted for the
    // next command.
    core.OnSetAllUseNo();
    EXPECT_EQ(Column(COL_USE), (std::vector<std::string>{"No", "No", "No", "No"}));
    core.OnSetHighlightedUseYes();
    EXPECT_EQ(Column(COL_USE), (std::vector<std::string>{"No", "Yes", "No", "Yes"}));
    EXPECT_EQ(Column(COL_STATUS), (std::vector<std::string>(4, "Done")));  // statuses stay

    // Row 1 toggles although 3 is passed. Going to "No" empties its status and going back to "Yes"
    // writes "Ready.", whereas the use commands above leave the statuses alone.
    core.OnListDblClk(3);  // the first highlighted row toggles, whatever was clicked
    EXPECT_EQ(List().GetItemText(1, COL_USE), "No");
    EXPECT_EQ(List().GetItemText(1, COL_STATUS), "");
    core.OnListDblClk(1);
    EXPECT_EQ(List().GetItemText(1, COL_USE), "Yes");
    EXPECT_EQ(List().GetItemText(1, COL_STATUS), "Ready.");
    core.OnSetHighlightedUseNo();
    core.OnSelectAll();
    EXPECT_EQ(List().GetHighlightedCount(), 4);
    core.OnSetAllUseYes();
    EXPECT_EQ(Column(COL_USE), (std::vector<std::string>(4, "Yes")));
}

TEST_F(ListCommandsTest, MoveExchangesTextsAndHighlightsTheTarget) {
    struct Case {
        int command;
        int highlighted;  // -1: none
        std::vector<std::string> paths;
        int highlightAfter;  // -1: none
    } cases[] = {
        {ids::ID_MOVE_DOWN, 1, {"/r0.pdf", "/r2.pdf", "/r1.pdf", "/r3.pdf"}, 2},
        {ids::ID_MOVE_UP_KEY, 1, {"/r1.pdf", "/r0.pdf", "/r2.pdf", "/r3.pdf"}, 0},
        {ids::ID_MOVE_UP_MENU, 0, {"/r0.pdf", "/r1.pdf", "/r2.pdf", "/r3.pdf"}, -1},
        {ids::ID_MOVE_DOWN_KEY, 3, {"/r0.pdf", "/r1.pdf", "/r2.pdf", "/r3.pdf"}, -1},
        {ids::ID_MOVE_DOWN_MENU, -1, {"/r0.pdf", "/r1.pdf", "/r2.pdf", "/r3.pdf"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The cases share one list, so the columns checked below are put back to their starting
        // order each time.
        for (int row = 0; row < 4; ++row) {
            List().SetItemText(row, COL_FILENAME, "/r" + std::to_string(row) + ".pdf");
            List().SetItemText(row, COL_PAGES, std::to_string(10 * (row + 1)));
        }
        // Needed for the case with -1, which must not inherit the highlight left by the case
        // before it.
        Highlight({});
        if (c.highlighted >= 0) Highlight({c.highlighted});
        EXPECT_TRUE(core.ExecuteCommand(c.command));
        EXPECT_EQ(Paths(), c.paths);
        for (int row = 0; row < 4; ++row) {
            // The third character of a path is the row it started in: "/r2.pdf" must stand beside
            // 30 pages, which shows that the texts of a row moved together.
            EXPECT_EQ(List().GetItemText(row, COL_PAGES), std::to_string(10 * (c.paths[row][2] - '0' + 1)));
            // With -1 no row matches, so a move past either end of the list is expected to leave
            // nothing highlighted.
            EXPECT_EQ(List().IsHighlighted(row), row == c.highlightAfter) << row;
        }
    }
}

TEST_F(ListCommandsTest, RecountLeavesOnlyTheHighlightedRowsInUse) {
    Highlight({0, 2});
    List().SetItemText(1, COL_USE, "No");
    core.OnRecountHighlighted();
    // Row 3 was in use and is switched off because it is not highlighted; its status and the page
    // count of row 1 stay as they were.
    EXPECT_EQ(Column(COL_USE), (std::vector<std::string>{"Yes", "No", "Yes", "No"}));
    EXPECT_EQ(List().GetItemText(1, COL_PAGES), "20");
    EXPECT_EQ(List().GetItemText(3, COL_STATUS), "Done");

    Highlight({});
    core.OnRecountHighlighted();  // nothing highlighted: nothing changes
    EXPECT_EQ(List().GetItemText(1, COL_USE), "No");
}

TEST_F(ListCommandsTest, ContextMenuAndOpenNeedHighlightedRows) {
    std::vector<std::string> opened;
    // The opener that was in place is kept and put back at the end, because this one refers to a
    // vector that is gone after the test.
    ShellOpener previous = SetShellOpener([&opened](const std::string& t) {
        opened.push_back(t);
        return true;
    });
    core.OnListRClick(ids::ID_DELETE_HIGHLIGHTED);  // no highlighted row: no menu, nothing runs
    EXPECT_EQ(List().GetItemCount(), 4);
    Highlight({1, 3});
    core.OnListRClick(ids::ID_OPEN_HIGHLIGHTED);
    EXPECT_EQ(opened, (std::vector<std::string>{"/r1.pdf", "/r3.pdf"}));
    core.OnListRClick(ids::ID_DELETE_HIGHLIGHTED);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/r0.pdf", "/r2.pdf"}));
    SetShellOpener(previous);
}
