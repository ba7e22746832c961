// The main window over a core, with its list's columns as a start-up that
// went through gives them; shown or not as each test needs.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>

#include "app/core/tallyleaf_core.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_resources.h"

struct MainWindowFixture : ::testing::Test {
    WxUserInterface ui{TallyleafResources()};
    CTallyleafCore core{ui};
    CTallyleafDlg* window = new CTallyleafDlg(core);
    MainWindowFixture() {
        ui.SetMainWindow(window);
        ui.SetUpListColumns();
    }
    ~MainWindowFixture() override {
        if (!core.HasEnded()) window->Destroy();
        wxTheApp->Yield(true);
    }
};
