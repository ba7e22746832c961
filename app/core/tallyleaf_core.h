// The main window's state and every command of the program, without any
// window toolkit: the window (or the console run) shows this object and
// forwards its commands to it.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "app/core/count/count_workers.h"
#include "app/core/list/division_dlg.h"
#include "app/core/list/file_list_model.h"
#include "app/core/script/script_dlg.h"
#include "app/core/settings/options_dlg.h"
#include "app/core/update/update_dlg.h"
#include "app/core/update/updater_library.h"
#include "platform/user_interface.h"

namespace metadex {
class IMetadexCom;
}

// The exit status of a run whose start-up was cut short because the
// metadata server could not be had (EX_UNAVAILABLE of sysexits.h).
constexpr int kExitCouldNotStart = 69;
// The exit status of a run of the command line in which a file could not be
// written, or a list file read (EX_IOERR of sysexits.h): the run went on,
// but did not do all that its words asked.
constexpr int kExitWordFailed = 74;

class CProcessingDlg;
class CScanDlg;

class CTallyleafCore : public FileListListener {
public:
    explicit CTallyleafCore(UserInterface& ui);
    ~CTallyleafCore() override;
    CTallyleafCore(const CTallyleafCore&) = delete;
    CTallyleafCore& operator=(const CTallyleafCore&) = delete;

    UserInterface& Ui() { return m_ui; }
    CFileListModel& List() { return m_fileList; }
    const CFileListModel& List() const { return m_fileList; }

    // Start-up of the window. False when the start-up was cut short.
    bool OnInitDialog();

    // Runs a command of the menus, accelerators or buttons. Returns false
    // when the command is unknown or refused while a long operation runs.
    bool ExecuteCommand(int id);
    static bool IsCommand(int id) { return CommandTable().count(id) != 0; }
    static bool IsLiveWhileBusy(int id);

    // The exit path; ends the program with m_nExitValue.
    void RunExitPath();
    // Enter or Esc on the main window: ends with 1 or 2, skipping the exit path.
    void EndWithoutExitPath(int result);
    bool HasEnded() const { return m_bEnded; }
    int DialogResult() const { return m_nDialogResult; }

    // Long operations. While one runs, commands that change the list or
    // start another are refused; Close and Exit ask it to stop and end the
    // program once it has.
    class LongOperation {
    public:
        explicit LongOperation(CTallyleafCore& core);
        ~LongOperation();
        LongOperation(const LongOperation&) = delete;
        LongOperation& operator=(const LongOperation&) = delete;

    private:
        CTallyleafCore& m_core;
    };
    bool IsBusy() const { return m_nLongOperations > 0; }
    // Long operations test this beside their own Stop flags.
    bool ExitRequested() const { return m_bExitRequested; }
    void PumpMessages() { m_ui.PumpMessages(); }

    // Rows and totals.
    int AddFileRow(const std::string& path, int use);
    void ShowTotals();
    std::string GetTotalsTooltipText() const;

    // Handlers of the main menu, the list's context menu, the accelerators
    // and the window's controls. Each group lives in the file of its job.
    void OnExit();
    void OnCloseButton();
    void OnClose();
    void OnOptions();
    void OnHtmlHelp();
    bool OnHelpInfo();
    void OnAbout();
    // Timer 1 of the main window shows the splash, once.
    void OnTimer(int id);
    bool SplashArmed() const { return m_bSplashArmed; }

    void OnScanDirectories();
    void OnRemoveNonPdf();
    void OnDropFiles(const std::vector<std::string>& paths);
    // Adds the folder's PDF files (and its sub-folders' with the option on)
    // at the end of the list; shows its progress in m_pScanDlg when set.
    void ScanDirectory(const std::string& folder);

    void OnLoadFileList();
    void OnAppendFileList();
    void OnSaveFileList();
    void OnSaveFileListAs();
    // Makes the name current, shows it in the title and appends the file's
    // entries to the list. False when the file could not be read.
    bool ReadListFile(const std::string& fileName);
    void UpdateTitle();

    void OnSelectAll();
    void OnClearAll();
    void OnResetAllCounts();
    void OnRecountHighlighted();
    void OnResetCount();
    void OnDeleteHighlighted();
    void OnDeleteKey();
    void OnOpenHighlighted();
    void OnSetAllUseYes();
    void OnSetAllUseNo();
    void OnSetHighlightedUseYes();
    void OnSetHighlightedUseNo();
    void OnMoveUp();
    void OnMoveDown();
    void OnMoveUpKey();
    void OnMoveDownKey();
    void OnSubFoldersCheck(bool checked);
    // The context menu was used on the list; `command` is the chosen item.
    void OnListRClick(int command);
    void OnListDblClk(int row);

    void OnSelectByRemainder();
    void OnSortByRemainder();

    void OnSortByUse();
    void OnSortByFilename();
    void OnSortByFileSize();
    void OnSortByStatus();
    void OnSortByPageCount();
    void OnSortByWordCount();
    void OnSortByColorPages();
    void OnSortByGrayPages();
    void OnSortByCreated();
    void OnSortByModified();
    void OnSortByParity();
    void OnSortByKeywords();
    void OnColumnClick(int column);
    // Sorts rows low..high (-1: the last) ascending on a column; mode puts
    // the remainder by m_nDivisor in front of the page count. False when
    // the column does not exist or the range holds fewer than 2 rows.
    bool SortRows(int column, bool ascending, int low, int high, bool mode);

    void OnCsvReport();
    void OnTextReport();
    void OnOpenNoTextSummary();
    void OnShowWordsPerPageReport();
    void OnShowNoTextReport();
    // False for a command that opens a report when there is none to open:
    // no highlighted row has that report (it was never written, or was
    // empty and removed), or the no-text summary is not there or would not
    // be opened.
    bool ReportIsThere(int command) const;
    // The reports of the rows in use; after -C or -T they ask nothing.
    // False when the file could not be written.
    bool WriteCsvReport(const std::string& path);
    bool WriteTextReport(const std::string& path);

    void OnScriptAll();
    void OnScriptSelectedMenu();
    void OnScriptSelected();
    // Expands the script for the highlighted rows or all rows.
    void RunScript(bool highlightedOnly);

    void OnWebsite();
    void OnEmailReport();
    void OnCheckForUpdates();
    // Stores "14 Days" when no interval is stored, then calls the Updater,
    // but only in a run without arguments (false otherwise).
    bool RunUpdateCheck(int bUserInitiated);

    void OnCountFilesInList();
    // Opens a counted file in the reader program of ACROBATPATH: 1 valid,
    // 0 refused, -1 when the reader could not be started.
    int ValidateWithReader(const std::string& path);

    // The count of one file: its pages, and its words when word counting is
    // on; leaves the file's counts in g_countState. Returns the page count
    // or a CountResult code.
    int CountFilePages(const std::string& path);
    // The raw scan of a file's bytes for page objects.
    int ScanPageMarkers(const std::string& path);
    // The run's Stop button was pressed, or the program is to end.
    bool CountStopRequested() const;

    // Side reports of a count.
    void OpenRunSummaries();
    void CloseRunSummaries();
    void OpenFileReports(const std::string& path);
    void CloseFileReports();
    // Drops the file's reports of a count that Stop cut short; earlier ones stay.
    void DropFileReports();
    // Recounts the colour and gray pages of the file; stopByte is the run's.
    // False when Stop cut it short: then it wrote no report.
    bool RunColourPass(const std::string& path, int result, bool& stopByte);
    void WriteWordsInventoryFile(const std::string& path);

    // The option words, list files, patterns and file names of the
    // command line.
    void ProcessCommandLine();
    void RunOptionWord(const std::string& word);
    // Adds a row for every file (not folder, no name beginning with ".")
    // whose name matches the pattern's last component.
    void AddWildcardFiles(const std::string& pattern, int use);

    // The metadata object and the keywords column.
    bool MakeMetadexObject();
    void ReleaseMetadexObject();
    std::string GetKeywords(const std::string& path);

    // FileListListener: keeps the items count current.
    void OnRowInserted(int index) override;
    void OnRowDeleted(int index) override;
    void OnRowsDeleted(const std::vector<int>& indexes) override;

    // --- state of the main window ---
    std::string m_strLastFolder;
    std::string m_strListFile;
    int m_nDivisor = 0;
    CProcessingDlg* m_pProgressDlg = nullptr;
    CScanDlg* m_pScanDlg = nullptr;
    CDivisionDlg m_divisionDlg;
    COptionsDlg m_optionsDlg;
    CScriptDlg m_scriptDlg;
    // The Update dialog keeps its interval from one command to the next.
    CUpdateDlg m_updateDlg;
    CUpdaterLibrary m_updaterLibrary;

    // Run flags of the option words -W, -N, -P, -R, -G, -T, -C, -h, -s.
    bool m_bExitWithWords = false;
    bool m_bExitWithNoTextPages = false;
    bool m_bExitWithPages = false;
    bool m_bExitWithColourPages = false;
    bool m_bExitWithGrayPages = false;
    bool m_bTextFromCommandLine = false;
    bool m_bCsvFromCommandLine = false;
    std::string m_szTextReportPath;
    std::string m_szCsvReportPath;
    int m_nExitValue = 0;
    // A word of the command line failed; the run then never ends with the
    // exit value as if it had done its work.
    bool m_bCommandLineWordFailed = false;
    bool m_bNoProgressDialog = false;
    bool m_bNoRemovalMessage = false;

    long m_lTotalPages = 0;
    int m_nTotalColourPages = 0;
    int m_nTotalGrayPages = 0;
    std::string m_szColourSummaryName = "color_report.csv";

    int m_bScanSubFolders = 0;
    // The bound every counted file keeps to (tests shorten it).
    CountBounds m_countBounds = CountBounds::FromEnvironment();
    // Worker processes that count files at once (1: one file at a time).
    int m_nCountWorkers = DefaultCountWorkers();

    // A count is running (one at a time: its state exists once).
    bool m_bCountRunning = false;
    int m_nItemCount = 0;

    // True once LoadSettings ran in this start-up; only then does the exit
    // path write the settings back.
    bool m_bSettingsLoaded = false;
    // The metadata object, held from start-up to the exit path.
    metadex::IMetadexCom* m_pMetadex = nullptr;
    bool m_bComInitialized = false;
    // Set once the command line is done and the window goes on to wait for
    // input, unless SPLASH is on.
    bool m_bSplashArmed = false;
    // The user was told in this count that the reader could not be started.
    bool m_bReaderFaultTold = false;

private:
    // List management helpers.
    void WalkWithScanDialog(const std::string& folder);
    void AppendListFileChosen(bool clearFirst);
    void SaveListFile();
    void SetUse(bool highlightedOnly, const char* use);
    void MoveHighlightedRow(int step);
    void SubtractFromTotals(int row);
    void SortWholeList(int column, bool mode);

    bool HasCountedRows() const;
    // Counts one row of a run; false when the run is to end at once.
    bool CountRow(RowId id, bool recountAll, bool& stopByte);
    CountJob MakeCountJob(const std::string& path) const;
    CountWorkers& Workers();
    // Queues the counts of the used rows from `row` on, as many as the
    // workers can run ahead of the driver; the driver takes them in order.
    void CountAhead(int row, bool recountAll);
    // Queues more of them while the driver waits, as workers become free.
    void CountMoreAhead();
    void CancelCountAhead();
    // Counts the job in a worker, pumping messages meanwhile; a Stop seen
    // while waiting (when stoppable) abandons it with kCountStopped.
    CountJobResult RunCountJobNow(const CountJob& job, bool stoppable);
    // Plays the word pass of the counted file into the count state and the
    // side reports, page by page; false when Stop cut it short.
    bool PlayWordPass(const CountJob& job, const std::string& path);
    void NoteNoTextPage(int page, std::string& summaryLine);

    using Handler = void (CTallyleafCore::*)();
    static const std::map<int, Handler>& CommandTable();
    void EndDialog(int result);

    UserInterface& m_ui;
    CFileListModel m_fileList;
    int m_nLongOperations = 0;
    bool m_bExitRequested = false;
    bool m_bExitPathRan = false;
    bool m_bEnded = false;
    int m_nDialogResult = 0;

    std::unique_ptr<CountWorkers> m_countWorkers;
    long m_lastTicket = 0;
    // Counts queued ahead of the driver, in list order.
    struct AheadJob {
        CountJob job;
        long ticket;
    };
    std::deque<AheadJob> m_countAhead;
    int m_nextAheadRow = 0;
    bool m_aheadRecountAll = false;
    bool m_countingAhead = false;  // a run counts ahead
    // The last file counted and what its worker found.
    std::string m_countedPath;
    CountJobResult m_countedFile;
    bool m_countedColour = false;  // its colour was judged
};
