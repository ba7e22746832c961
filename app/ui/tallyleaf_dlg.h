// The program's main window: the file list, the totals, the menus. It shows
// the core and hands every command to it.
#pragma once

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <map>

#include "app/core/tallyleaf_core.h"

class CFileListView;

class CTallyleafDlg : public wxFrame {
public:
    explicit CTallyleafDlg(CTallyleafCore& core);

    // Puts the counts to their boxes and repaints at once.
    void UpdateData();
    void SetTotalsTip(const std::string& text);
    wxWindow* Control(int id) const;
    CFileListView* ListView() const { return m_fileList; }

    // Runs a command as the menus do.
    void RunCommand(int id);
    // Lays the controls out for the window's outer size.
    void LayoutControls();
    // Shows the splash when the window starts waiting, if the core armed it.
    void StartSplashTimer();

private:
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
    void OnHelpKey(wxHelpEvent& event);

    CTallyleafCore& m_core;
    wxPanel* m_panel = nullptr;
    std::map<int, wxWindow*> m_controls;
    CFileListView* m_fileList = nullptr;
    wxTextCtrl* m_itemsEdit = nullptr;
    wxTextCtrl* m_pagesEdit = nullptr;
    wxTimer m_splashTimer;
};
