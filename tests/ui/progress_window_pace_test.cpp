// A long count of many small files in the window: the processing window
// names the file being counted about as often as the main window shows its
// rows and totals, not once in a while.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/core/command_words.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_work_folder.h"
#include "tests/ui/main_window_fixture.h"

namespace {

std::string Text(wxWindow* window, int id) {
    auto* text = dynamic_cast<wxTextCtrl*>(window ? window->FindWindow(id) : nullptr);
    return text ? text->GetValue().ToStdString() : std::string();
}

wxWindow* ShownProcessingWindow(wxWindow* main) {
    for (wxWindow* w : wxTopLevelWindows)
        if (w != main && w->IsShown() && w->GetLabel() == "Processing...") return w;
    return nullptr;
}

struct ProgressWindowPace : MainWindowFixture {
    TempWorkFolder folder;
    ProgressWindowPace() {
        // Started with arguments: no "Done." box waits at the end of the count.
        const char* words[] = {"/usr/bin/tallyleaf", "-p"};
        InitCommandWords(2, words);
        window->Show();
        wxTheApp->Yield(true);
    }
    ~ProgressWindowPace() override {
        const char* words[] = {"/usr/bin/tallyleaf"};
        InitCommandWords(1, words);
    }
};

}  // namespace

TEST_F(ProgressWindowPace, TheFileBoxKeepsUpWithTheTotals) {
    const std::string pdf = pdf_fixtures::TextPdf({{"one"}});
    int files = 0;
    auto addFiles = [&](int upTo) {
        CTallyleafCore::LongOperation adding(core);
        core.OnClearAll();
        for (; files < upTo; ++files) folder.Write("f" + std::to_string(files) + ".pdf", pdf);
        for (int i = 0; i < upTo; ++i) core.AddFileRow(folder.Path() + "/f" + std::to_string(i) + ".pdf", 1);
    };

    // What the two windows show each time events are let through.
    std::set<std::string> totalsShown, filesShown;
    bool pictureTaken = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* processing = ShownProcessingWindow(window);
        if (!processing) return;
        totalsShown.insert(dynamic_cast<wxTextCtrl*>(window->Control(ids::IDC_PAGES_EDIT))->GetValue().ToStdString());
        filesShown.insert(Text(processing, ids::IDC_PROCESSING_FILE));
        const char* pictures = std::getenv("TALLYLEAF_TEST_PICTURES");
        if (pictures && !pictureTaken && totalsShown.size() == 4) {
            pictureTaken = true;
            RunProgram({"import", "-window", "root", std::string(pictures) + "/processing-pace.png"});
        }
    });
    watch.Start(5);
    // Enough files for a count of a few seconds; a machine that counts them
    // in less is given a list twice as long, until the windows have shown
    // where they stood a few times.
    for (int size = 40000; size <= 160000 && totalsShown.size() < 4; size *= 2) {
        addFiles(size);
        core.OnCountFilesInList();
        ASSERT_EQ(core.m_lTotalPages, size);
    }
    watch.Stop();

    ASSERT_GE(totalsShown.size(), 4u) << "the count was too short to judge: " << totalsShown.size() << " totals, " << filesShown.size() << " files";
    EXPECT_GE(3 * filesShown.size(), 2 * totalsShown.size())
        << filesShown.size() << " files named in the processing window, " << totalsShown.size()
        << " totals in the main window";
}
