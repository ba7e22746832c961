// Update: the Update dialog, the key it shares with the Updater (settings_key.h)
// and the Updater library's binding.

// The "Update" dialog: how often the Updater looks for a newer version,
// stored as AdvCheckUpdate in the key shared with the Updater library.
// Results: 1 Save/Exit, 3 Check NOW, 2 Cancel.
#pragma once

#include <string>

#include "app/core/update/settings_key.h"
#include "platform/user_interface.h"

class CUpdateDlg : public DialogLogic {
public:
    enum Result { kSaved = 1, kCancelled = 2, kCheckNow = 3 };

    int TemplateId() const override;
    void OnInitDialog(DialogControls& dlg) override;
    void OnCommand(DialogControls& dlg, int id) override;

    // Reads the stored interval into m_strInterval and shows it.
    void LoadInterval(DialogControls& dlg);
    // Reads the stored interval without showing it; false when the key
    // could not be opened.
    bool ReadInterval();
    // Takes the box's text and stores it.
    void StoreIntervalFromControls(DialogControls& dlg);
    // Stores m_strInterval.
    void StoreInterval();

    void OnSaveExit(DialogControls& dlg);
    void OnCheckNow(DialogControls& dlg);

    std::string m_strInterval;

private:
    // Selects the first list item that begins with the text (any case), or
    // puts the text itself into the box.
    static void WriteBox(DialogControls& dlg, const std::string& text);
    static std::string ReadBox(DialogControls& dlg);

    CSettingsKey m_key;
};
