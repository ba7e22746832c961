// Stop in the processing window of a real count, pressed with the mouse
// through the X server, asked for by closing the window or by Esc: the long
// file being counted goes back to "Ready.", uncounted, the file counted
// before it keeps its results.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/tallyleaf_core.h"
#include "app/ui/file_list_view.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/wx_user_interface.h"
#include "resources/tallyleaf_ids.h"
#include "resources/tallyleaf_resources.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_work_folder.h"

namespace {

void Settle(int milliseconds) {
    wxMilliClock_t end = wxGetLocalTimeMillis() + milliseconds;
    while (wxGetLocalTimeMillis() < end) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

// The processing window while it shows, else null.
wxWindow* ShownProcessingWindow(wxWindow* main) {
    for (wxWindow* w : wxTopLevelWindows)
        if (w != main && w->IsShown() && w->GetLabel() == "Processing...") return w;
    return nullptr;
}

std::string ControlText(wxWindow* window, int id) {
    auto* text = dynamic_cast<wxTextCtrl*>(window->FindWindow(id));
    return text ? text->GetValue().ToStdString() : std::string();
}

enum class StopBy { Mouse, Closing, Esc };

struct StopInTheWindow : ::testing::TestWithParam<StopBy> {
    TempWorkFolder folder;
    WxUserInterface ui{TallyleafResources()};
    CTallyleafCore core{ui};
    CTallyleafDlg* window = new CTallyleafDlg(core);

    StopInTheWindow() {
        // Started with arguments: no "Done." box waits at the end of the count.
        const char* words[] = {"/usr/bin/tallyleaf", "-p"};
        InitCommandWords(2, words);
        ui.SetMainWindow(window);
        ui.SetUpListColumns();
        window->SetSize(1100, 400);
        window->Show();
        window->Raise();
        Settle(300);
    }
    ~StopInTheWindow() override {
        if (!core.HasEnded()) window->Destroy();
        Settle(100);
        const char* words[] = {"/usr/bin/tallyleaf"};
        InitCommandWords(1, words);
    }
};

}  // namespace

TEST_P(StopInTheWindow, StopLeavesTheFileItCutShortUncounted) {
    const StopBy by = GetParam();
    core.m_optionsDlg.m_bCountWords = 1;
    core.m_nCountWorkers = 1;  // the long file's worker starts when its row does
    const std::string small = folder.Write("small.pdf", pdf_fixtures::TextPdf({{"one two"}, {"three"}}));
    // Many lines a page: the worker is at this file for seconds.
    const std::vector<std::string> page(40, "alpha beta gamma delta epsilon zeta eta theta");
    const std::string big = folder.Write("manual.pdf", pdf_fixtures::TextPdf(std::vector<std::vector<std::string>>(3000, page)));
    core.AddFileRow(small, 1);
    core.AddFileRow(big, 1);

    // Stop once the window shows the long file's first step.
    wxUIActionSimulator sim;
    bool pressed = false;
    std::string stepShown;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* processing = ShownProcessingWindow(window);
        if (pressed || !processing || ControlText(processing, ids::IDC_PROCESSING_FILE) != big) return;
        pressed = true;
        stepShown = ControlText(processing, ids::IDC_PROCESSING_STATUS);
        if (by == StopBy::Mouse) {
            wxRect stop = processing->FindWindow(ids::IDC_PROCESSING_STOP)->GetScreenRect();
            sim.MouseMove(stop.x + stop.width / 2, stop.y + stop.height / 2);
            sim.MouseClick();
        } else if (by == StopBy::Closing) {
            processing->Close();  // the window manager's close asks for Stop
        } else {
            wxKeyEvent esc(wxEVT_CHAR_HOOK);
            esc.m_keyCode = WXK_ESCAPE;
            esc.SetEventObject(processing);
            processing->GetEventHandler()->ProcessEvent(esc);
        }
    });
    watch.Start(10);
    core.OnCountFilesInList();
    watch.Stop();

    ASSERT_TRUE(pressed);
    // While the worker reads the long file no page is being counted yet.
    EXPECT_EQ(stepShown, "Counting pages");
    const CFileListModel& list = core.List();
    EXPECT_EQ(list.GetItemText(0, COL_STATUS), "Done");
    EXPECT_EQ(list.GetItemText(0, COL_WORDS), "3");
    EXPECT_EQ(list.GetItemText(1, COL_STATUS), "Ready.");
    for (int column : {COL_PAGES, COL_WORDS, COL_WORDS_LIST, COL_CHARACTERS})
        EXPECT_EQ(list.GetItemText(1, column), "") << column;
    EXPECT_EQ(core.m_lTotalPages, 2);
    EXPECT_EQ(ShownProcessingWindow(window), nullptr);
    // The window shows the row as the list has it, once the count has ended.
    EXPECT_EQ(window->ListView()->GetItemText(1, COL_STATUS), "Ready.");
    EXPECT_FALSE(window->IsBehind());

    Settle(300);
    if (const char* pictures = std::getenv("TALLYLEAF_TEST_PICTURES"))
        RunProgram({"import", "-window", "root",
                    std::string(pictures) + (by == StopBy::Mouse     ? "/stop-pressed.png"
                                             : by == StopBy::Closing ? "/processing-closed.png"
                                                                     : "/processing-esc.png")});
}

INSTANTIATE_TEST_SUITE_P(StopPressedWindowClosedOrEsc, StopInTheWindow,
                         ::testing::Values(StopBy::Mouse, StopBy::Closing, StopBy::Esc),
                         [](const ::testing::TestParamInfo<StopBy>& info) {
                             return info.param == StopBy::Mouse ? "Mouse" : info.param == StopBy::Closing ? "Closing" : "Esc";
                         });
