/*
 * Carries the core's requests for boxes, dialogs, titles and progress texts to wx windows, and
 * holds repaints back while the main window runs an operation. What changes meanwhile is only
 * remembered: the main window is marked as behind, and a modeless dialog's texts wait in a map.
 * They are shown when m_showPace comes due, or at once before a message box or modal dialog opens.
 * The operation has to keep calling PumpMessages(), which shows what is held and takes events.
 */
#include "app/ui/wx_user_interface.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <algorithm>

#include "app/ui/desktop_opener.h"
#include "app/ui/file_dialog_wildcard.h"
#include "app/ui/file_list_view.h"
#include "app/ui/message_box.h"
#include "app/ui/tallyleaf_dlg.h"
#include "app/ui/template_dialog.h"
#include "app/ui/wx_text.h"
#include "platform/console_user_interface.h"

namespace {

class WxModelessDialog : public ModelessDialog {
public:
    WxModelessDialog(WxUserInterface& ui, CTemplateDialog* dialog) : m_dialog(dialog), m_texts(ui, dialog) {}
    // The body runs before m_texts is destroyed, so the dialog must not be used by the texts'
    // destructor, which only takes them off the list. wx deletes a destroyed top-level window
    // later, once pending events are handled.
    ~WxModelessDialog() override { m_dialog->Destroy(); }
    void SetItemText(int id, const std::string& text) override { m_texts.Set(id, text); }
    void Hide() override { m_dialog->Hide(); }

private:
    CTemplateDialog* m_dialog;
    WxUserInterface::ModelessTexts m_texts;
};

}  // namespace

// Registers its own address, so the object must stay where it was built until its destructor
// removes it.
WxUserInterface::ModelessTexts::ModelessTexts(WxUserInterface& ui, CTemplateDialog* dialog) : m_ui(ui), m_dialog(dialog) {
    m_ui.m_modeless.push_back(this);
}

WxUserInterface::ModelessTexts::~ModelessTexts() {
    auto& all = m_ui.m_modeless;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Keyed by control, so a later text replaces one not yet shown: if "1", "2" and "3" arrive for one
// id between two repaints, only "3" reaches the control.
void WxUserInterface::ModelessTexts::Set(int id, const std::string& text) {
    m_behind[id] = text;
    if (!m_ui.Paced() || m_ui.m_showPace.Due()) Show();
}

void WxUserInterface::ModelessTexts::Show() {
    if (m_behind.empty()) return;
    for (const auto& [id, text] : m_behind) m_dialog->SetItemText(id, text);
    m_behind.clear();
    // Paints now, since a busy operation may not return to the event loop soon.
    m_dialog->Update();
}

bool WxUserInterface::Paced() const { return m_mainWindow && m_mainWindow->OperationRunning(); }

void WxUserInterface::ShowWhatIsBehind(bool now) {
    const bool mainBehind = m_mainWindow && m_mainWindow->IsBehind();
    // A registered dialog passes the first test even with no text held; its Show() then returns
    // early. The pace is asked only when there may be something to show and the caller did not
    // insist.
    if ((!mainBehind && m_modeless.empty()) || !(now || m_showPace.Due())) return;
    if (mainBehind) m_mainWindow->UpdateData();
    for (ModelessTexts* texts : m_modeless) texts->Show();
}

wxWindow* WxUserInterface::Parent() const {
    // A hidden main window is no parent, so a box opened then stands on its own.
    return m_mainWindow && m_mainWindow->IsShown() ? m_mainWindow : nullptr;
}

bool WxUserInterface::OpenWithDesktop(const std::string& target) {
    // A run that ends by itself has no window that waiting could hold.
    if (m_unattended) return UserInterface::OpenWithDesktop(target);
    return OpenFromWindow(Parent(), target);
}

int WxUserInterface::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
    if (m_unattended) return UnattendedMessageBox(text, caption, style);
    ShowWhatIsBehind(true);  // the windows behind the box show where things stand
    long wxStyle = 0;
    // The low four bits choose the buttons and the next four the icon. With the Windows values,
    // MB_YESNO | MB_ICONQUESTION is 0x24, which splits into 0x4 and 0x20.
    switch (style & 0xF) {
    case MB_YESNO: wxStyle = wxYES_NO; break;
    case MB_YESNOCANCEL: wxStyle = wxYES_NO | wxCANCEL; break;
    case MB_OKCANCEL: wxStyle = wxOK | wxCANCEL; break;
    default: wxStyle = wxOK; break;
    }
    switch (style & 0xF0) {
    case MB_ICONERROR: wxStyle |= wxICON_ERROR; break;
    case MB_ICONQUESTION: wxStyle |= wxICON_QUESTION; break;
    case MB_ICONWARNING: wxStyle |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: wxStyle |= wxICON_INFORMATION; break;
    default: break;
    }
    switch (ShowMessageBox(Parent(), ToWx(text), ToWx(caption.empty() ? "Tallyleaf" : caption), wxStyle)) {
    case wxID_YES: return IDYES;
    case wxID_NO: return IDNO;
    case wxID_CANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

bool WxUserInterface::ChooseFile(bool save, const std::string& title, const std::string& filter,
                                 const std::string& defaultExt, std::string& path) {
    wxString wildcard = ToWx(FileDialogWildcard(filter));
    long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // The incoming path only supplies the starting folder and name; it is overwritten after OK and
    // left as it was on cancel.
    wxFileName initial(ToWx(path));
    wxFileDialog dialog(Parent(), ToWx(title), initial.GetPath(), initial.GetFullName(), wildcard, style);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxFileName chosen(dialog.GetPath());
    if (!chosen.HasExt() && !defaultExt.empty()) chosen.SetExt(ToWx(defaultExt));
    path = FromWx(chosen.GetFullPath());
    return true;
}

bool WxUserInterface::ChooseOpenFile(const std::string& title, const std::string& filter,
                                     const std::string& defaultExt, std::string& path) {
    return ChooseFile(false, title, filter, defaultExt, path);
}

bool WxUserInterface::ChooseSaveFile(const std::string& title, const std::string& filter,
                                     const std::string& defaultExt, std::string& path) {
    return ChooseFile(true, title, filter, defaultExt, path);
}

int WxUserInterface::RunModal(DialogLogic& logic) {
    ShowWhatIsBehind(true);
    const res::DialogTemplate* tpl = m_resources.FindDialog(logic.TemplateId());
    // -1 tells the caller that no dialog was shown, because the template is unknown.
    if (!tpl) return -1;
    CTemplateDialog dialog(Parent(), m_resources, *tpl, &logic);
    return dialog.RunModal();
}

std::unique_ptr<ModelessDialog> WxUserInterface::CreateModeless(int templateId, std::function<void(int)> onCommand) {
    const res::DialogTemplate* tpl = m_resources.FindDialog(templateId);
    if (!tpl) return nullptr;
    // Allocated with new because wx deletes it after Destroy(), which the returned wrapper calls.
    // An unknown template gives a null pointer, so callers must check.
    auto* dialog = new CTemplateDialog(m_mainWindow, m_resources, *tpl, nullptr, std::move(onCommand));
    dialog->Show();
    dialog->Update();
    return std::make_unique<WxModelessDialog>(*this, dialog);
}

void WxUserInterface::PumpMessages() {
    if (!wxTheApp) return;
    // Taking events dozens of times a second is enough for Stop to answer;
    // doing it for every row and page step was most of a long load's work.
    if (Paced() && !m_pumpPace.Due()) return;
    ShowWhatIsBehind(false);
    // True makes a nested call return quietly when a yield is already under way, where wx would
    // otherwise complain.
    wxTheApp->Yield(true);
}

void WxUserInterface::UpdateMainWindow() {
    if (!m_mainWindow) return;
    // Marked before the pace is asked, so that an update skipped here is still found by
    // ShowWhatIsBehind() later.
    m_mainWindow->MarkDataBehind();
    if (!Paced() || m_showPace.Due()) m_mainWindow->UpdateData();
}

void WxUserInterface::SetTotalsTooltip(const std::string& text) {
    if (m_mainWindow) m_mainWindow->SetTotalsTip(text);
}

void WxUserInterface::SetUpListColumns() {
    if (m_mainWindow) m_mainWindow->ListView()->SetUpColumns();
}

void WxUserInterface::SetTitle(const std::string& title) {
    if (m_mainWindow) m_mainWindow->SetTitle(ToWx(title));
}

void WxUserInterface::EndMainWindow(int) {
    if (!m_mainWindow) return;
    m_mainWindow->Destroy();
    // With the pointer cleared, a second call does nothing, and Paced(), Parent() and the updates
    // above act as if there were no window.
    m_mainWindow = nullptr;
    if (wxTheApp) wxTheApp->ExitMainLoop();
}
