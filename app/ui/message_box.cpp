#include "app/ui/message_box.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>

namespace {

class CaptionWideMessageDialog : public wxGenericMessageDialog {
public:
    using wxGenericMessageDialog::wxGenericMessageDialog;

protected:
    // Called while the box is put together: a spacer as wide as the
    // caption in the title bar's bold face, with room for the title bar's
    // buttons beside it.
    void AddMessageDialogDetails(wxSizer* sizer) override {
        wxFont bold = GetFont().Bold();
        int caption = GetTextExtent(GetTitle()).x;
        if (bold.IsOk()) {
            int w = 0, h = 0;
            GetTextExtent(GetTitle(), &w, &h, nullptr, nullptr, &bold);
            caption = w;
        }
        sizer->Add(caption + 12 * GetCharWidth(), 0);
    }
};

}  // namespace

int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
    CaptionWideMessageDialog box(parent, text, caption, style);
    return box.ShowModal();
}
