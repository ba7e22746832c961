/*
 * Builds a dialog from a template and hands what the user does in it to a DialogLogic, which reads
 * and changes the controls by id through the methods here. Button clicks, ticks, Enter, Esc and
 * close requests come together in Command; edits go to the logic through OnText. The constructor
 * makes the controls before the logic's OnInitDialog runs, since id lookups need them, and fits
 * the layout afterwards. An id without a control is passed over by the setters and gives an empty,
 * false or -1 answer from the getters.
 */
#include "app/ui/template_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirctrl.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

#include "app/ui/dialog_builder.h"
#include "app/ui/link_label_ctrl.h"
#include "app/ui/menu_builder.h"
#include "app/ui/wx_text.h"

namespace {
// A window whose template has no system menu has no close box either.
long DialogStyle(const res::DialogTemplate& tpl) {
    long style = (tpl.flags & res::kNoCaption) ? wxBORDER_SIMPLE : wxCAPTION;
    // A close box needs a caption to sit in, so kSystemMenu adds nothing when kNoCaption is set
    // too.
    if (!(tpl.flags & res::kNoCaption) && (tpl.flags & res::kSystemMenu)) style |= wxCLOSE_BOX | wxSYSTEM_MENU;
    if (tpl.flags & res::kResizable) style |= wxRESIZE_BORDER;
    if (tpl.flags & res::kMinMaxBoxes) style |= wxMINIMIZE_BOX | wxMAXIMIZE_BOX;
    return style;
}
}  // namespace

CTemplateDialog::CTemplateDialog(wxWindow* parent, const res::ResourceSet& resources, const res::DialogTemplate& tpl,
                                 DialogLogic* logic, std::function<void(int)> onCommand)
    : wxDialog(parent, wxID_ANY, ToWx(tpl.caption), wxDefaultPosition, wxDefaultSize, DialogStyle(tpl)),
      m_resources(resources),
      m_logic(logic),
      m_onCommand(std::move(onCommand)) {
    m_builder = std::make_unique<DialogBuilder>(this, tpl);
    m_controls = m_builder->Controls();
    // Command events climb from a control to its parent windows, so one binding on the dialog
    // serves the controls inside it; the event's id tells which one it was.
    Bind(wxEVT_BUTTON, &CTemplateDialog::OnButton, this);
    Bind(wxEVT_CHECKBOX, &CTemplateDialog::OnButton, this);
    Bind(wxEVT_RADIOBUTTON, &CTemplateDialog::OnButton, this);
    Bind(wxEVT_TEXT, &CTemplateDialog::OnText, this);
    Bind(wxEVT_COMBOBOX, &CTemplateDialog::OnText, this);
    Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, &CTemplateDialog::OnText, this);
    Bind(wxEVT_CHAR_HOOK, &CTemplateDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CTemplateDialog::OnCloseWindow, this);
    if (m_logic) {
        // The handlers are already bound, and filling a box can send a text event; the flag keeps
        // OnText from calling the logic back before its set-up is done.
        m_bInitialising = true;
        m_logic->OnInitDialog(*this);
        m_bInitialising = false;
    }
    m_builder->Fit();  // after the logic has put texts of its own in
    for (const res::ControlTemplate& c : tpl.controls)
        if (c.kind == res::ControlKind::DefPushButton) m_nDefaultButton = c.id;
    m_bHasSystemMenu = (tpl.flags & res::kSystemMenu) != 0;
    // A window without a frame (the splash) stands in the middle of the
    // screen: the main window may not have been placed yet.
    if (tpl.flags & res::kNoCaption)
        CentreOnScreen();
    else
        CentreOnParent();
}

int CTemplateDialog::RunModal() { return ShowModal(); }

// Null for an unknown id. A dynamic_cast of null is null as well, so the callers' single test
// covers both a missing control and one of another kind.
wxWindow* CTemplateDialog::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The onCommand callback runs before the logic. Once there is a logic, OK and Cancel close nothing
// by themselves: it has to call EndDialog.
void CTemplateDialog::Command(int id) {
    if (m_onCommand) m_onCommand(id);
    if (m_logic)
        m_logic->OnCommand(*this, id);
    else if (id == IDOK || id == IDCANCEL)
        EndDialog(id);
}

void CTemplateDialog::OnButton(wxCommandEvent& event) { Command(event.GetId()); }

void CTemplateDialog::OnText(wxCommandEvent& event) {
    if (m_logic && !m_bInitialising) m_logic->OnTextChanged(*this, event.GetId());
}

// The hook sees a key before the focused control does, and a key that is not skipped never reaches
// that control. The logic is asked first and returns true to keep the key for itself.
void CTemplateDialog::OnCharHook(wxKeyEvent& event) {
    int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        if (m_logic && m_logic->OnEnterKey(*this, event.ControlDown())) return;
        auto* text = dynamic_cast<wxTextCtrl*>(FindFocus());
        // A multi-line box needs Enter for its own line breaks, so there it does not press OK.
        if (text && text->IsMultiLine()) {
            event.Skip();
            return;
        }
        Command(IDOK);
        return;
    }
    if (key == WXK_ESCAPE) {
        if (m_logic && m_logic->OnEscapeKey(*this)) return;
        Command(IDCANCEL);
        return;
    }
    event.Skip();
}

void CTemplateDialog::OnCloseWindow(wxCloseEvent&) {
    // A progress window offers no close box; a close request from the window
    // manager (Alt+F4) presses its Stop button rather than hiding it while
    // the work goes on.
    if (!IsModal() && !m_bHasSystemMenu && m_nDefaultButton > 0)
        Command(m_nDefaultButton);
    else
        Command(IDCANCEL);
}

// The order of the casts matters: on GTK a wxComboBox is also a wxChoice, and the wxChoice branch
// would miss text typed into it.
std::string CTemplateDialog::GetItemText(int id) {
    wxWindow* w = Control(id);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        wxString value = t->GetValue();
        if (t->IsMultiLine()) {
            // Going to bare LF first keeps an existing CR LF from gaining a second CR: "a\r\nb"
            // becomes "a\nb" and then "a\r\nb" again, not "a\r\r\nb".
            value.Replace("\r\n", "\n");
            value.Replace("\n", "\r\n");  // multi-line texts carry CR LF, as they always did
        }
        return FromWx(value);
    }
    if (auto* c = dynamic_cast<wxComboBox*>(w)) return FromWx(c->GetValue());
    if (auto* c = dynamic_cast<wxChoice*>(w)) return FromWx(c->GetStringSelection());
    if (auto* d = dynamic_cast<wxGenericDirCtrl*>(w)) return FromWx(d->GetPath());
    return w ? FromWx(w->GetLabel()) : std::string();
}

// ChangeValue sends no text event, so a logic that sets a text from OnTextChanged does not call
// itself again. SetLabelText shows an "&" as it is, where SetLabel takes it as a mnemonic mark.
void CTemplateDialog::SetItemText(int id, const std::string& text) {
    wxWindow* w = Control(id);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
        wxString value = ToWx(text);
        if (t->IsMultiLine()) value.Replace("\r\n", "\n");
        t->ChangeValue(value);
    }
    else if (auto* c = dynamic_cast<wxComboBox*>(w))
        c->ChangeValue(ToWx(text));
    else if (auto* s = dynamic_cast<wxStaticText*>(w))
        s->SetLabelText(ToWx(text));
    else if (auto* d = dynamic_cast<wxGenericDirCtrl*>(w))
        d->SetPath(ToWx(text));
    else if (w)
        w->SetLabel(ToWx(text));
}

bool CTemplateDialog::IsChecked(int id) {
    wxWindow* w = Control(id);
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) return c->GetValue();
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) return r->GetValue();
    return false;
}

// SetValue sends no event, so a tick set here does not run Command as a user's click does.
void CTemplateDialog::SetChecked(int id, bool checked) {
    wxWindow* w = Control(id);
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) c->SetValue(checked);
    if (auto* r = dynamic_cast<wxRadioButton*>(w)) r->SetValue(checked);
}

void CTemplateDialog::EnableItem(int id, bool enable) {
    if (wxWindow* w = Control(id)) w->Enable(enable);
}

void CTemplateDialog::ShowItem(int id, bool show) {
    if (wxWindow* w = Control(id)) w->Show(show);
}

void CTemplateDialog::SetFocus(int id) {
    if (wxWindow* w = Control(id)) w->SetFocus();
}

void CTemplateDialog::SetListItems(int id, const std::vector<std::string>& items) {
    wxArrayString strings;
    for (const std::string& s : items) strings.Add(ToWx(s));
    if (auto* c = dynamic_cast<wxItemContainer*>(Control(id))) {
        c->Clear();
        if (!strings.empty()) c->Append(strings);
    }
}

int CTemplateDialog::GetListSelection(int id) {
    // GetSelection also gives -1 (wxNOT_FOUND) when nothing is selected, so callers have one value
    // to test.
    if (auto* c = dynamic_cast<wxItemContainer*>(Control(id))) return c->GetSelection();
    return -1;
}

void CTemplateDialog::SetListSelection(int id, int index) {
    if (auto* c = dynamic_cast<wxItemContainer*>(Control(id))) c->SetSelection(index);
}

// Unlike SetItemText, WriteText sends a text event, so the logic's OnTextChanged follows.
void CTemplateDialog::ReplaceSelection(int id, const std::string& text) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(Control(id))) {
        wxString shown = ToWx(text);
        shown.Replace("\r\n", "\n");  // the box keeps its own line ends
        t->WriteText(shown);
    }
}

void CTemplateDialog::SetCaretToEnd(int id) {
    if (auto* t = dynamic_cast<wxTextCtrl*>(Control(id))) {
        t->SetInsertionPointEnd();
        t->ShowPosition(t->GetLastPosition());
    }
}

// Shows the menu's first popup and returns the chosen command without running it. 0 stands for a
// missing or empty menu and for one dismissed without a choice.
int CTemplateDialog::TrackPopupMenu(int menuId, int underControlId) {
    const res::MenuTemplate* menu = m_resources.FindMenu(menuId);
    if (!menu || menu->items.empty()) return 0;
    std::unique_ptr<wxMenu> popup(BuildPopupMenu(menu->items.front()));
    wxPoint at = wxDefaultPosition;
    // Just below the control: one at y 40 and 25 high puts the menu at y 65. Without a control the
    // menu opens at the mouse pointer.
    if (wxWindow* w = Control(underControlId)) at = w->GetPosition() + wxPoint(0, w->GetSize().y);
    int chosen = GetPopupMenuSelectionFromUser(*popup, at);
    return chosen == wxID_NONE ? 0 : CommandFromWxMenuId(chosen);
}

void CTemplateDialog::SetCaption(const std::string& caption) { SetTitle(ToWx(caption)); }

// EndModal is only valid while ShowModal runs. A modeless dialog is just hidden, its result
// dropped, and the object stays for its owner.
void CTemplateDialog::EndDialog(int result) {
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

void CTemplateDialog::SetLinkAddress(int id, const std::string& address) {
    if (auto* link = dynamic_cast<CLinkLabelCtrl*>(Control(id))) {
        link->SetURL(address);
        link->SetUnderline(true);
    }
}

void CTemplateDialog::SetTimer(int timerId, int milliseconds) {
    // One timer for each id: a second call with the same id restarts it at the new interval, and
    // the handler is bound only on creation, so a tick reaches the logic once. It repeats until
    // KillTimer.
    auto& timer = m_timers[timerId];
    if (!timer) {
        timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [this, timerId](wxTimerEvent&) {
            if (m_logic) m_logic->OnTimer(*this, timerId);
        });
    }
    timer->Start(milliseconds);
}

void CTemplateDialog::KillTimer(int timerId) {
    auto it = m_timers.find(timerId);
    // The stopped timer stays in the map with its handler, ready for SetTimer to start again.
    if (it != m_timers.end()) it->second->Stop();
}
