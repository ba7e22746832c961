// The window side of a link label: draws CLinkLabel's colours and
// underline, shows the hand cursor and the address as a tooltip, and opens
// the address on a click.
#pragma once

#include <wx/stattext.h>

#include "app/core/about/link_label.h"

class CLinkLabelCtrl : public wxStaticText {
public:
    CLinkLabelCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size);

    CLinkLabel& Link() { return m_link; }
    void SetURL(const std::string& address);
    void SetUnderline(bool underline);

private:
    void ApplyLook();
    void FitToText();
    void OnClick(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    CLinkLabel m_link;
};
