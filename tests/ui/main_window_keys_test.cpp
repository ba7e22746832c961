// Keys that end the main window, pressed as a person does (through the X
// server), with and without a menu showing.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/tallyleaf_core.h"
#include "app/ui/file_list_view.h"
#include "app/ui/menu_builder.h"
#include "platform/shell_open.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_resources.h"
#include "tests/support/temp_work_folder.h"

namespace {

// Lets the X server and the toolkit act for a while.
void Settle(int milliseconds = 300) {
    wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

struct MainWindowKeys : ::testing::Test {
    TempWorkFolder folder;
    WxUserInterface ui{TallyleafResources()};
    CTallyleafCore core{ui};
    CTallyleafDlg* window = new CTallyleafDlg(core);
    wxUIActionSimulator sim;

    bool menuOpened = false;

    MainWindowKeys() {
        ui.SetMainWindow(window);
        ui.SetUpListColumns();  // as a start-up that went through gives them
        window->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            menuOpened = true;
            event.Skip();
        });
        window->Show();
        window->Raise();
        Settle();
    }
    ~MainWindowKeys() override {
        if (!core.HasEnded()) window->Destroy();
        Settle(100);
    }

    // Clicks the title of the menu bar's first menu; true once it shows.
    bool OpenFileMenuWithTheMouse() {
        menuOpened = false;
        wxRect bar = window->GetMenuBar()->GetScreenRect();
        sim.MouseMove(bar.x + 15, bar.y + bar.height / 2);
        Settle(100);
        sim.MouseClick();
        Settle();
        return menuOpened;
    }

    void Press(int key) {
        sim.Char(key);
        Settle();
    }
};

}  // namespace

TEST_F(MainWindowKeys, EscapeInAMenuOpenedWithTheMouseOnlyClosesTheMenu) {
    ASSERT_TRUE(OpenFileMenuWithTheMouse());
    Press(WXK_ESCAPE);
    ASSERT_FALSE(core.HasEnded());
    // With the menu gone, Esc on the window itself still ends it with 2.
    Press(WXK_ESCAPE);
    EXPECT_TRUE(core.HasEnded());
    EXPECT_EQ(core.DialogResult(), 2);
}

TEST_F(MainWindowKeys, EscapeInTheListsPopUpMenuOnlyClosesTheMenu) {
    core.AddFileRow("/nonexistent/a.pdf", 1);
    core.List().SetHighlighted(0, true);
    Settle();
    CFileListView* list = window->ListView();
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(0, row));
    wxPoint at = list->RowsWindow()->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2));
    sim.MouseMove(at);
    Settle(100);
    // The menu runs its own loop; Esc is pressed from inside it.
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { sim.Char(WXK_ESCAPE); });
    escape.StartOnce(700);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    Settle(1500);
    EXPECT_TRUE(menuOpened);
    EXPECT_FALSE(core.HasEnded());
}

TEST_F(MainWindowKeys, F1OpensTheHelpAsTheHelpMenuDoes) {
    std::vector<std::string> opened;
    ShellOpener previous = SetShellOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    Press(WXK_F1);
    window->RunCommand(ids::ID_HTML_HELP);
    SetShellOpener(previous);
    EXPECT_EQ(opened, (std::vector<std::string>{"Tallyleaf.chm", "Tallyleaf.chm"}));
    EXPECT_FALSE(core.HasEnded());
}

TEST_F(MainWindowKeys, MenusShowTheKeysThatReallyRunTheirCommands) {
    wxMenuBar* bar = window->GetMenuBar();
    struct Case {
        int command;
        int flags;
        int key;
    };
    for (const Case& c : {Case{ids::ID_MOVE_UP_MENU, wxACCEL_CTRL, 'A'}, Case{ids::ID_MOVE_DOWN_MENU, wxACCEL_CTRL, 'Z'},
                          Case{ids::ID_DELETE_HIGHLIGHTED, wxACCEL_NORMAL, WXK_DELETE}}) {
        wxMenuItem* item = bar->FindItem(WxMenuId(c.command));
        ASSERT_NE(item, nullptr);
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        ASSERT_TRUE(accel) << item->GetItemLabel();
        EXPECT_EQ(accel->GetFlags(), c.flags) << item->GetItemLabel();
        EXPECT_EQ(accel->GetKeyCode(), c.key) << item->GetItemLabel();
    }
    // The key runs the command once: Ctrl+Z moves the highlighted first row
    // down by one.
    core.AddFileRow("/nonexistent/a.pdf", 1);
    core.AddFileRow("/nonexistent/b.pdf", 1);
    core.AddFileRow("/nonexistent/c.pdf", 1);
    core.List().SetHighlighted(0, true);
    window->ListView()->SetFocus();
    Settle();
    sim.Char('z', wxMOD_CONTROL);
    Settle();
    EXPECT_EQ(core.List().GetItemText(1, COL_FILENAME), "/nonexistent/a.pdf");
}

TEST_F(MainWindowKeys, ProcessingWindowHasNoCloseBoxAndACloseRequestStops) {
    std::vector<int> commands;
    auto processing = ui.CreateModeless(ids::IDD_PROCESSING, [&](int id) { commands.push_back(id); });
    wxWindow* shown = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (w != window && w->IsShown()) shown = w;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->HasFlag(wxCLOSE_BOX));
    shown->Close();
    EXPECT_EQ(commands, std::vector<int>{ids::IDC_PROCESSING_STOP});
}
