// The list's selection and the rows' highlights stay one: what the commands
// highlight shows selected, what a person selects with the mouse is what
// the next command works on, however the rows changed in between.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/file_list_view.h"
#include "tests/ui/main_window_fixture.h"

namespace {

struct ListSelection : MainWindowFixture {
    ListSelection() {
        window->SetSize(900, 500);
        window->Show();
        window->Raise();
        Settle(300);
    }
    static void Settle(int milliseconds) {
        const wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
        while (wxGetLocalTimeMillis() < end) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    }
    void AddRows(int from, int to) {
        for (int i = from; i < to; ++i) core.AddFileRow("/absent/row" + std::to_string(i) + ".pdf", 1);
        window->UpdateData();
    }
    // Rows selected in the control and rows highlighted in the model.
    std::vector<int> Selected() const {
        std::vector<int> rows;
        for (long i = window->ListView()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = window->ListView()->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(static_cast<int>(i));
        return rows;
    }
    std::vector<int> Highlighted() const {
        std::vector<int> rows;
        for (int i = core.List().GetNextHighlighted(-1); i >= 0; i = core.List().GetNextHighlighted(i)) rows.push_back(i);
        return rows;
    }
    // Ctrl and a click on the row, through the X server.
    void CtrlClick(int row) {
        CFileListView* list = window->ListView();
        list->EnsureVisible(row);
        Settle(100);
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(row, rect));
        const wxPoint at = list->ClientToScreen(wxPoint(rect.x + 40, rect.y + rect.height / 2));
        wxUIActionSimulator sim;
        sim.MouseMove(at);
        Settle(50);
        sim.KeyDown(WXK_CONTROL);
        sim.MouseClick();
        sim.KeyUp(WXK_CONTROL);
        Settle(200);
    }
    std::string Name(int row) const { return core.List().GetItemText(row, COL_FILENAME); }
};

using Rows = std::vector<int>;

}  // namespace

TEST_F(ListSelection, SelectAllThenRowsAddedAClickAndDelete) {
    AddRows(0, 40);
    window->RunCommand(ids::ID_SELECT_ALL);
    EXPECT_EQ(window->ListView()->GetSelectedItemCount(), 40);

    // Rows added after Select All are not selected, in the control or the model.
    AddRows(40, 45);
    EXPECT_EQ(window->ListView()->GetSelectedItemCount(), 40);
    EXPECT_FALSE(core.List().IsHighlighted(42));

    // Ctrl+click takes one row out; Delete removes the rest of the selection.
    CtrlClick(3);
    window->RunCommand(ids::ID_DELETE_HIGHLIGHTED);
    ASSERT_EQ(core.List().GetItemCount(), 6);
    EXPECT_EQ(Name(0), "/absent/row3.pdf");
    EXPECT_EQ(Name(1), "/absent/row40.pdf");
    EXPECT_EQ(Selected(), Rows{});
    EXPECT_EQ(Highlighted(), Rows{});
}

TEST_F(ListSelection, CommandsThatChangeTheHighlightsShowThemSelected) {
    AddRows(0, 30);
    const struct {
        const char* what;
        std::function<void()> step;
        std::optional<Rows> selected;  // none: as the model has them
    } steps[] = {
        {"Select All, then Move Down of the first row", [&] {
             window->RunCommand(ids::ID_SELECT_ALL);
             window->RunCommand(ids::ID_MOVE_DOWN);
         }, Rows{1}},
        {"a row deleted above a selected one", [&] {
             core.List().SetHighlighted(5, true);
             core.List().SetHighlighted(9, true);
             core.List().DeleteItems({7});
         }, Rows{1, 5, 8}},
        {"the rows sorted in reverse", [&] {
             core.OnSortByFilename();
             core.OnSortByFilename();
         }, std::nullopt},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        window->UpdateData();
        EXPECT_EQ(Selected(), Highlighted());
        if (s.selected) {
            EXPECT_EQ(Selected(), *s.selected);
        }
    }
}
