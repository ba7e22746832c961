// Files dropped on the window through its drop target, as the toolkit hands
// over a drag's data: once the rows are in, the window shows them all and
// gives back its commands with no further input.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dnd.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>

#include "app/ui/file_list_view.h"
#include "tests/support/loop_without_input.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_work_folder.h"
#include "tests/ui/main_window_fixture.h"

namespace {

struct DropOnTheWindow : MainWindowFixture {
    TempWorkFolder folder;

    DropOnTheWindow() {
        window->Show();
        // Whatever the window manager sends for the new window is taken now.
        const wxMilliClock_t end = wxGetLocalTimeMillis() + 300;
        while (wxGetLocalTimeMillis() < end) {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
    }
    std::string Box(int id) const { return dynamic_cast<wxTextCtrl*>(window->Control(id))->GetValue().ToStdString(); }
    bool Enabled(int id) const { return window->Control(id)->IsEnabled(); }

    wxArrayString Files(int n) {
        wxArrayString names;
        for (int i = 0; i < n; ++i) names.push_back(folder.Write("f" + std::to_string(i) + ".pdf", "%PDF-1.4\n"));
        return names;
    }

    // Drops the files through the window's drop target from inside the event
    // loop; true when the window shows every row and gives back Count and
    // the check box as the drop returns, and still does once the loop has
    // run on without input.
    bool DropShowsItsEnd(const wxArrayString& names) {
        auto* target = dynamic_cast<wxFileDropTarget*>(window->GetDropTarget());
        if (!target) return false;
        const wxRect list = window->ListView()->GetRect();
        const int rows = core.List().GetItemCount() + static_cast<int>(names.size());
        auto endShown = [&] {
            return Box(ids::IDC_ITEMS_EDIT) == std::to_string(rows) && window->ListView()->GetItemCount() == rows &&
                   !window->IsBehind() && Enabled(ids::IDC_COUNT_BUTTON) && Enabled(ids::IDC_SUBFOLDERS);
        };
        // The rows laid out for their number: the scroll bar reaches the last.
        auto rowsLaidOut = [&] { return window->ListView()->GetScrollRange(wxVERTICAL) >= rows; };
        auto state = [&] {
            return "Items box " + Box(ids::IDC_ITEMS_EDIT) + " of " + std::to_string(rows) + ", rows shown " +
                   std::to_string(window->ListView()->GetItemCount()) + ", Count " +
                   (Enabled(ids::IDC_COUNT_BUTTON) ? "enabled" : "greyed") + ", scroll range " +
                   std::to_string(window->ListView()->GetScrollRange(wxVERTICAL));
        };
        bool atOnce = false;
        std::string whenReturned;
        LoopWithoutInput loop;
        const bool stays = loop.Run(
            [&] {
                EXPECT_TRUE(target->OnDropFiles(list.x + list.width / 2, list.y + list.height / 2, names));
                atOnce = endShown();
                whenReturned = state();
            },
            [&] { return endShown() && rowsLaidOut(); }, std::chrono::seconds(5));
        EXPECT_EQ(core.List().GetItemCount(), rows);
        EXPECT_TRUE(atOnce) << "as the drop returned: " << whenReturned;
        EXPECT_TRUE(stays) << "with the loop run on: " << state();
        return atOnce && stays;
    }
};

}  // namespace

// However long the drop, it shows its end as it returns: no input may
// come to let the window's idle time through.
TEST_F(DropOnTheWindow, ShowsItsEndWithoutInput) {
    EXPECT_TRUE(DropShowsItsEnd(Files(1000)));
    if (const char* pictures = std::getenv("TALLYLEAF_TEST_PICTURES")) {
        LoopWithoutInput().Run([] {}, [] { return false; }, std::chrono::milliseconds(500));  // the repaint
        RunProgram({"import", "-window", "root", std::string(pictures) + "/drop-end.png"});
    }
}
