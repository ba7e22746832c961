// Keys that end the main window, pressed as a person does (through the X
// server), with and without a menu showing.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/core/tallyleaf_core.h"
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

    MainWindowKeys() {
        ui.SetMainWindow(window);
        window->Show();
        window->Raise();
        Settle();
    }
    ~MainWindowKeys() override {
        if (!core.HasEnded()) window->Destroy();
        Settle(100);
    }

    // Clicks the title of the menu bar's first menu.
    void OpenFileMenuWithTheMouse() {
        wxRect bar = window->GetMenuBar()->GetScreenRect();
        sim.MouseMove(bar.x + 15, bar.y + bar.height / 2);
        Settle(100);
        sim.MouseClick();
        Settle();
    }

    void Press(int key) {
        sim.Char(key);
        Settle();
    }
};

}  // namespace

TEST_F(MainWindowKeys, EscapeInAMenuOpenedWithTheMouseOnlyClosesTheMenu) {
    OpenFileMenuWithTheMouse();
    Press(WXK_ESCAPE);
    ASSERT_FALSE(core.HasEnded());
    // With the menu gone, Esc on the window itself still ends it with 2.
    Press(WXK_ESCAPE);
    EXPECT_TRUE(core.HasEnded());
    EXPECT_EQ(core.DialogResult(), 2);
}
