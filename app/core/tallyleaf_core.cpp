#include "app/core/tallyleaf_core.h"

#include "app/core/command_words.h"
#include "app/core/count/xpdf_settings.h"
#include "app/core/environment/write_failures.h"
#include "platform/environment_file.h"
#include "platform/registry.h"
#include "platform/registry_recovery.h"
#include "resources/tallyleaf_ids.h"

CTallyleafCore::CTallyleafCore(UserInterface& ui) : m_divisionDlg(ui), m_scriptDlg(ui), m_ui(ui) {
    m_fileList.AddListener(this);
    m_fileList.SetCellMaker(COL_KEYWORDS, [this](int row) { return GetKeywords(m_fileList.GetItemText(row, COL_FILENAME)); });
}

CTallyleafCore::~CTallyleafCore() { m_fileList.RemoveListener(this); }

bool CTallyleafCore::OnInitDialog() {
    m_szColourSummaryName = "color_report.csv";
    // A registry file that a crash of the system cut short comes back from
    // its last flushed copy, and the run says so and goes on; the crash's
    // unfinished copies go.
    win32::RemoveRegistryLeftovers();
    std::string restoreFailure;
    const std::string restored = win32::RestoreDamagedRegistryFile(&restoreFailure);
    if (!restored.empty()) m_ui.MessageBox(restored, "Tallyleaf", MB_OK | MB_ICONWARNING);
    // A damaged registry would pass for one without the metadata class, and
    // nothing may be written over it: the run stops and says where it is.
    const std::string registryProblem =
        restoreFailure.empty() ? win32::RegistryFileProblem() : restoreFailure;
    if (!registryProblem.empty()) {
        m_ui.MessageBox(registryProblem, "Tallyleaf", MB_OK | MB_ICONERROR);
        EndDialog(kExitCouldNotStart);
        return false;
    }
    // The scripts' file the same crash emptied shows the registry again.
    win32::MendEnvironmentFile();
    if (!MakeMetadexObject()) return false;  // the failure was shown; no further start-up
    m_nDivisor = 0;
    m_ui.SetUpListColumns();

    m_bExitWithWords = m_bExitWithNoTextPages = m_bExitWithPages = false;
    m_bExitWithColourPages = m_bExitWithGrayPages = false;
    m_bTextFromCommandLine = m_bCsvFromCommandLine = false;
    m_bNoRemovalMessage = false;
    m_szTextReportPath.clear();
    m_szCsvReportPath.clear();
    m_nExitValue = 0;
    ForgetWriteFailures();

    m_optionsDlg.LoadSettings();
    m_bSettingsLoaded = true;
    m_scriptDlg.m_strParFile = m_optionsDlg.m_strDosScript;

    CreateXpdfSettings();
    ProcessCommandLine();
    if (m_bEnded) return true;
    // Armed only now, so that it never interrupts a run of the command line.
    m_bSplashArmed = !m_optionsDlg.m_bNoSplash;
    ShowTotals();
    return true;
}

void CTallyleafCore::RunExitPath() {
    if (m_bExitPathRan) return;
    if (IsBusy()) {
        // The operation under way stops at its next step; the exit path
        // runs when it has unwound.
        m_bExitRequested = true;
        return;
    }
    m_bExitPathRan = true;
    DeleteXpdfSettings();
    m_optionsDlg.m_strDosScript = m_scriptDlg.m_strParFile;  // the last one used comes back next time
    if (m_bSettingsLoaded && m_optionsDlg.SaveSettings(m_ui) != 0) NoteWriteFailure();
    // A run of the command line that lost a file must not look like one that
    // wrote it.
    const bool lostAFile = AnyWriteFailed() && g_commandWordCount > 1;
    ReleaseMetadexObject();
    EndDialog(m_bCommandLineWordFailed || lostAFile ? kExitWordFailed : m_nExitValue);
}

void CTallyleafCore::EndWithoutExitPath(int result) {
    if (IsBusy()) return;  // Enter and Esc do not break into an operation
    EndDialog(result);
}

void CTallyleafCore::EndDialog(int result) {
    if (m_bEnded) return;
    m_bEnded = true;
    m_nDialogResult = result;
    m_ui.EndMainWindow(result);
}

void CTallyleafCore::OnExit() { RunExitPath(); }
void CTallyleafCore::OnCloseButton() { RunExitPath(); }
void CTallyleafCore::OnClose() { RunExitPath(); }

CTallyleafCore::LongOperation::LongOperation(CTallyleafCore& core) : m_core(core) { ++m_core.m_nLongOperations; }

CTallyleafCore::LongOperation::~LongOperation() {
    if (--m_core.m_nLongOperations == 0 && m_core.m_bExitRequested) m_core.RunExitPath();
}

void CTallyleafCore::OnRowInserted(int) { ++m_nItemCount; }
void CTallyleafCore::OnRowDeleted(int) { --m_nItemCount; }
void CTallyleafCore::OnRowsDeleted(const std::vector<int>& indexes) {
    m_nItemCount -= static_cast<int>(indexes.size());
}

bool CTallyleafCore::IsLiveWhileBusy(int id) {
    switch (id) {
    case ids::ID_EXIT:
    case ids::IDC_CLOSE_BUTTON:
    case ids::ID_HTML_HELP:
    case ids::ID_HELP:
    case ids::ID_WEBSITE:
    case ids::ID_EMAIL_REPORT:
    case ids::ID_SYSCOMMAND_ABOUT:
    case ids::ID_NOTHING_1:
    case ids::ID_NOTHING_2:
        return true;
    default:
        return false;
    }
}

bool CTallyleafCore::ExecuteCommand(int id) {
    const auto& table = CommandTable();
    auto it = table.find(id);
    if (it == table.end()) return false;
    if (m_bEnded || (IsBusy() && !IsLiveWhileBusy(id))) return false;
    if (it->second) (this->*(it->second))();  // some ids are routed to nothing
    return true;
}

const std::map<int, CTallyleafCore::Handler>& CTallyleafCore::CommandTable() {
    using namespace ids;
    using C = CTallyleafCore;
    static const std::map<int, Handler> table = {
        {ID_SCAN_DIRECTORIES, &C::OnScanDirectories},
        {ID_LOAD_FILE_LIST, &C::OnLoadFileList},
        {ID_APPEND_FILE_LIST, &C::OnAppendFileList},
        {ID_SAVE_FILE_LIST, &C::OnSaveFileList},
        {ID_SAVEAS_FILE_LIST, &C::OnSaveFileListAs},
        {ID_EXIT, &C::OnExit},
        {ID_OPTIONS, &C::OnOptions},
        {ID_REMOVE_NON_PDF, &C::OnRemoveNonPdf},
        {ID_SELECT_ALL, &C::OnSelectAll},
        {ID_SELECT_BY_REMAINDER, &C::OnSelectByRemainder},
        {ID_CLEAR_ALL, &C::OnClearAll},
        {ID_RESET_ALL_COUNTS, &C::OnResetAllCounts},
        {ID_RECOUNT_HIGHLIGHTED, &C::OnRecountHighlighted},
        {ID_RESET_COUNT, &C::OnResetCount},
        {ID_DELETE_HIGHLIGHTED, &C::OnDeleteHighlighted},
        {ID_OPEN_HIGHLIGHTED, &C::OnOpenHighlighted},
        {ID_SET_ALL_USE_YES, &C::OnSetAllUseYes},
        {ID_SET_ALL_USE_NO, &C::OnSetAllUseNo},
        {ID_SET_HIGHLIGHTED_USE_YES, &C::OnSetHighlightedUseYes},
        {ID_SET_HIGHLIGHTED_USE_NO, &C::OnSetHighlightedUseNo},
        {ID_MOVE_UP_MENU, &C::OnMoveUpKey},
        {ID_MOVE_DOWN_MENU, &C::OnMoveDownKey},
        {ID_MOVE_UP_KEY, &C::OnMoveUpKey},
        {ID_MOVE_DOWN_KEY, &C::OnMoveDownKey},
        {ID_MOVE_UP, &C::OnMoveUp},
        {ID_MOVE_DOWN, &C::OnMoveDown},
        {ID_DELETE_KEY, &C::OnDeleteKey},
        {ID_SORT_BY_USE, &C::OnSortByUse},
        {ID_SORT_BY_FILENAME, &C::OnSortByFilename},
        {ID_SORT_BY_FILESIZE, &C::OnSortByFileSize},
        {ID_SORT_BY_STATUS, &C::OnSortByStatus},
        {ID_SORT_BY_PAGECOUNT, &C::OnSortByPageCount},
        {ID_SORT_BY_WORDCOUNT, &C::OnSortByWordCount},
        {ID_SORT_BY_COLOR_PAGES, &C::OnSortByColorPages},
        {ID_SORT_BY_GRAY_PAGES, &C::OnSortByGrayPages},
        {ID_SORT_BY_CREATED, &C::OnSortByCreated},
        {ID_SORT_BY_MODIFIED, &C::OnSortByModified},
        {ID_SORT_BY_PARITY, &C::OnSortByParity},
        {ID_SORT_BY_REMAINDER, &C::OnSortByRemainder},
        {ID_SORT_BY_KEYWORDS, &C::OnSortByKeywords},
        {ID_CSV_REPORT, &C::OnCsvReport},
        {ID_TEXT_REPORT, &C::OnTextReport},
        {ID_SCRIPT_ALL, &C::OnScriptAll},
        {ID_SCRIPT_SELECTED_MENU, &C::OnScriptSelectedMenu},
        {ID_SCRIPT_SELECTED, &C::OnScriptSelected},
        {ID_OPEN_NO_TEXT_SUMMARY, &C::OnOpenNoTextSummary},
        {ID_SHOW_WORDS_PER_PAGE_REPORT, &C::OnShowWordsPerPageReport},
        {ID_SHOW_NO_TEXT_REPORT, &C::OnShowNoTextReport},
        {ID_WEBSITE, &C::OnWebsite},
        {ID_HTML_HELP, &C::OnHtmlHelp},
        {ID_HELP, &C::OnHtmlHelp},
        {ID_EMAIL_REPORT, &C::OnEmailReport},
        {ID_CHECK_FOR_UPDATES, &C::OnCheckForUpdates},
        {ID_SYSCOMMAND_ABOUT, &C::OnAbout},
        {IDC_COUNT_BUTTON, &C::OnCountFilesInList},
        {IDC_CLOSE_BUTTON, &C::OnCloseButton},
        {ID_NOTHING_1, nullptr},
        {ID_NOTHING_2, nullptr},
    };
    return table;
}
