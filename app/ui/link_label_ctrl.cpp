/*
 * Keeps a window in step with the link state held in m_link. The methods here that change that
 * state (a new address, the pointer coming or going, an address that opened) change m_link first
 * and then call ApplyLook, which carries it over to the font, text colour, tooltip and size.
 * OnPaint draws with that font and colour. Clicks and keys meet in Follow.
 */
#include "app/ui/link_label_ctrl.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <gtk/gtk.h>

#include "app/ui/desktop_opener.h"
#include "app/ui/wx_text.h"

CLinkLabelCtrl::CLinkLabelCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                               const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE) {
    if (AtkObject* accessible = gtk_widget_get_accessible(GetHandle())) atk_object_set_role(accessible, ATK_ROLE_LINK);
    SetLabel(text);
    wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    m_link.m_crHover = {highlight.Red(), highlight.Green(), highlight.Blue()};
    // A link without an address opens its own text; one without text shows
    // its address.
    m_link.SetURL(FromWx(text));
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_PAINT, &CLinkLabelCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &CLinkLabelCtrl::OnClick, this);
    Bind(wxEVT_CHAR_HOOK, &CLinkLabelCtrl::OnKey, this);
    Bind(wxEVT_ENTER_WINDOW, &CLinkLabelCtrl::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &CLinkLabelCtrl::OnLeave, this);
    // OnPaint draws the focus rectangle only while the label has the focus, so gaining or losing
    // it needs a repaint.
    auto repaint = [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, repaint);
    Bind(wxEVT_KILL_FOCUS, repaint);
    ApplyLook();
}

void CLinkLabelCtrl::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    // GetLabelText drops the mnemonic marks: "&Home" is read as "Home".
    if (AtkObject* accessible = gtk_widget_get_accessible(GetHandle()))
        atk_object_set_name(accessible, GetLabelText().utf8_str().data());
    FitToText();
    Refresh();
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

wxSize CLinkLabelCtrl::DoGetBestSize() const { return GetTextExtent(GetLabelText()); }

void CLinkLabelCtrl::ApplyLook() {
    wxFont font = GetFont();
    font.SetUnderlined(m_link.m_bUnderline);
    // The font has to be set before FitToText below, which measures the text in it.
    SetFont(font);
    LinkColour c = m_link.TextColour();
    SetForegroundColour(wxColour(c.r, c.g, c.b));
    SetToolTip(ToWx(m_link.m_strAddress));
    FitToText();
    Refresh();
}

void CLinkLabelCtrl::FitToText() {
    // Without the flag the window keeps the size it was given.
    if (!m_link.m_bFitToText) return;
    SetSize(GetBestSize());
}

void CLinkLabelCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.DrawText(GetLabelText(), 0, 0);
    if (HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, GetClientRect());
}

void CLinkLabelCtrl::Follow() {
    // The link turns visited once its address opened; the box that tells a
    // failure names the address, so the user may open it some other way.
    wxWeakRef<CLinkLabelCtrl> self(this);
    // The answer may come after the label is gone, hence the weak reference instead of a plain
    // this. A failure rings the bell and leaves the visited state as it was.
    OpenFromWindow(GetParent(), m_link.m_strAddress, [self](bool opened) {
        if (!self) return;
        if (opened)
            self->m_link.SetVisited(true);
        else
            wxBell();
        self->ApplyLook();
    });
}

void CLinkLabelCtrl::OnClick(wxMouseEvent&) { Follow(); }

void CLinkLabelCtrl::OnKey(wxKeyEvent& event) {
    // Taken here, before the window's own Enter (which would end it).
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE: Follow(); break;
    // Other keys go on, Tab among them, or the focus could not leave by keyboard.
    default: event.Skip();
    }
}

void CLinkLabelCtrl::OnEnter(wxMouseEvent& event) {
    m_link.m_bHover = true;
    // The colour is worked out from the link's flags during this call, so the hover flag is
    // changed first.
    ApplyLook();
    event.Skip();
}

void CLinkLabelCtrl::OnLeave(wxMouseEvent& event) {
    m_link.m_bHover = false;
    ApplyLook();
    event.Skip();
}
