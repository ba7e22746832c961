// While a long operation runs, the main window shows its rows and totals a
// few times a second; once it has ended, the window shows them all.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/tooltip.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/file_list_view.h"
#include "tests/app/pdf_fixtures.h"
#include "tests/support/temp_work_folder.h"
#include "tests/ui/main_window_fixture.h"

namespace {

// The window is shown and its first events are handled before a test body starts, so what a test
// sees change comes from its own operation and not from the window opening.
struct LongOperationDisplay : MainWindowFixture {
    TempWorkFolder folder;

    LongOperationDisplay() {
        window->Show();
        wxTheApp->Yield(true);
    }
    // The cast is used unchecked, so the id must be that of a text box in the main window.
    std::string Box(int id) const { return dynamic_cast<wxTextCtrl*>(window->Control(id))->GetValue().ToStdString(); }
};

}  // namespace

TEST_F(LongOperationDisplay, RowsAddedEveryWayAllShowOnceTheOperationEnds) {
    // More rows than one pace lets through, from each way rows come in.
    const int n = 400;
    std::vector<std::string> files;
    std::ofstream list(folder / "rows.lst");
    std::filesystem::create_directory(folder / "scan");
    for (int i = 0; i < n; ++i) {
        // A header line is all these files hold: they are only listed here, never counted, which
        // is why their rows are expected to stay at "Ready.".
        files.push_back(folder.Write("f" + std::to_string(i) + ".pdf", "%PDF-1.4\n"));
        folder.Write("scan/s" + std::to_string(i) + ".pdf", "%PDF-1.4\n");
        list << files.back() << "\r\n";
    }
    // The stream lives until the test ends, so without this close the last lines could still sit
    // in its buffer when ReadListFile opens the file.
    list.close();

    // The list file and the dropped files name the same paths, and the rows pile up from one way
    // to the next: 400, 800, then 1200. A path already listed must therefore get a second row.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"list file", [&] { core.ReadListFile(folder / "rows.lst"); }},
        {"dropped folder", [&] { core.OnDropFiles({folder / "scan"}); }},
        {"dropped files", [&] { core.OnDropFiles(files); }},
    };
    int rows = 0;
    for (const auto& [way, add] : ways) {
        SCOPED_TRACE(way);
        add();
        rows += n;
        // The model has to hold the rows as soon as the call returns; the view is only held to
        // that after the Yield below.
        ASSERT_EQ(core.List().GetItemCount(), rows);
        wxTheApp->Yield(true);  // the window waits for input again
        CFileListView* view = window->ListView();
        EXPECT_EQ(view->GetItemCount(), rows);
        EXPECT_FALSE(view->RowsBehind());
        EXPECT_EQ(view->GetItemText(rows - 1, COL_STATUS), "Ready.");
        EXPECT_EQ(Box(ids::IDC_ITEMS_EDIT), std::to_string(rows));
    }
}

TEST_F(LongOperationDisplay, CountedRowsAndTotalsShowBehindTheDoneBoxAndAfterIt) {
    for (int i = 0; i < 30; ++i)
        core.AddFileRow(folder.Write("c" + std::to_string(i) + ".pdf", pdf_fixtures::TextPdf({{"one"}, {"two"}})), 1);

    // What the window shows while "Done." waits for its OK.
    std::string pagesBehindTheBox;
    // Both values start out wrong, an empty text and true, so the test fails if the timer never
    // meets the box.
    bool windowBehind = true;
    wxTimer closer;
    // OnCountFilesInList returns only after its box is answered, so the timer looks behind the box
    // and closes it from within the box's own loop. Ticks that come before the box find no modal
    // dialog and do nothing.
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(w);
            if (!box || !box->IsModal()) continue;
            pagesBehindTheBox = Box(ids::IDC_PAGES_EDIT);
            windowBehind = window->IsBehind();
            box->EndModal(wxID_OK);
        }
    });
    closer.Start(20);
    core.OnCountFilesInList();
    closer.Stop();
    // 30 files of two pages each make 60.
    EXPECT_EQ(pagesBehindTheBox, "60");
    EXPECT_FALSE(windowBehind);

    wxTheApp->Yield(true);
    EXPECT_FALSE(window->IsBehind());
    EXPECT_EQ(Box(ids::IDC_PAGES_EDIT), "60");
    wxToolTip* tip = window->Control(ids::IDC_PAGES_EDIT)->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTip(), "Total pages: 60");
    for (int row : {0, 29}) EXPECT_EQ(window->ListView()->GetItemText(row, COL_STATUS), "Done");
}
