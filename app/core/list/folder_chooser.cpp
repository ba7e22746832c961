/*
 * Runs a modal folder dialog and checks the path typed into it. ChooseFolder builds a
 * CFolderChooser, whose DoModal hands a logic object to the user interface; while the dialog runs,
 * that object writes the path and the accepted flag back into the chooser. OK passes through
 * ValidateFolder, which may create the folder, and only FOLDER_OK closes the dialog as accepted.
 * The caller's folder is changed last, after acceptance.
 */
#include "app/core/list/folder_chooser.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/user_interface.h"
#include "resources/tallyleaf_ids.h"

namespace {

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    // When getcwd fails, the empty result leaves the edit box empty and OK disabled.
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string FolderMessage(const std::string& path, const char* tail) {
    return "The folder:\n\n" + path + "\n\n" + tail;
}

}  // namespace

// The dialog: the edit box follows the tree's selection, OK is enabled while
// the edit box holds text, and OK checks the typed path before accepting.
class CFolderChooserLogic : public DialogLogic {
public:
    explicit CFolderChooserLogic(CFolderChooser& chooser, UserInterface& ui) : m_chooser(chooser), m_ui(ui) {}
    int TemplateId() const override { return ids::IDD_FOLDER_CHOOSER; }

    void OnInitDialog(DialogControls& dlg) override {
        if (!m_chooser.m_strCaption.empty()) dlg.SetCaption(m_chooser.m_strCaption);
        dlg.SetItemText(ids::IDC_FOLDER_PROMPT, m_chooser.m_strPrompt);
        // No folder yet: the chooser starts in the current folder rather than
        // at the top of the disk.
        std::string initial = m_chooser.m_strInitialFolder;
        if (initial.empty()) initial = CurrentFolder();
        dlg.SetItemText(ids::IDC_FOLDER_TREE, initial);
        // Called directly so that the edit box and OK match the starting folder, whether or not
        // setting the tree's text reports a change.
        OnTreeSelection(dlg);
    }

    void OnTextChanged(DialogControls& dlg, int id) override {
        if (id == ids::IDC_FOLDER_TREE) {
            OnTreeSelection(dlg);
        } else if (id == ids::IDC_FOLDER_EDIT) {
            m_chooser.m_strPath = dlg.GetItemText(ids::IDC_FOLDER_EDIT);
            dlg.EnableItem(IDOK, !m_chooser.m_strPath.empty());
        }
    }

    void OnCommand(DialogControls& dlg, int id) override {
        if (id == IDCANCEL) {
            dlg.EndDialog(IDCANCEL);
        } else if (id == IDOK) {
            // Read again here, so that the path checked is the text in the box at the moment of
            // OK.
            m_chooser.m_strPath = dlg.GetItemText(ids::IDC_FOLDER_EDIT);
            if (m_chooser.m_strPath.empty()) return;  // OK is disabled; Enter does nothing either
            if (ValidateFolder(m_ui, m_chooser.m_strPath) == FOLDER_OK) {
                m_chooser.m_bAccepted = true;
                dlg.EndDialog(IDOK);
            } else {
                // A refused path keeps the dialog open with the typed text in place, ready to be
                // corrected.
                dlg.SetFocus(ids::IDC_FOLDER_EDIT);
            }
        }
    }

private:
    // A selection without a folder (nothing selected) empties the edit box
    // and disables OK.
    void OnTreeSelection(DialogControls& dlg) {
        m_chooser.m_strPath = dlg.GetItemText(ids::IDC_FOLDER_TREE);
        dlg.SetItemText(ids::IDC_FOLDER_EDIT, m_chooser.m_strPath);
        dlg.EnableItem(IDOK, !m_chooser.m_strPath.empty());
    }

    CFolderChooser& m_chooser;
    UserInterface& m_ui;
};

CFolderChooser::CFolderChooser(std::string caption, std::string prompt, std::string initialFolder)
    : m_strCaption(std::move(caption)), m_strPrompt(std::move(prompt)), m_strInitialFolder(std::move(initialFolder)) {}

int CFolderChooser::DoModal(UserInterface& ui) {
    // Cleared on each run; otherwise a cancelled second run would still report the first one's
    // acceptance.
    m_bAccepted = false;
    CFolderChooserLogic logic(*this, ui);
    ui.RunModal(logic);
    return m_bAccepted ? 1 : -1;
}

// "/home/a" gives 0, "docs/a" and "" give 1. The test for empty comes first because path[0] has no
// character to look at otherwise.
int CheckFolderPath(const std::string& path) { return !path.empty() && path[0] == '/' ? 0 : 1; }

int ValidateFolder(UserInterface& ui, const std::string& path) {
    if (CheckFolderPath(path) != 0) {
        ui.MessageBox(FolderMessage(path, "is invalid. Please reenter."), "", MB_OK | MB_ICONWARNING);
        return FOLDER_INVALID;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) return FOLDER_OK;  // a file of that name passes too

    int answer = ui.MessageBox(FolderMessage(path, "does not exist. Do you want the folder to be created?"), "",
                               MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return FOLDER_DECLINED;
    // For "/a/b/c" the folder "/a/b" must exist already, or mkdir fails. The process's umask takes
    // bits away from 0777.
    if (mkdir(path.c_str(), 0777) != 0) {
        ui.MessageBox(FolderMessage(path, "can not be created. Please double check."), "", MB_OK | MB_ICONWARNING);
        return FOLDER_NOT_CREATED;
    }
    return FOLDER_OK;
}

bool ChooseFolder(UserInterface& ui, const std::string& title, std::string& folder) {
    CFolderChooser chooser(title, "Please choose your directory...", folder);
    if (chooser.DoModal(ui) != 1) return false;
    folder = chooser.GetPath();
    return true;
}
