#include "app/ui/link_label_ctrl.h"

#include "app/ui/message_box.h"

#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "app/ui/wx_text.h"

CLinkLabelCtrl::CLinkLabelCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                               const wxSize& size)
    : wxStaticText(parent, id, text, pos, size) {
    wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_link.m_crHover = {highlight.Red(), highlight.Green(), highlight.Blue()};
    // A link without an address opens its own text; one without text shows
    // its address.
    m_link.SetURL(FromWx(text));
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_LEFT_UP, &CLinkLabelCtrl::OnClick, this);
    Bind(wxEVT_ENTER_WINDOW, &CLinkLabelCtrl::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &CLinkLabelCtrl::OnLeave, this);
    ApplyLook();
}

void CLinkLabelCtrl::SetURL(const std::string& address) {
    m_link.SetURL(address);
    if (GetLabel().empty()) SetLabel(ToWx(address));
    ApplyLook();
}

void CLinkLabelCtrl::SetUnderline(bool underline) {
    m_link.SetUnderline(underline);
    ApplyLook();
}

void CLinkLabelCtrl::ApplyLook() {
    wxFont font = GetFont();
    font.SetUnderlined(m_link.m_bUnderline);
    SetFont(font);
    LinkColour c = m_link.TextColour();
    SetForegroundColour(wxColour(c.r, c.g, c.b));
    SetToolTip(ToWx(m_link.m_strAddress));
    FitToText();
    Refresh();
}

void CLinkLabelCtrl::FitToText() {
    if (!m_link.m_bFitToText) return;
    SetSize(GetTextExtent(GetLabel()));
}

void CLinkLabelCtrl::OnClick(wxMouseEvent&) {
    int result = m_link.OnClicked();
    if (result <= 32) {
        wxBell();
        // The address is named: the user may open it some other way.
        ShowMessageBox(GetParent(), ToWx(CLinkLabel::ErrorText(result) + "\n\n" + m_link.m_strAddress), "Tallyleaf",
                       wxOK | wxICON_EXCLAMATION);
    }
    ApplyLook();
}

void CLinkLabelCtrl::OnEnter(wxMouseEvent& event) {
    m_link.m_bHover = true;
    ApplyLook();
    event.Skip();
}

void CLinkLabelCtrl::OnLeave(wxMouseEvent& event) {
    m_link.m_bHover = false;
    ApplyLook();
    event.Skip();
}
