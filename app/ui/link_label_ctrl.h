// The window side of a link label: draws CLinkLabel's colours and
// underline, shows the hand cursor and the address as a tooltip, and opens
// the address on a click, or on Enter or Space once Tab has brought the
// focus to it. Screen readers read it as a link.
#pragma once

#include <wx/control.h>

#include "app/core/about/link_label.h"

class CLinkLabelCtrl : public wxControl {
public:
    CLinkLabelCtrl(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size);

    CLinkLabel& Link() { return m_link; }
    void SetURL(const std::string& address);
    void SetUnderline(bool underline);
    void SetLabel(const wxString& label) override;

protected:
    wxSize DoGetBestSize() const override;

private:
    void ApplyLook();
    void FitToText();
    void Follow();
    void OnPaint(wxPaintEvent& event);
    void OnClick(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    CLinkLabel m_link;
};
