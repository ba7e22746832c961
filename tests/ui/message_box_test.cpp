// Message boxes under Xvfb: a short message under a long caption, and a
// path longer than the screen is wide.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/arrstr.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "app/ui/message_box.h"
#include "tests/support/run_program.h"

namespace {

// Measures the box once it shows, then closes it.
class MeasureOpenBox : public wxTimer {
public:
    explicit MeasureOpenBox(std::string pictureName = "message-box") : name(std::move(pictureName)) { Start(50); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(w);
            if (!box || !box->IsModal()) continue;
            // With pictures asked for, the window manager gets time to frame it.
            if (pictures && ++ticks < 10) return;
            Stop();
            if (pictures) RunProgram({"import", "-window", "root", std::string(pictures) + "/" + name + ".png"});
            wxFont bold = box->GetFont().Bold();
            box->GetTextExtent(box->GetTitle(), &captionWidth, &captionHeight, nullptr, nullptr, &bold);
            client = box->GetClientRect();
            screen = box->GetScreenRect();
            for (wxWindow* child : box->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                    shown += text->GetLabel();
                    if (!client.Contains(text->GetRect())) textCut = true;
                    for (const wxString& line : wxSplit(text->GetLabel(), '\n', '\0'))
                        if (text->GetTextExtent(line).x > text->GetSize().x) textCut = true;
                }
            box->EndModal(wxID_OK);
            return;
        }
    }
    const char* pictures = std::getenv("TALLYLEAF_TEST_PICTURES");
    std::string name;
    int ticks = 0;
    int captionWidth = 0, captionHeight = 0;
    wxRect client, screen;
    wxString shown;  // the texts of the box, as shown
    bool textCut = false;  // a text wider than its place, or outside the box
};

}  // namespace

TEST(MessageBox, LeavesRoomForItsCaptionAndTheTitleBarsButtons) {
    struct Case {
        const char* text;
        const char* caption;
        const char* picture;
    } cases[] = {{"default.lst", "List File Saved OK", "message-box-saved"}, {"Done.", "Tallyleaf", "message-box-done"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MeasureOpenBox measure(c.picture);
        EXPECT_EQ(ShowMessageBox(nullptr, c.text, c.caption, wxOK), wxID_OK);
        ASSERT_GT(measure.captionWidth, 0) << "the box never showed";
        // The caption is centred in the title bar, beside a button or three
        // on either side, each at least as wide as the caption is high.
        EXPECT_GE(measure.client.width, measure.captionWidth + 6 * measure.captionHeight);
    }
}

TEST(MessageBox, ShowsAPathLongerThanTheScreenWhole) {
    std::string path = "/home/user";
    while (path.size() < 400) path += "/reports_of_the_county_archive";
    path += "/a_scanned_book_with_a_name_that_runs_on_and_on_without_a_single_space_or_slash_in_it_at_all.pdf";
    const std::string text = "Unable to open file: " + path + "\n\nOther report files this count cannot write are "
                             "not named again, and this line is long enough to be wrapped at its spaces as well.";
    MeasureOpenBox measure("message-box-long-path");
    ShowMessageBox(nullptr, wxString::FromUTF8(text), "Tallyleaf", wxOK);
    ASSERT_GT(measure.captionWidth, 0) << "the box never showed";
    // Every character is shown; lines break at spaces or inside the path.
    auto withoutBreaks = [](wxString t) {
        t.Replace("\n", "");
        t.Replace(" ", "");
        return t.ToStdString();
    };
    EXPECT_EQ(withoutBreaks(measure.shown), withoutBreaks(text));
    EXPECT_FALSE(measure.textCut);
    EXPECT_TRUE(wxRect(wxGetDisplaySize()).Contains(measure.screen)) << measure.screen.width;
}
