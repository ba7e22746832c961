// The status window: created hidden while the check runs inside it, shown
// only when a page broke off while it was read, and then left for the user
// to close (result 2). It also puts up the check's message boxes and its
// offer dialog.
#pragma once

#include "updater/background_dialog.h"
#include "updater/updater_services.h"

class CUpdaterDlg;

class CUpdaterWindow : public CBackgroundDialog, public UpdaterDialogs {
public:
    CUpdaterWindow();

    // Runs the check and returns the window's result.
    int Run(CUpdaterDlg& check);

    // UpdaterDialogs
    void MessageBox(const std::string& text, MessageIcon icon) override;
    int RunNewVersionDlg(const std::string& text, const std::string& question) override;
    void ShowFields(const UpdaterFields& fields) override;
    void PumpMessages() override;

private:
    void OnContextMenu(wxContextMenuEvent& event);
};
