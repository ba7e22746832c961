// The count of one file: its pages, words and colour counted by a worker
// process under the per-file bound, the raw scan when nothing found a page,
// and the word pass played back page by page into the count state and the
// side reports, with the processing window's steps and its Stop.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/core/count/count_state.h"
#include "app/core/count/count_workers.h"
#include "app/core/count/processing_dlg.h"
#include "app/core/environment/script_environment.h"
#include "app/core/list/regular_file.h"
#include "app/core/tallyleaf_core.h"

namespace {

constexpr size_t kWordsListLimit = 1000;
// How far a count runs ahead of its driver: the results waiting for it, and
// those of the jobs given to the workers (each as large as the largest so
// far), may take this much memory, with a job's own share for each file
// queued ahead. Past it no job is given; one result larger than all before
// it may still go past it.
constexpr unsigned long long kAheadHeldBytes = 256ull << 20;
constexpr unsigned long long kAheadJobBytes = 512;

bool CanOpen(const std::string& path) { return RegularFile(path).IsOpen(); }

}  // namespace

bool CTallyleafCore::CountStopRequested() const {
    return (m_pProgressDlg && m_pProgressDlg->StopRequested()) || ExitRequested();
}

CountJob CTallyleafCore::MakeCountJob(const std::string& path) const {
    CountJob job;
    job.path = path;
    job.countWords = m_optionsDlg.m_bCountWords != 0;
    job.countColour = m_optionsDlg.m_bCountColourPages != 0;
    job.spacesAsCharacters = m_optionsDlg.m_bCountSpaces != 0;
    job.inventory = g_wordsInventory.enabled;
    job.filterPunctuation = g_wordsInventory.filterPunctuation;
    job.wordPageLimit = m_optionsDlg.m_nCountNPages > 0 ? m_optionsDlg.m_nCountNPages : 0;
    job.bounds = m_countBounds;
    return job;
}

CountWorkers& CTallyleafCore::Workers() {
    if (!m_countWorkers || m_countWorkers->Size() != std::max(m_nCountWorkers, 1))
        m_countWorkers = std::make_unique<CountWorkers>(
            m_nCountWorkers, [this](const std::string& text) { m_ui.MessageBox(text, "Tallyleaf", MB_OK | MB_ICONWARNING); });
    return *m_countWorkers;
}

void CTallyleafCore::EndCountWorkers() {
    if (!m_countWorkers) return;
    m_countWorkers->AskToEnd();
    m_endingWorkers = std::move(m_countWorkers);
}

void CTallyleafCore::CountAhead(int row, bool recountAll) {
    if (m_nextAheadRow < row) m_nextAheadRow = row;
    m_aheadRecountAll = recountAll;
    m_countingAhead = true;
    CountMoreAhead();
}

void CTallyleafCore::CountMoreAhead() {
    CountWorkers& workers = Workers();
    // One worker counts the driver's file only. With more, while words or
    // colour are counted, the files ahead of the driver are queued as
    // workers can take them, however far the driver lags behind a long
    // file, so that no worker waits for it: only the memory of the results
    // the driver has not taken yet bounds how far. A count of pages alone
    // is quick on every file and comes back in a few bytes: it runs a fixed
    // way ahead, its workers sent their next small jobs behind the running
    // one.
    std::vector<CountWorkers::Ahead> submitted;  // given to the workers together
    const bool pagesOnly = !m_optionsDlg.m_bCountWords && !m_optionsDlg.m_bCountColourPages;
    const size_t size = static_cast<size_t>(workers.Size());
    const auto enough = [&] {
        if (size == 1) return !m_countAhead.empty();
        if (pagesOnly) return m_countAhead.size() >= 64 * size;
        const size_t unfinished = workers.Unfinished() + submitted.size();
        return unfinished >= 4 * size || workers.HeldBytes() + unfinished * workers.LargestResultBytes() +
                                                 m_countAhead.size() * kAheadJobBytes >=
                                             kAheadHeldBytes;
    };
    // Topped up by several jobs a worker at once, not by one a row taken.
    if (size > 1 && pagesOnly && m_countAhead.size() + 8 * size > 64 * size) return;
    for (; m_nextAheadRow < m_fileList.GetItemCount() && !enough(); ++m_nextAheadRow) {
        if (m_fileList.GetItemText(m_nextAheadRow, COL_USE) != "Yes") continue;
        if (m_fileList.GetItemNumber(m_nextAheadRow, COL_PAGES) > 0 && !m_aheadRecountAll) continue;
        const std::string& path = m_fileList.GetItemText(m_nextAheadRow, COL_FILENAME);
        if (path.empty()) continue;
        AheadJob next {MakeCountJob(path), ++m_lastTicket};
        // The row's size orders the queue: the file is not looked at again.
        const long long bytes = m_fileList.GetItemNumber(m_nextAheadRow, COL_FILESIZE);
        submitted.push_back({next.ticket, next.job, static_cast<unsigned long long>(std::max(bytes, 0LL))});
        m_countAhead.push_back(std::move(next));
    }
    workers.SubmitAhead(std::move(submitted));
}

void CTallyleafCore::CancelCountAhead() {
    if (m_countWorkers) {
        std::vector<long> tickets;
        for (const AheadJob& a : m_countAhead) tickets.push_back(a.ticket);
        m_countWorkers->Cancel(tickets);
    }
    m_countAhead.clear();
    m_nextAheadRow = 0;
    m_countingAhead = false;
    // The count is over: the next one tries workers again, whatever this
    // one found.
    if (m_countWorkers) m_countWorkers->StartAgain();
}

CountJobResult CTallyleafCore::RunCountJobNow(const CountJob& job, bool stoppable) {
    CountWorkers& workers = Workers();
    long ticket = 0;
    // A count queued ahead for this file; those before it were passed over.
    auto queued = std::find_if(m_countAhead.begin(), m_countAhead.end(), [&](const AheadJob& a) { return a.job == job; });
    if (queued != m_countAhead.end()) {
        ticket = queued->ticket;
        std::vector<long> passed;
        for (auto a = m_countAhead.begin(); a != queued; ++a) passed.push_back(a->ticket);
        if (!passed.empty()) workers.Cancel(passed);
        m_countAhead.erase(m_countAhead.begin(), queued + 1);
    } else {
        ticket = ++m_lastTicket;
        workers.Submit(ticket, job, true);
    }
    CountJobResult result;
    bool done = workers.Wait(ticket, result, [&] {
        // The last taken row's values, however long this file takes.
        WriteCountValuesIfDue(CountWorkers::kCheckInterval);
        PumpMessages();
        if (stoppable && CountStopRequested()) return false;
        // Workers that finished their files meanwhile take the next ones.
        if (m_countingAhead) CountMoreAhead();
        return true;
    });
    if (done) return result;
    // Stop while the file was counted: the run ends with this file, which
    // stays uncounted, so nothing ahead is needed any more.
    CancelCountAhead();
    result = CountJobResult();
    result.result = kCountStopped;
    return result;
}

int CTallyleafCore::CountFilePages(const std::string& path) {
    CountState& state = g_countState;
    state.Reset(m_optionsDlg.m_bCountSpaces != 0);
    m_countedFile = CountJobResult();
    m_countedPath = path;
    m_countedColour = false;
    // A file that cannot be opened fails its count and is found out below;
    // it is not opened here first for every file that can.
    if (path.empty()) return kCountReadError;
    if (m_pProgressDlg) {
        m_pProgressDlg->m_strFileText = path;
        // Poppler reads the whole file before any page is known.
        m_pProgressDlg->m_strStatusText = "Counting pages";
        m_pProgressDlg->UpdateData();
        PumpMessages();
    }

    CountJob job = MakeCountJob(path);
    // Stop cuts the word and colour passes; a count of pages alone is not cut.
    m_countedFile = RunCountJobNow(job, job.countWords || job.countColour);
    if (m_countedFile.result == kCountStopped) return kCountStopped;
    m_countedColour = job.countColour;
    // A file whose time or memory ran out is a count that could not finish.
    int result = m_countedFile.ranOut ? kCountCorrupt : m_countedFile.result;
    if (result > 0 && m_optionsDlg.m_bCountWords && !PlayWordPass(job, path)) return kCountStopped;

    if (result > 0) return result;
    // The file may have gone meanwhile. One that this process cannot open
    // for a limit of the system keeps what its worker found.
    if (!CanOpen(path)) {
        const int error = errno;
        if (SystemLimitText(error).empty()) return kCountReadError;
        Workers().TellCannotOpen(error);
        return result < 0 ? result : kCountReaderFailed;
    }
    return result < 0 ? result : ScanPageMarkers(path);
}

bool CTallyleafCore::PlayWordPass(const CountJob& job, const std::string& path) {
    CountState& state = g_countState;
    SideReports& files = g_sideReports;
    const CountJobResult& counted = m_countedFile;
    std::string summaryLine = path;

    // The pages Poppler can draw, or the first COUNTNPAGES of them.
    int limit = counted.drawablePages;
    if (job.wordPageLimit > 0 && job.wordPageLimit < limit) limit = job.wordPageLimit;
    const int recorded = static_cast<int>(counted.pages.size());
    if (recorded < limit) limit = recorded;

    bool stop = false;
    int wordsBefore = 0;
    int page = 1;
    for (; page <= limit && !stop; ++page) {
        if (m_pProgressDlg) m_pProgressDlg->ShowPageStep(page, limit, "count words");
        stop = CountStopRequested();
        PumpMessages();

        const PageWordsRecord& record = counted.pages[static_cast<size_t>(page - 1)];
        state.words = record.words;
        state.characters = record.characters;
        state.textSeen = record.textSeen;

        int pageWords = state.words - wordsBefore;
        wordsBefore = state.words;
        if (!state.textSeen || pageWords <= m_optionsDlg.m_nThresholdWords) NoteNoTextPage(page, summaryLine);

        if (state.wordsList.empty())
            state.wordsList = std::to_string(pageWords);
        else if (state.wordsList.size() < kWordsListLimit)
            state.wordsList += "," + std::to_string(pageWords);

        if (files.wordsPerPageFile) {
            std::fprintf(files.wordsPerPageFile, "%d,%d\r\n", page, pageWords);
            std::fflush(files.wordsPerPageFile);
        }
    }
    // Stop before the last page: the file's words are not known.
    if (page <= limit) return false;
    if (files.noTextSummary) files.noTextSummaryLine = summaryLine + "\r\n";
    if (g_wordsInventory.enabled) g_wordsInventory.Assign(counted.inventory);
    return true;
}

void CTallyleafCore::NoteNoTextPage(int page, std::string& summaryLine) {
    CountState& state = g_countState;
    state.pageWithoutText = true;
    CountUp(state.noTextPages);
    SideReports& files = g_sideReports;
    if (files.noTextFile) {
        std::fprintf(files.noTextFile, std::ftell(files.noTextFile) == 0 ? "%d" : ",%d", page);
        std::fflush(files.noTextFile);
    }
    summaryLine += "," + std::to_string(page);
}
