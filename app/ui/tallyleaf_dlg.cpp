#include "app/ui/tallyleaf_dlg.h"

#include <wx/accel.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/ui/dialog_builder.h"
#include "app/ui/file_list_accessible.h"
#include "app/ui/file_list_view.h"
#include "app/ui/link_label_ctrl.h"
#include "resources/maker_settings.h"
#include "app/ui/menu_builder.h"
#include "app/ui/wx_text.h"
#include "resources/tallyleaf_resources.h"

namespace {

// Files and folders dropped on the window go to the core as one list.
class DropTarget : public wxFileDropTarget {
public:
    explicit DropTarget(CTallyleafCore& core) : m_core(core) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        if (m_core.IsBusy()) return false;
        std::vector<std::string> paths;
        for (const wxString& n : names) paths.push_back(FromWx(n));
        m_core.OnDropFiles(paths);
        return true;
    }

private:
    CTallyleafCore& m_core;
};

// The menus name their keys as the accelerator table has them ("Move
// Up\ta" is Ctrl+A), in the form this desktop shows; a hint that names no
// accelerator is dropped rather than bound as a plain letter.
std::string AcceleratorText(const std::string& hint) {
    unsigned key = hint.size() == 1 ? static_cast<unsigned>(std::toupper(static_cast<unsigned char>(hint[0])))
                   : hint == "DELETE" ? 0x2Eu
                                      : 0u;
    const res::AcceleratorTable* table = TallyleafResources().FindAccelerators(ids::IDR_ACCELERATORS);
    for (const res::Accelerator& a : table->entries) {
        if (a.key != key) continue;
        std::string text;
        if (a.modifiers & res::kCtrl) text += "Ctrl+";
        if (a.modifiers & res::kAlt) text += "Alt+";
        if (a.modifiers & res::kShift) text += "Shift+";
        return text + (key == 0x2E ? std::string("Del") : std::string(1, static_cast<char>(key)));
    }
    return {};
}

res::MenuItem WithRealAccelerators(res::MenuItem item) {
    size_t tab = item.text.find('\t');
    if (tab != std::string::npos) {
        std::string accel = AcceleratorText(item.text.substr(tab + 1));
        item.text = item.text.substr(0, tab) + (accel.empty() ? "" : "\t" + accel);
    }
    for (res::MenuItem& child : item.children) child = WithRealAccelerators(child);
    return item;
}

}  // namespace

CTallyleafDlg::CTallyleafDlg(CTallyleafCore& core)
    : wxFrame(nullptr, wxID_ANY, wxString()), m_core(core) {
    const res::DialogTemplate* tpl = TallyleafResources().FindDialog(ids::IDD_TALLYLEAF_DIALOG);
    SetTitle(ToWx(tpl->caption));
    m_panel = new wxPanel(this);

    // The list is the model's view, placed where the template puts it.
    m_builder = std::make_unique<DialogBuilder>(
        m_panel, *tpl, [this, &core](const res::ControlTemplate& c, const wxRect& r) -> wxWindow* {
            if (c.id != ids::IDC_FILE_LIST) return nullptr;
            m_fileList = new CFileListView(m_panel, ids::IDC_FILE_LIST, core.List(), r.GetPosition(), r.GetSize());
            MakeFileListReadable(*m_fileList, core.List());
            return m_fileList;
        });
    m_controls = m_builder->Controls();
    m_itemsEdit = dynamic_cast<wxTextCtrl*>(Control(ids::IDC_ITEMS_EDIT));
    m_pagesEdit = dynamic_cast<wxTextCtrl*>(Control(ids::IDC_PAGES_EDIT));
    if (m_pagesEdit) m_pagesEdit->SetToolTip("Total Pages");
    wxToolTip::SetAutoPop(30000);

    if (auto* link = dynamic_cast<CLinkLabelCtrl*>(Control(ids::IDC_WEBSITE_LINK))) {
        link->SetURL(kHomePageAddress);
        link->SetUnderline(true);
    }
    wxBitmap icon = EmbeddedBitmap("program-icon.png");
    if (icon.IsOk()) {
        wxIcon programIcon;
        programIcon.CopyFromBitmap(icon);
        SetIcon(programIcon);
    }

    BuildMenus();
    BuildAccelerators();
    FitToDesktop();
    SetDropTarget(new DropTarget(core));

    Bind(wxEVT_MENU, &CTallyleafDlg::OnMenu, this);
    m_panel->Bind(wxEVT_BUTTON, &CTallyleafDlg::OnButton, this);
    m_panel->Bind(wxEVT_CHECKBOX, &CTallyleafDlg::OnSubFolders, this);
    m_fileList->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &CTallyleafDlg::OnListRightClick, this);
    m_fileList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CTallyleafDlg::OnListActivated, this);
    m_fileList->Bind(wxEVT_LIST_COL_CLICK, &CTallyleafDlg::OnListColumnClick, this);
    Bind(wxEVT_SIZE, &CTallyleafDlg::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CTallyleafDlg::OnCloseWindow, this);
    Bind(wxEVT_CHAR_HOOK, &CTallyleafDlg::OnCharHook, this);
    Bind(wxEVT_HELP, &CTallyleafDlg::OnHelpKey, this);
    Bind(wxEVT_UPDATE_UI, &CTallyleafDlg::OnUpdateCommand, this);
    Bind(wxEVT_MENU_OPEN, &CTallyleafDlg::OnMenuOpen, this);
    Bind(wxEVT_MENU_CLOSE, &CTallyleafDlg::OnMenuClose, this);
    Bind(wxEVT_IDLE, &CTallyleafDlg::OnIdle, this);
    UpdateData();
}

wxWindow* CTallyleafDlg::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CTallyleafDlg::BuildMenus() {
    const res::ResourceSet& resources = TallyleafResources();
    res::MenuTemplate menu = *resources.FindMenu(ids::IDR_MAIN_MENU);
    for (res::MenuItem& popup : menu.items) popup = WithRealAccelerators(popup);
    // Windows kept "About" in the system menu; here it closes the Help menu.
    res::MenuItem& help = menu.items.back();
    help.children.push_back(res::MenuItem{});
    help.children.push_back(res::MenuItem{ids::ID_SYSCOMMAND_ABOUT, resources.LoadString(ids::IDS_ABOUTBOX), {}});
    SetMenuBar(BuildMenuBar(menu));
}

void CTallyleafDlg::BuildAccelerators() {
    const res::AcceleratorTable* table = TallyleafResources().FindAccelerators(ids::IDR_ACCELERATORS);
    std::vector<wxAcceleratorEntry> entries;
    for (const res::Accelerator& a : table->entries) {
        int flags = ((a.modifiers & res::kCtrl) ? wxACCEL_CTRL : 0) | ((a.modifiers & res::kShift) ? wxACCEL_SHIFT : 0) |
                    ((a.modifiers & res::kAlt) ? wxACCEL_ALT : 0);
        int key = a.key == 0x2E ? WXK_DELETE : static_cast<int>(a.key);
        entries.emplace_back(flags, key, WxMenuId(a.command));
    }
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CTallyleafDlg::RunCommand(int id) {
    m_fileList->SyncSelectionToModel();
    m_core.ExecuteCommand(id);
}

void CTallyleafDlg::OnMenu(wxCommandEvent& event) { RunCommand(CommandFromWxMenuId(event.GetId())); }

void CTallyleafDlg::OnButton(wxCommandEvent& event) { RunCommand(event.GetId()); }

void CTallyleafDlg::OnSubFolders(wxCommandEvent& event) {
    if (event.GetId() != ids::IDC_SUBFOLDERS) return;
    if (m_core.IsBusy()) {
        // The walk under way reads the setting; it stays as it was.
        if (auto* box = dynamic_cast<wxCheckBox*>(Control(ids::IDC_SUBFOLDERS))) box->SetValue(m_core.m_bScanSubFolders != 0);
        return;
    }
    m_core.OnSubFoldersCheck(event.IsChecked());
}

void CTallyleafDlg::OnListRightClick(wxListEvent&) {
    m_fileList->SyncSelectionToModel();
    if (m_core.List().GetHighlightedCount() == 0) return;  // no menu without a highlighted row
    const res::MenuTemplate* menu = TallyleafResources().FindMenu(ids::IDR_LIST_MENU);
    res::MenuItem popupItem = WithRealAccelerators(menu->items.front());
    std::unique_ptr<wxMenu> popup(BuildPopupMenu(popupItem));
    // GTK shows a pop-up menu as it was built: what it offers is settled
    // here, as for the menu bar.
    popup->UpdateUI(this);
    int chosen = GetPopupMenuSelectionFromUser(*popup);
    if (chosen != wxID_NONE && !m_core.IsBusy()) m_core.OnListRClick(CommandFromWxMenuId(chosen));
}

void CTallyleafDlg::OnListActivated(wxListEvent& event) {
    m_fileList->SyncSelectionToModel();
    if (!m_core.IsBusy()) m_core.OnListDblClk(static_cast<int>(event.GetIndex()));
}

void CTallyleafDlg::OnListColumnClick(wxListEvent& event) {
    if (!m_core.IsBusy()) m_core.OnColumnClick(event.GetColumn());
}

void CTallyleafDlg::OnCloseWindow(wxCloseEvent& event) {
    if (m_core.HasEnded()) {
        event.Skip();
        return;
    }
    m_core.OnClose();
    if (!m_core.HasEnded()) event.Veto();  // ends once the operation under way has stopped
}

void CTallyleafDlg::OnUpdateCommand(wxUpdateUIEvent& event) {
    // Commands, buttons and the check box that a running operation would
    // refuse are shown disabled while it runs.
    const int command = CommandFromWxMenuId(event.GetId());
    if (command != ids::IDC_SUBFOLDERS && !CTallyleafCore::IsCommand(command)) {
        event.Skip();
        return;
    }
    // A report the rows do not have is not offered.
    event.Enable((!m_core.IsBusy() || CTallyleafCore::IsLiveWhileBusy(command)) &&
                 m_core.ReportIsThere(command));
}

void CTallyleafDlg::OnMenuOpen(wxMenuEvent& event) {
    ++m_nMenusShowing;
    event.Skip();
}

void CTallyleafDlg::OnMenuClose(wxMenuEvent& event) {
    // Keys queued while the menu went away still belong to it.
    CallAfter([this] {
        if (m_nMenusShowing > 0) --m_nMenusShowing;
    });
    event.Skip();
}

void CTallyleafDlg::OnCharHook(wxKeyEvent& event) {
    // A menu takes its own Enter and Esc: the toolkit passes them through
    // the window while a menu opened with the mouse shows.
    if (m_nMenusShowing > 0) {
        event.Skip();
        return;
    }
    // Enter and Esc end the window with 1 and 2 and skip the exit path, as
    // a dialog without a default button always did.
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        m_core.EndWithoutExitPath(1);
        return;
    }
    if (event.GetKeyCode() == WXK_ESCAPE) {
        m_core.EndWithoutExitPath(2);
        return;
    }
    // GTK sends no help request for F1; it opens the help as the Help menu does.
    if (event.GetKeyCode() == WXK_F1 && !event.HasAnyModifiers()) {
        m_core.OnHelpInfo();
        return;
    }
    event.Skip();
}

void CTallyleafDlg::OnHelpKey(wxHelpEvent&) { m_core.OnHelpInfo(); }

void CTallyleafDlg::UpdateData() {
    m_bDataBehind = false;
    if (m_itemsEdit) m_itemsEdit->ChangeValue(wxString::Format("%d", m_core.m_nItemCount));
    if (m_pagesEdit) m_pagesEdit->ChangeValue(wxString::Format("%ld", m_core.m_lTotalPages));
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(ids::IDC_SUBFOLDERS))) box->SetValue(m_core.m_bScanSubFolders != 0);
    ShowTotalsTip();
    if (m_fileList) m_fileList->ShowRows();
    Update();
}

bool CTallyleafDlg::IsBehind() const {
    return m_bDataBehind || m_bTipBehind || (m_fileList && m_fileList->RowsBehind());
}

void CTallyleafDlg::OnIdle(wxIdleEvent& event) {
    event.Skip();
    KeepLeastSize();
    // What a long operation left unshown shows once it has ended.
    if (!m_core.IsBusy() && IsBehind()) UpdateData();
}

void CTallyleafDlg::SetTotalsTip(const std::string& text) {
    m_totalsTip = text;
    m_bTipBehind = true;
    if (!m_core.IsBusy()) ShowTotalsTip();
}

void CTallyleafDlg::ShowTotalsTip() {
    if (!m_bTipBehind) return;
    m_bTipBehind = false;
    if (!m_pagesEdit) return;
    wxString tip = ToWx(m_totalsTip);
    tip.Replace("\r\n", "\n");
    m_pagesEdit->SetToolTip(tip);
}

void CTallyleafDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    KeepLeastSize();
    LayoutControls();
}

void CTallyleafDlg::KeepLeastSize() {
    // The toolkit keeps the least size for the whole window, frame included,
    // and guesses the frame until the window manager tells it; once it does,
    // the least client size would shrink or grow by the difference, with no
    // size event. It is put back.
    if (m_leastClient.IsFullySpecified() && GetMinClientSize() != m_leastClient) SetMinClientSize(m_leastClient);
}

void CTallyleafDlg::FitToDesktop() {
    m_builder->Fit();
    m_fitted.clear();
    const res::DialogTemplate& tpl = m_builder->Template();
    const res::ControlTemplate* listTpl = nullptr;
    for (const res::ControlTemplate& c : tpl.controls)
        if (c.id == ids::IDC_FILE_LIST) listTpl = &c;
    // Below the list: the bottom row, which follows the window's bottom; a
    // control at the right edge follows it, one centred stays centred.
    for (std::size_t i = 0; i < tpl.controls.size(); ++i) {
        wxWindow* w = m_builder->InTemplateOrder()[i];
        if (!w) continue;
        const res::ControlTemplate& c = tpl.controls[i];
        Fitted f{w, w->GetRect(), Anchor::Stays, false};
        if (w == m_fileList) {
            f.anchor = Anchor::Stretches;
        } else if (listTpl && c.y >= listTpl->y + listTpl->cy) {
            f.followsBottom = true;
            int offCentre = 2 * c.x + c.cx - tpl.cx;  // twice the distance, in dialog units
            if (tpl.cx - (c.x + c.cx) <= 4)
                f.anchor = Anchor::FollowsRight;
            else if (std::abs(offCentre) <= 4)
                f.anchor = Anchor::Centred;
        }
        m_fitted.push_back(f);
    }
    m_baseClient = m_builder->ClientSize();

    // The least size: the list keeps a few rows, and no two controls meet.
    int listRows = m_fileList ? m_fileList->GetCharHeight() * 6 : 0;
    int shrinkY = m_fileList ? std::max(0, m_fileList->GetSize().y - listRows) : 0;
    int shrinkX = 0;
    while (shrinkX < m_baseClient.x && PlacesFit(-(shrinkX + 1), 0)) ++shrinkX;
    m_leastClient = wxSize(m_baseClient.x - shrinkX, m_baseClient.y - shrinkY);
    SetMinClientSize(m_leastClient);
    SetClientSize(m_baseClient);
}

wxRect CTallyleafDlg::PlaceFor(const Fitted& f, int dx, int dy) const {
    wxRect r = f.base;
    switch (f.anchor) {
    case Anchor::Stretches: r.width += dx; r.height += dy; break;
    case Anchor::FollowsRight: r.x += dx; break;
    case Anchor::Centred: r.x += dx / 2; break;
    case Anchor::Stays: break;
    }
    if (f.followsBottom) r.y += dy;
    return r;
}

bool CTallyleafDlg::PlacesFit(int dx, int dy) const {
    wxRect client(0, 0, m_baseClient.x + dx, m_baseClient.y + dy);
    for (std::size_t i = 0; i < m_fitted.size(); ++i) {
        wxRect a = PlaceFor(m_fitted[i], dx, dy);
        if (a.width <= 0 || a.height <= 0 || !client.Contains(a)) return false;
        for (std::size_t j = i + 1; j < m_fitted.size(); ++j)
            if (!m_fitted[i].base.Intersects(m_fitted[j].base) && a.Intersects(PlaceFor(m_fitted[j], dx, dy))) return false;
    }
    return true;
}

void CTallyleafDlg::LayoutControls() {
    if (!m_panel || m_fitted.empty()) return;
    // The panel follows the client area after this handler; the window
    // manager may pass through sizes below the least one on the way.
    wxSize client = GetClientSize();
    client.IncTo(m_leastClient);
    int dx = client.x - m_baseClient.x, dy = client.y - m_baseClient.y;
    for (const Fitted& f : m_fitted) f.window->SetSize(PlaceFor(f, dx, dy));
    Refresh();
}

void CTallyleafDlg::StartSplashTimer() {
    // Fires once the window waits for input, as the first thing it does.
    m_splashTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_core.OnTimer(1); });
    m_splashTimer.StartOnce(1);
}
