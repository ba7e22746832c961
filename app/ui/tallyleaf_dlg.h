// The program's main window: the file list, the totals, the menus. It shows
// the core and hands every command to it.
#pragma once

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <vector>

#include "app/ui/dialog_builder.h"

#include "app/core/tallyleaf_core.h"

class CFileListView;

class CTallyleafDlg : public wxFrame {
public:
    explicit CTallyleafDlg(CTallyleafCore& core);

    // Puts the counts to their boxes, shows the rows as they are now and
    // repaints at once.
    void UpdateData();
    // The boxes are to be shown again: at once, or while a long operation
    // runs, when the window next shows where it stands.
    void MarkDataBehind() { m_bDataBehind = true; }
    // Something changed that the window does not show yet.
    bool IsBehind() const;
    bool OperationRunning() const { return m_core.IsBusy(); }
    // Shown at once, or with the boxes while a long operation runs.
    void SetTotalsTip(const std::string& text);
    wxWindow* Control(int id) const;
    // Every control of the window's template, in template order.
    const std::vector<wxWindow*>& TemplateControls() const { return m_builder->InTemplateOrder(); }
    CFileListView* ListView() const { return m_fileList; }

    // Runs a command as the menus do.
    void RunCommand(int id);
    // Lays the controls out for the window's size: the list takes what the
    // window gains or loses, the rows above and below it keep their places.
    void LayoutControls();
    // Shows the splash when the window starts waiting, if the core armed it.
    void StartSplashTimer();

private:
    enum class Anchor { Stays, Stretches, FollowsRight, Centred };
    struct Fitted {
        wxWindow* window;
        wxRect base;  // its place at the fitted size, with the totals' room
        Anchor anchor;
        bool followsBottom;
        wxRect fittedBase;  // its place as the template was fitted
        int grownBy = 0;    // a total's box: the width its text needs beyond the template's
    };
    // Lays the template out for this desktop and sets the least size.
    void FitToDesktop();
    // Gives each total's box the width its text needs, and the window the
    // room for it.
    void FitTotals();
    // The places at the fitted size with the totals' room, and the least size.
    void PlaceBases();
    wxRect PlaceFor(const Fitted& f, int dx, int dy) const;
    // True when, at the fitted size changed by dx, dy, every control is
    // whole and none covers another.
    bool PlacesFit(int dx, int dy) const;
    void BuildMenus();
    void BuildAccelerators();
    void OnMenu(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnSubFolders(wxCommandEvent& event);
    void OnListRightClick(wxListEvent& event);
    void OnListActivated(wxListEvent& event);
    void OnListColumnClick(wxListEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    void OnHelpKey(wxHelpEvent& event);
    void OnIdle(wxIdleEvent& event);
    void KeepLeastSize();
    void ShowTotalsTip();

    CTallyleafCore& m_core;
    wxPanel* m_panel = nullptr;
    std::unique_ptr<DialogBuilder> m_builder;
    std::vector<Fitted> m_fitted;
    wxSize m_baseClient;
    wxSize m_fittedClient;  // the client size the template was fitted to
    wxSize m_leastClient;  // the least size, set when the controls are fitted
    std::map<int, wxWindow*> m_controls;
    CFileListView* m_fileList = nullptr;
    wxTextCtrl* m_itemsEdit = nullptr;
    wxTextCtrl* m_pagesEdit = nullptr;
    wxTimer m_splashTimer;
    int m_nMenusShowing = 0;  // menus of the bar or pop-ups open or closing
    bool m_bDataBehind = false;
    bool m_bTipBehind = false;
    std::string m_totalsTip;
};
