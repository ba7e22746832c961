// Message boxes under Xvfb: a short message under a long caption.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include "app/ui/message_box.h"

namespace {

// Measures the box once it shows, then closes it.
class MeasureOpenBox : public wxTimer {
public:
    MeasureOpenBox() { Start(50); }
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxDialog*>(w);
            if (!box || !box->IsModal()) continue;
            Stop();
            wxFont bold = box->GetFont().Bold();
            int captionWidth = 0, h = 0;
            box->GetTextExtent(box->GetTitle(), &captionWidth, &h, nullptr, nullptr, &bold);
            clientWidth = box->GetClientSize().x;
            needed = captionWidth;
            box->EndModal(wxID_OK);
            return;
        }
    }
    int clientWidth = 0;
    int needed = 0;
};

}  // namespace

TEST(MessageBox, IsAtLeastAsWideAsItsCaption) {
    MeasureOpenBox measure;
    EXPECT_EQ(ShowMessageBox(nullptr, "default.lst", "List File Saved OK", wxOK), wxID_OK);
    ASSERT_GT(measure.needed, 0) << "the box never showed";
    EXPECT_GT(measure.clientWidth, measure.needed);
}
