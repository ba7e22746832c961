// A dialog built from a template whose behaviour is a DialogLogic of the
// core; used modally and, for progress windows, modelessly.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>

#include <wx/timer.h>

#include "app/ui/dialog_builder.h"
#include "platform/user_interface.h"
#include "resources/resource_types.h"

// Puts a wxDialog behind the DialogControls interface, so that the core reaches controls by their
// template id and needs no wx types. A modal run is given a DialogLogic and ends with its result;
// a modeless dialog is given a null logic and a command callback instead. Controls are looked up
// by id in one map and timers are kept by id in another.
class CTemplateDialog : public wxDialog, public DialogControls {
public:
    CTemplateDialog(wxWindow* parent, const res::ResourceSet& resources, const res::DialogTemplate& tpl,
                    DialogLogic* logic, std::function<void(int)> onCommand = {});

    // Runs modally and returns the logic's result.
    int RunModal();

    wxWindow* Control(int id) const;

    // DialogControls
    std::string GetItemText(int id) override;
    void SetItemText(int id, const std::string& text) override;
    bool IsChecked(int id) override;
    void SetChecked(int id, bool checked) override;
    void EnableItem(int id, bool enable) override;
    void ShowItem(int id, bool show) override;
    void SetFocus(int id) override;
    void SetListItems(int id, const std::vector<std::string>& items) override;
    int GetListSelection(int id) override;
    void SetListSelection(int id, int index) override;
    void ReplaceSelection(int id, const std::string& text) override;
    void SetCaretToEnd(int id) override;
    int TrackPopupMenu(int menuId, int underControlId) override;
    void EndDialog(int result) override;
    void SetLinkAddress(int id, const std::string& address) override;
    void SetTimer(int timerId, int milliseconds) override;
    void KillTimer(int timerId) override;
    void SetCaption(const std::string& caption) override;

private:
    void Command(int id);
    void OnButton(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    // Held by reference, so the resource set must outlive the dialog.
    const res::ResourceSet& m_resources;
    // Not owned. Null for a modeless dialog, so code that uses it must allow for that.
    DialogLogic* m_logic;
    std::function<void(int)> m_onCommand;
    std::unique_ptr<DialogBuilder> m_builder;
    std::map<int, wxWindow*> m_controls;
    // Owns the timers: erasing an entry deletes its wxTimer, which also stops it.
    std::map<int, std::unique_ptr<wxTimer>> m_timers;
    bool m_bInitialising = false;
    int m_nDefaultButton = 0;
    bool m_bHasSystemMenu = false;
};
