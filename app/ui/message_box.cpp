#include "app/ui/message_box.h"

#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/arrstr.h>

#include <algorithm>

#include <gtk/gtk.h>

namespace {

class CaptionWideMessageDialog : public wxGenericMessageDialog {
public:
    using wxGenericMessageDialog::wxGenericMessageDialog;

protected:
    // Called while the box is put together, after its message's lines were
    // made and before they are measured. The lines are wrapped to the
    // box's width (GetMessage keeps the text as given). A spacer as wide as
    // the caption in the title bar's bold face keeps room beside it for the
    // title bar's buttons: window managers centre the caption in the bar,
    // so the room is kept on both sides, up to three buttons (minimise,
    // maximise, close), each about as wide as the bar is high.
    void AddMessageDialogDetails(wxSizer* sizer) override {
        for (wxWindow* child : GetChildren())
            if (auto* line = dynamic_cast<wxStaticText*>(child))
                line->SetLabelText(WrapToBoxWidth(line->GetLabelText(), line->GetFont()));
        wxFont bold = GetFont().Bold();
        int caption = 0, height = 0;
        GetTextExtent(GetTitle(), &caption, &height, nullptr, nullptr, bold.IsOk() ? &bold : nullptr);
        const int button = height + 6;
        sizer->Add(caption + 2 * 3 * button, 0);
    }
};

// The widest a line of the box may be: as wide as wx means to wrap a box's
// text, which wx 3.2 on GTK does not do.
int LineWidthLimit(const wxFont& font, int* charWidth) {
    wxScreenDC dc;
    dc.SetFont(font);
    *charWidth = dc.GetCharWidth();
    return std::min(wxSystemSettings::GetMetric(wxSYS_SCREEN_X) - 25, 70 * *charWidth);
}

}  // namespace

wxString WrapToBoxWidth(const wxString& text, const wxFont& font) {
    int charWidth = 0;
    const int limit = LineWidthLimit(font, &charWidth) - 2 * charWidth;
    wxScreenDC dc;
    dc.SetFont(font);
    auto width = [&](const wxString& s) { return dc.GetTextExtent(s).x; };
    wxString out;
    // Each line of the text is filled word by word; a word (a path, mostly)
    // wider than a line is broken after a "/" where one falls in the line,
    // else where the line is full.
    bool first = true;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        if (!first) out += '\n';
        first = false;
        wxString line;
        for (wxString word : wxSplit(paragraph, ' ', '\0')) {
            if (line.empty() || width(line + ' ' + word) > limit) {
                if (!line.empty()) out += line + '\n';
                line.clear();
                while (width(word) > limit) {
                    size_t fits = 1;
                    while (fits < word.length() && width(word.Left(fits + 1)) <= limit) ++fits;
                    size_t slash = word.Left(fits).find_last_of('/');
                    size_t cut = (slash != wxString::npos && slash > 0) ? slash + 1 : fits;
                    out += word.Left(cut) + '\n';
                    word = word.Mid(cut);
                }
                line = word;
            } else {
                line += ' ' + word;
            }
        }
        out += line;
    }
    return out;
}

int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style) {
    CaptionWideMessageDialog box(parent, text, caption, style);
    // Screen readers read an alert's text as soon as it shows; GTK gives a
    // window its role when it shows it.
    box.Bind(wxEVT_SHOW, [&box](wxShowEvent& event) {
        event.Skip();
        if (GtkWidget* window = event.IsShown() ? box.GetHandle() : nullptr)
            atk_object_set_role(gtk_widget_get_accessible(window), ATK_ROLE_ALERT);
    });
    return box.ShowModal();
}
