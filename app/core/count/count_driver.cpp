// The count over every used row of the list: each file counted, its row
// written, the totals, the exit-code value and the scripts' values kept.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/count/count_state.h"
#include "app/core/count/processing_dlg.h"
#include "app/core/count/words_inventory.h"
#include "app/core/environment/script_environment.h"
#include "app/core/tallyleaf_core.h"
#include "platform/file_sync.h"

namespace {

const char kNotCounted[] = "Not Counted, see Setup";
const char kReady[] = "Ready.";

// The columns a row gets before its colour pass.
const int kCountedColumns[] = {COL_PAGES,         COL_WORDS, COL_CHARACTERS, COL_WORDS_ON_EVERY_PAGE,
                               COL_NO_TEXT_PAGES, COL_STATUS, COL_WORDS_LIST};

// The texts a row gets from its count.
struct RowTexts {
    std::string pages, words, wordsList, noText, characters, colour, gray, everyPage;
};

const char* StatusOfFailure(int result) {
    switch (result) {
    case kCountCorrupt: return "Corrupt";
    case kCountEncrypted: return "Encrypted";
    case kCountReadError: return "Read Error";
    default: return "Invalid";
    }
}

void PublishCounts(const RowTexts& t) {
    PublishCountValues({{"TLFPAGECOUNT", t.pages},
                        {"TLFWORDCOUNT", t.words},
                        {"TLFNOPAGETEXTCOUNT", t.noText},
                        {"TLFGRAYCOUNT", t.gray},
                        {"TLFCOLORCOUNT", t.colour}});
}

}  // namespace

// Whether any used row already has a page count.
bool CTallyleafCore::HasCountedRows() const {
    for (int i = 0; i < m_fileList.GetItemCount(); ++i)
        if (m_fileList.GetItemText(i, COL_USE) == "Yes" && m_fileList.GetItemNumber(i, COL_PAGES) > 0) return true;
    return false;
}

void CTallyleafCore::OnCountFilesInList() {
    if (m_bCountRunning) return;  // the count's state exists once
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_bCountRunning = true};
    LongOperation op(*this);
    m_pProgressDlg = nullptr;
    m_bReaderFaultTold = false;

    int answer = 0;
    if (HasCountedRows()) {
        answer = m_ui.MessageBox("Previous page count has been run, do you wish to process all again ?",
                                 "Processing", MB_YESNOCANCEL);
        if (answer == IDCANCEL) return;
    }
    if (answer != IDNO) {
        m_lTotalPages = 0;
        m_nTotalColourPages = 0;
        m_nTotalGrayPages = 0;
        ShowTotals();
        m_ui.UpdateMainWindow();
    }

    // The side reports of the files, each flushed, have their folders
    // flushed once, when the count is over.
    std::optional<platform::FolderSyncBatch> folderSyncs(std::in_place);
    std::unique_ptr<CProcessingDlg> dialog;
    if (!m_bNoProgressDialog) {
        dialog = std::make_unique<CProcessingDlg>(m_ui);
        m_pProgressDlg = dialog.get();
    }
    OpenRunSummaries();
    g_wordsInventory.enabled = m_optionsDlg.m_bCountWords && !m_optionsDlg.m_strInventoryPath.empty();
    g_wordsInventory.filterPunctuation = m_optionsDlg.m_bFilter != 0;

    bool stopByte = false;
    for (int i = 0; i < m_fileList.GetItemCount() && !stopByte;) {
        if (m_pProgressDlg) stopByte = CountStopRequested();
        if (g_wordsInventory.enabled) g_wordsInventory.Clear();
        // Rows may go while events are let through: go on after this row, or
        // at the next one when this one went.
        RowId id = m_fileList.GetRowId(i);
        RowId nextId = i + 1 < m_fileList.GetItemCount() ? m_fileList.GetRowId(i + 1) : 0;
        if (!stopByte) CountAhead(i, answer == IDYES);
        bool goOn = CountRow(id, answer == IDYES, stopByte);
        if (!goOn) break;
        int at = m_fileList.FindRow(id);
        if (at >= 0)
            i = at + 1;
        else if (nextId != 0 && m_fileList.FindRow(nextId) >= 0)
            i = m_fileList.FindRow(nextId);
    }

    CancelCountAhead();
    CloseRunSummaries();
    folderSyncs.reset();
    FlushScriptEnvironment();
    m_pProgressDlg = nullptr;
    dialog.reset();
    if (g_commandWordCount == 0 && !ExitRequested()) m_ui.MessageBox("Done.", "Tallyleaf", MB_OK);
}

bool CTallyleafCore::CountRow(RowId id, bool recountAll, bool& stopByte) {
    int row = m_fileList.FindRow(id);
    if (m_fileList.GetItemText(row, COL_USE) != "Yes") return true;
    if (m_fileList.GetItemNumber(row, COL_PAGES) > 0 && !recountAll) return true;

    // The last file's values, when they have waited long enough while this one counts.
    WriteCountValuesIfDue();
    m_fileList.SetItemText(row, COL_STATUS, "Processing");
    m_ui.UpdateMainWindow();
    PumpMessages();
    row = m_fileList.FindRow(id);
    if (row < 0) return true;
    const std::string path = m_fileList.GetItemText(row, COL_FILENAME);
    const COptionsDlg& options = m_optionsDlg;

    if (options.m_bCountWords && !options.m_strWordsReportsPath.empty()) OpenFileReports(path);
    int result = CountFilePages(path);
    if (result == kCountStopped) {
        // Stop cut the file's count short: the run ends here, the row is
        // ready to be counted again, and nothing of the file is reported,
        // added or published.
        row = m_fileList.FindRow(id);
        if (row >= 0) m_fileList.SetItemText(row, COL_STATUS, kReady);
        DropFileReports();
        return false;
    }
    int valid = 1;
    if (options.m_bValidate && result > 0) valid = ValidateWithReader(path);

    const CountState& state = g_countState;
    RowTexts t;
    t.pages = std::to_string(result);
    t.words = std::to_string(state.words);
    t.wordsList = state.wordsList;
    t.noText = std::to_string(state.noTextPages);
    t.characters = std::to_string(state.characters);
    t.colour = std::to_string(state.colorPages);
    t.gray = std::to_string(state.grayPages);
    t.everyPage = state.pageWithoutText ? "No" : "Yes";
    if (options.m_bValidate && valid == 0 && result > 0) {
        t = RowTexts();
        t.pages = "Invalid";
        result = kCountCorrupt;
    }
    if (!options.m_bCountWords) t.words = t.everyPage = t.noText = kNotCounted;
    if (!options.m_bCountColourPages) t.colour = t.gray = kNotCounted;

    row = m_fileList.FindRow(id);
    if (row < 0) {
        CloseFileReports();
        return true;
    }
    std::vector<std::string> before;
    for (int column : kCountedColumns) before.push_back(m_fileList.GetItemText(row, column));
    m_fileList.SetItemText(row, COL_PAGES, t.pages);
    m_fileList.SetItemText(row, COL_WORDS, t.words);
    m_fileList.SetItemText(row, COL_CHARACTERS, t.characters);
    m_fileList.SetItemText(row, COL_WORDS_ON_EVERY_PAGE, t.everyPage);
    m_fileList.SetItemText(row, COL_NO_TEXT_PAGES, t.noText);
    m_fileList.SetItemText(row, COL_STATUS, "Done");
    m_fileList.SetItemText(row, COL_WORDS_LIST, t.wordsList);

    if (options.m_bCountColourPages) {
        if (!RunColourPass(path, result, stopByte)) {
            // Cut short, as a count that Stop ended before its row was written.
            row = m_fileList.FindRow(id);
            for (size_t c = 0; row >= 0 && c < before.size(); ++c)
                m_fileList.SetItemText(row, kCountedColumns[c], kCountedColumns[c] == COL_STATUS ? kReady : before[c]);
            DropFileReports();
            return false;
        }
        t.colour = std::to_string(state.colorPages);
        t.gray = std::to_string(state.grayPages);
    }
    row = m_fileList.FindRow(id);
    if (row >= 0) {
        m_fileList.SetItemText(row, COL_COLOUR_PAGES, t.colour);
        m_fileList.SetItemText(row, COL_GRAY_PAGES, t.gray);
    }
    if (g_wordsInventory.enabled) WriteWordsInventoryFile(path);

    // The last of the option words given wins; the last counted file sets it.
    if (m_bExitWithWords) m_nExitValue = state.words;
    if (m_bExitWithNoTextPages) m_nExitValue = state.noTextPages;
    if (m_bExitWithPages) m_nExitValue = result;
    if (m_bExitWithColourPages) m_nExitValue = state.colorPages;
    if (m_bExitWithGrayPages) m_nExitValue = state.grayPages;

    if (g_commandWordCount > 2) PublishCounts(t);

    if (result < 0) {
        if (row >= 0) {
            m_fileList.SetItemText(row, COL_STATUS, StatusOfFailure(result));
            if (valid == 1)
                for (int column : {COL_PAGES, COL_WORDS, COL_WORDS_ON_EVERY_PAGE, COL_NO_TEXT_PAGES, COL_CHARACTERS,
                                   COL_COLOUR_PAGES, COL_GRAY_PAGES})
                    m_fileList.SetItemText(row, column, "");
        }
    } else {
        m_lTotalPages += result;
        m_ui.UpdateMainWindow();
        PumpMessages();
        CountUp(m_nTotalColourPages, state.colorPages);
        CountUp(m_nTotalGrayPages, state.grayPages);
        ShowTotals();
    }
    CloseFileReports();
    return true;
}
