// Opening files and addresses from the main window where the desktop opens
// nothing: the user is told what could not be opened, and a row's report
// that was never written is not offered.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <string>

#include "app/core/count/side_report_names.h"
#include "app/ui/menu_builder.h"
#include "platform/shell_open.h"
#include "resources/maker_settings.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/temp_dir.h"
#include "tests/support/temp_registry.h"
#include "tests/ui/main_window_fixture.h"

namespace {

// Reads the texts of the next box that shows, then closes it.
class ReadNextBox : public wxTimer {
public:
    ReadNextBox() { Start(50); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(w);
            if (!box || !box->IsModal()) continue;
            Stop();
            for (wxWindow* child : box->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child)) shown += text->GetLabel().ToStdString();
            box->EndModal(wxID_OK);
            return;
        }
    }
    std::string shown;
};

void Settle(int milliseconds) {
    wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

struct OpeningFromTheWindow : MainWindowFixture {
    TempRegistry registry;
    ShellOpener previous = SetShellOpener([](const std::string&) { return false; });
    ~OpeningFromTheWindow() override { SetShellOpener(previous); }
};

}  // namespace

TEST_F(OpeningFromTheWindow, ALinkClickedWhereNothingOpensNamesItsAddress) {
    window->Show();
    window->Raise();
    Settle(300);
    wxRect link = window->Control(ids::IDC_WEBSITE_LINK)->GetScreenRect();
    ReadNextBox box;
    wxUIActionSimulator sim;
    sim.MouseMove(link.x + link.width / 2, link.y + link.height / 2);
    sim.MouseClick();
    for (int i = 0; i < 300 && box.shown.empty(); ++i) Settle(10);
    EXPECT_NE(box.shown.find("Unable to open"), std::string::npos) << box.shown;
    EXPECT_NE(box.shown.find(kHomePageAddress), std::string::npos) << box.shown;
}

TEST_F(OpeningFromTheWindow, ShowReportIsOfferedOnlyForARowThatHasIt) {
    TempDir reports;
    core.m_optionsDlg.m_strWordsReportsPath = reports.Path();
    core.AddFileRow("/scans/one.pdf", 1);
    core.List().SetHighlighted(0, true);
    auto offered = [&](int command) {
        wxUpdateUIEvent update(WxMenuId(command));
        update.SetEventObject(window);
        window->ProcessWindowEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    };
    EXPECT_FALSE(offered(ids::ID_SHOW_NO_TEXT_REPORT));
    TempDir::WriteFile(NoTextReportPath(reports.Path(), "/scans/one.pdf"), "2");
    EXPECT_TRUE(offered(ids::ID_SHOW_NO_TEXT_REPORT));
    EXPECT_FALSE(offered(ids::ID_SHOW_WORDS_PER_PAGE_REPORT));
}
