/*
 * Runs the dialog in which the three script texts are edited, loaded and saved. The members hold
 * the texts between openings, and ExchangeIn and ExchangeOut copy them from and to the controls.
 * Buttons, menu choices, Enter and Escape all pass through OnCommand, which either ends the dialog
 * with a result for DoModal's caller or hands over to a method that first takes in what was typed.
 * Loading and saving go through the functions of parameters_file.h, with m_strParFile as the
 * current file.
 */
#include "app/core/script/script_dlg.h"

#include "app/core/script/parameters_file.h"
#include "app/core/settings/line_break.h"
#include "resources/tallyleaf_ids.h"

namespace {
const char kParFilter[] = "*.par|*.par|All Files *.*|*.*";

// The path becomes the DOSSCRIPT line of "setup.ini"; a line break in it
// would add lines of its own there.
bool RefusedPath(UserInterface& ui, const std::string& path) {
    // True means that the path was refused and the user has been told, so a caller only has to
    // return.
    if (!HoldsLineBreak(path)) return false;
    ui.MessageBox(LineBreakRefusal(), "", MB_OK | MB_ICONWARNING);
    return true;
}
}  // namespace

// The list box is filled from this vector and its selection is used as an index into it, so both
// follow one order. An item must begin with the text to insert, since InsertionText cuts it from
// the front.
const std::vector<std::string>& CScriptDlg::PlaceholderItems() {
    static const std::vector<std::string> items = {
        "\\r\\n for line return",
        "[FILETITLE] for file title of filename e.g. test.pdf",
        "[FILETITLENOEXT] for file title of filename without extenstion e.g. test",
        "[FILENAME] for full filename e.g. /home/user/test.pdf",
        "[FILEPATH] for file path of filename, e.g /home/user/testfolder/",
        "[COUNT] for page count",
        "[WORDCOUNT] for word count",
        "[FILESIZE] in bytes",
        "[CREATED] created date",
        "[MODIFIED] modified date",
        "[INTCOUNT] internal count, loops thru page on all params",
        "[INTCOUNTEND] internal count end, to next [ADDINTCOUNT+*] amount -1",
        "[ADDINTCOUNT+*] add to internal count e.g. [ADDINTCOUNT+5]",
        "[ADDINTCOUNT-*] subtract from internal count e.g. [ADDINTCOUNT-5]",
        "[PAGECOUNT] internal count, loops thru page on item",
        "[REVERSE] for INTCOUNT from last page to start page",
        "[COLORPAGES] color page count",
        "[GRAYPAGES] gray/bw page count",
    };
    return items;
}

std::string CScriptDlg::InsertionText(const std::string& item) {
    // The item holds backslashes and letters, not real line ends, so the mark is four characters
    // long.
    if (item.compare(0, 4, "\\r\\n") == 0) return item.substr(0, 4);
    // The first bracket ends the placeholder, even if the description names another. For "[COUNT]
    // for page count" it is at 6, and the first 7 characters, "[COUNT]", are returned.
    size_t bracket = item.find(']');
    return bracket == std::string::npos ? std::string() : item.substr(0, bracket + 1);
}

int CScriptDlg::TemplateId() const { return ids::IDD_SCRIPTING; }

int CScriptDlg::DoModal() {
    int result = m_ui.RunModal(*this);
    // Any other result of the modal run counts as Exit, so the caller never acts on an unknown
    // value.
    return result == kRun || result == kCreateList ? result : kExit;
}

// A text added to the dialog needs a line both here and in ExchangeOut, or it is lost on one of
// the two ways.
void CScriptDlg::ExchangeIn(DialogControls& dlg) {
    m_strScript = dlg.GetItemText(ids::IDC_SCRIPT_TEXT);
    m_strPlaceholder = dlg.GetItemText(ids::IDC_SCRIPT_PLACEHOLDER);
    m_strStart = dlg.GetItemText(ids::IDC_SCRIPT_START);
    m_strEnd = dlg.GetItemText(ids::IDC_SCRIPT_END);
}

void CScriptDlg::ExchangeOut(DialogControls& dlg) {
    dlg.SetItemText(ids::IDC_SCRIPT_TEXT, m_strScript);
    dlg.SetItemText(ids::IDC_SCRIPT_PLACEHOLDER, m_strPlaceholder);
    dlg.SetItemText(ids::IDC_SCRIPT_START, m_strStart);
    dlg.SetItemText(ids::IDC_SCRIPT_END, m_strEnd);
}

void CScriptDlg::OnInitDialog(DialogControls& dlg) {
    dlg.SetListItems(ids::IDC_SCRIPT_PLACEHOLDER, PlaceholderItems());
    ExchangeOut(dlg);
    // The remembered file is read only when all three texts are empty; otherwise reopening the
    // dialog would overwrite edits kept from the last time.
    if (!m_strParFile.empty() && m_strScript.empty() && m_strStart.empty() && m_strEnd.empty())
        ReadParametersFile(&dlg, m_strParFile);
    dlg.SetCaretToEnd(ids::IDC_SCRIPT_TEXT);
    dlg.SetFocus(ids::IDC_SCRIPT_TEXT);
}

void CScriptDlg::OnCommand(DialogControls& dlg, int id) {
    switch (id) {
    case IDOK:
    case ids::IDC_SCRIPT_RUN:
        ExchangeIn(dlg);
        dlg.EndDialog(kRun);
        break;
    case ids::IDC_SCRIPT_EXIT:
        // Unlike Cancel, Exit keeps the edits in the members, so the next opening shows them
        // again.
        ExchangeIn(dlg);
        dlg.EndDialog(kExit);
        break;
    case ids::IDC_SCRIPT_CREATE_LIST:
        ExchangeIn(dlg);
        dlg.EndDialog(kCreateList);
        break;
    case IDCANCEL:
        dlg.EndDialog(kExit);  // edits since the last exchange are dropped
        break;
    case ids::IDC_SCRIPT_INSERT: OnInsertPlaceholder(dlg); break;
    case ids::IDC_SCRIPT_FILE_MENU: {
        int chosen = dlg.TrackPopupMenu(ids::IDR_SCRIPT_MENU, ids::IDC_SCRIPT_FILE_MENU);
        // The chosen menu id goes through this same switch, to the load and save cases below; 0
        // means that nothing was chosen.
        if (chosen) OnCommand(dlg, chosen);
        break;
    }
    case ids::ID_LOAD_SCRIPT: OnLoadScript(dlg); break;
    case ids::ID_SAVE_SCRIPT: OnSaveScript(dlg); break;
    case ids::ID_SAVE_SCRIPT_AS: OnSaveScriptAs(dlg); break;
    default: break;
    }
}

// Enter ends the dialog as Run does; Ctrl+Enter goes to the box as a new line.
bool CScriptDlg::OnEnterKey(DialogControls& dlg, bool ctrl) {
    if (ctrl) return false;
    OnCommand(dlg, IDOK);
    return true;
}

bool CScriptDlg::OnEscapeKey(DialogControls& dlg) {
    OnCommand(dlg, IDCANCEL);
    return true;
}

void CScriptDlg::OnInsertPlaceholder(DialogControls& dlg) {
    ExchangeIn(dlg);
    int chosen = dlg.GetListSelection(ids::IDC_SCRIPT_PLACEHOLDER);
    const auto& items = PlaceholderItems();
    // The range check covers a selection of none as well as an index past the end; both give an
    // empty text.
    std::string text = (chosen >= 0 && chosen < static_cast<int>(items.size())) ? InsertionText(items[chosen]) : "";
    // The box replaces its selection (or inserts at the caret) and leaves
    // the caret after the new text.
    dlg.ReplaceSelection(ids::IDC_SCRIPT_TEXT, text);
    // The insertion changed the box after ExchangeIn, so the script is read once more to keep the
    // member in step.
    m_strScript = dlg.GetItemText(ids::IDC_SCRIPT_TEXT);
    dlg.SetFocus(ids::IDC_SCRIPT_TEXT);
}

// Without the leading :: the call below would find this member instead of the free function. On
// failure the texts and m_strParFile stay as they were; dlg may be null, and then only the members
// change.
void CScriptDlg::ReadParametersFile(DialogControls* dlg, const std::string& path) {
    ScriptTexts texts;
    // The texts change only once the file was read whole.
    if (!::ReadParametersFile(path, texts)) {
        m_ui.MessageBox(path, "Can't read parameters file.", MB_OK);
        return;
    }
    m_strStart = texts.start;
    m_strScript = texts.script;
    m_strEnd = texts.end;
    m_strParFile = path;
    if (dlg) ExchangeOut(*dlg);
}

void CScriptDlg::OnLoadScript(DialogControls& dlg) {
    ExchangeIn(dlg);
    std::string path;
    if (!m_ui.ChooseOpenFile("Open Parameters File", kParFilter, "par", path) || path.empty()) return;
    // Checked before reading, because a successful read makes this path the current m_strParFile.
    if (RefusedPath(m_ui, path)) return;
    ReadParametersFile(&dlg, path);
}

void CScriptDlg::OnSaveScript(DialogControls& dlg) {
    ExchangeIn(dlg);
    // WriteParametersFile returns false for an empty path too, so saving before a file was chosen
    // ends in the failure box.
    if (!WriteParametersFile(m_strParFile, ScriptTexts{m_strStart, m_strScript, m_strEnd})) {
        m_ui.MessageBox(m_strParFile, "Can't write to par file.", MB_OK);
        return;
    }
    m_ui.MessageBox("Saved parameters to file: " + m_strParFile, "", MB_OK);
}

void CScriptDlg::OnSaveScriptAs(DialogControls& dlg) {
    ExchangeIn(dlg);
    ExchangeOut(dlg);
    std::string path;
    if (!m_ui.ChooseSaveFile("Save Parameters File", kParFilter, "par", path) || path.empty()) return;
    if (RefusedPath(m_ui, path)) return;
    m_strParFile = path;  // kept even when the write fails
    // OnSaveScript writes to m_strParFile, so the new path has to be set before this call.
    OnSaveScript(dlg);
}
