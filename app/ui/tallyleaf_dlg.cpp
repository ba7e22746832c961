#include "app/ui/tallyleaf_dlg.h"

#include <wx/accel.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include <memory>
#include <vector>

#include "app/ui/dialog_builder.h"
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

// Menu texts keep their key hints for the eye only: a hint after a tab
// without a modifier ("\ta") must not turn a plain letter into a shortcut.
res::MenuItem WithoutPlainKeyHints(res::MenuItem item) {
    size_t tab = item.text.find('\t');
    if (tab != std::string::npos) item.text = item.text.substr(0, tab) + "   (" + item.text.substr(tab + 1) + ")";
    for (res::MenuItem& child : item.children) child = WithoutPlainKeyHints(child);
    return item;
}

}  // namespace

CTallyleafDlg::CTallyleafDlg(CTallyleafCore& core)
    : wxFrame(nullptr, wxID_ANY, wxString()), m_core(core) {
    const res::DialogTemplate* tpl = TallyleafResources().FindDialog(ids::IDD_TALLYLEAF_DIALOG);
    SetTitle(ToWx(tpl->caption));
    m_panel = new wxPanel(this);

    // Every control but the list comes from the template; the list is the
    // model's view and is placed where the template puts it.
    res::DialogTemplate withoutList = *tpl;
    res::ControlTemplate listTpl{};
    for (auto it = withoutList.controls.begin(); it != withoutList.controls.end(); ++it)
        if (it->id == ids::IDC_FILE_LIST) {
            listTpl = *it;
            withoutList.controls.erase(it);
            break;
        }
    m_controls = DialogBuilder::Build(m_panel, withoutList);
    wxRect r = DialogBuilder::ToPixels(m_panel, listTpl.x, listTpl.y, listTpl.cx, listTpl.cy);
    m_fileList = new CFileListView(m_panel, ids::IDC_FILE_LIST, core.List(), r.GetPosition(), r.GetSize());
    m_controls[ids::IDC_FILE_LIST] = m_fileList;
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
    SetClientSize(m_panel->GetSize().x, m_panel->GetSize().y);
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
    UpdateData();
}

wxWindow* CTallyleafDlg::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CTallyleafDlg::BuildMenus() {
    const res::ResourceSet& resources = TallyleafResources();
    res::MenuTemplate menu = *resources.FindMenu(ids::IDR_MAIN_MENU);
    for (res::MenuItem& popup : menu.items) popup = WithoutPlainKeyHints(popup);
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
    res::MenuItem popupItem = WithoutPlainKeyHints(menu->items.front());
    std::unique_ptr<wxMenu> popup(BuildPopupMenu(popupItem));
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

void CTallyleafDlg::OnCharHook(wxKeyEvent& event) {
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
    event.Skip();
}

void CTallyleafDlg::OnHelpKey(wxHelpEvent&) { m_core.OnHelpInfo(); }

void CTallyleafDlg::UpdateData() {
    if (m_itemsEdit) m_itemsEdit->ChangeValue(wxString::Format("%d", m_core.m_nItemCount));
    if (m_pagesEdit) m_pagesEdit->ChangeValue(wxString::Format("%ld", m_core.m_lTotalPages));
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(ids::IDC_SUBFOLDERS))) box->SetValue(m_core.m_bScanSubFolders != 0);
    Update();
}

void CTallyleafDlg::SetTotalsTip(const std::string& text) {
    if (!m_pagesEdit) return;
    wxString tip = ToWx(text);
    tip.Replace("\r\n", "\n");
    m_pagesEdit->SetToolTip(tip);
}

void CTallyleafDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    LayoutControls();
}

void CTallyleafDlg::LayoutControls() {
    if (!m_panel) return;
    // Offsets are from the window's outer size, as the layout was drawn.
    wxSize outer = GetSize();
    int W = outer.x, H = outer.y;
    struct Place {
        int id, x, y, w, h;
    };
    const Place places[] = {
        {ids::IDC_FILE_LIST, 0, 25, W - 8, H - 123},
        {ids::IDC_WEBSITE_LINK, 7, H - 67, 170, H - 59},
        {ids::IDC_COUNT_BUTTON, W / 2 - 50, H - 83, 120, 25},
        {ids::IDC_CLOSE_BUTTON, W - 80, H - 83, 70, 25},
        {ids::IDC_ITEMS_EDIT, 45, H - 88, 50, 25},
        {ids::IDC_ITEMS_LABEL, 10, H - 88, 35, 25},
        {ids::IDC_PAGES_EDIT, 145, H - 88, 50, 25},
        {ids::IDC_PAGES_LABEL, 110, H - 88, 35, 25},
    };
    for (const Place& p : places) {
        wxWindow* w = Control(p.id);
        if (!w) continue;
        // This desktop's fonts may be wider than the layout's; never cut a
        // caption short.
        int width = p.id == ids::IDC_FILE_LIST ? p.w : std::max(p.w, w->GetBestSize().x);
        w->SetSize(p.x, p.y, std::max(width, 0), std::max(p.h, 0));
    }
    // The link's height grows with the window in the layout table; keep it to
    // one line so it does not cover the buttons.
    if (wxWindow* link = Control(ids::IDC_WEBSITE_LINK)) link->SetSize(wxSize(170, link->GetBestSize().y));
    Refresh();
}

void CTallyleafDlg::StartSplashTimer() {
    // Fires once the window waits for input, as the first thing it does.
    m_splashTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_core.OnTimer(1); });
    m_splashTimer.StartOnce(1);
}
