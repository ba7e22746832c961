// The Scripting dialog: start, script and end texts with placeholders, kept
// in parameter files.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interface.h"

class CScriptDlg : public DialogLogic {
public:
    enum Result { kExit = 0, kRun = 1, kCreateList = 55 };

    explicit CScriptDlg(UserInterface& ui) : m_ui(ui) {}

    std::string m_strParFile;
    std::string m_strScript;
    std::string m_strPlaceholder;
    std::string m_strStart;
    std::string m_strEnd;

    static const std::vector<std::string>& PlaceholderItems();
    // The text Insert puts in for a list item ("" when it has none).
    static std::string InsertionText(const std::string& item);

    // Runs the dialog; 1 Run, 0 Exit, 55 Create List.
    int DoModal();
    // Loads the three texts from a file; a failure shows its box.
    void ReadParametersFile(DialogControls* dlg, const std::string& path);

    int TemplateId() const override;
    void OnInitDialog(DialogControls& dlg) override;
    void OnCommand(DialogControls& dlg, int id) override;
    bool OnEnterKey(DialogControls& dlg, bool ctrl) override;
    bool OnEscapeKey(DialogControls& dlg) override;

private:
    void ExchangeIn(DialogControls& dlg);
    void ExchangeOut(DialogControls& dlg);
    void OnInsertPlaceholder(DialogControls& dlg);
    void OnLoadScript(DialogControls& dlg);
    void OnSaveScript(DialogControls& dlg);
    void OnSaveScriptAs(DialogControls& dlg);

    UserInterface& m_ui;
};
