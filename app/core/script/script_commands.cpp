// The script commands on all rows or the highlighted ones: a list file of
// the user's choice, or "Tallyleaf.sh" run by the shell.
#include <string>

#include "app/core/script/script_engine.h"
#include "app/core/tallyleaf_core.h"
#include "platform/spawn.h"
#include "platform/whole_file.h"

namespace {

const char kScriptFileName[] = "Tallyleaf.sh";

// Runs the script with /bin/sh and waits for it; the window waits too.
void RunShellScript(const std::string& path) {
    pid_t pid = 0;
    if (SpawnProgram({"/bin/sh", path}, pid) != 0) return;
    int status = 0;
    WaitForProgram(pid, status);
}

}  // namespace

void CTallyleafCore::OnScriptSelectedMenu() { OnScriptSelected(); }

void CTallyleafCore::OnScriptSelected() {
    if (m_fileList.GetHighlightedCount() == 0) return;
    RunScript(true);
}

void CTallyleafCore::OnScriptAll() { RunScript(false); }

void CTallyleafCore::RunScript(bool highlightedOnly) {
    int result = m_scriptDlg.DoModal();
    if (result == CScriptDlg::kExit) return;

    std::string name = kScriptFileName;
    ScriptMode mode = ScriptMode::Run;
    if (result == CScriptDlg::kCreateList) {
        mode = ScriptMode::CreateList;
        name.clear();
        if (!m_ui.ChooseSaveFile("Export to list file", "All Files *.*|*.*", "TXT", name) || name.empty()) return;
    }

    // The whole text first: a shell script's variables go before its start
    // text, and a script that would not read a value as it stands is not
    // written at all.
    ScriptExpander expander(m_scriptDlg.m_strScript, mode);
    std::string body = expander.FixedText(m_scriptDlg.m_strStart);
    auto nextRow = [&](int row) {
        if (highlightedOnly) return m_fileList.GetNextHighlighted(row);
        return row + 1 < m_fileList.GetItemCount() ? row + 1 : -1;
    };
    for (int row = nextRow(-1); row >= 0; row = nextRow(row))
        expander.ExpandRow(ScriptRowValues::FromRow(m_fileList, row), body);
    body += expander.FixedText(m_scriptDlg.m_strEnd);
    if (!expander.RefusedRow().empty()) {
        m_ui.MessageBox("The script was not run: the name " + expander.RefusedRow() +
                            " cannot be put into it so that the shell reads it as it stands.",
                        "File Export Error", MB_OK);
        return;
    }
    // Written beside the old file and put in its place only when whole.
    if (platform::ReplaceFileContents(name, expander.Variables() + body) != 0) {
        // A half-written script is never run, nor reported as saved.
        m_ui.MessageBox("Can't write to " + name, "File Export Error", MB_OK);
        return;
    }
    if (mode == ScriptMode::CreateList)
        m_ui.MessageBox("File Saved!", "", MB_OK);
    else
        RunShellScript(name);
}
