// Acting on the words of the command line, in their order: the order of the
// words is the order of the work.
#include "app/core/command_words.h"
#include "app/core/list/leading_int.h"
#include "app/core/tallyleaf_core.h"

void CTallyleafCore::ProcessCommandLine() {
    m_bNoProgressDialog = false;
    for (int i = 1; i < g_commandWordCount && !m_bEnded; ++i) {
        const std::string& word = g_commandWords[static_cast<size_t>(i)];
        if (!word.empty() && word[0] == '-') {
            RunOptionWord(word);
            if (word.compare(0, 2, "-q") == 0) break;
            // After the words' last count its workers end while the run
            // writes its reports and settings, rather than after them.
            if (word.compare(0, 2, "-p") == 0 && !CommandWordsCount(i + 1)) EndCountWorkers();
            continue;
        }
        // A file word is a path as the shell passed it: the shell already took
        // its quotes away, so a quote or blank left in it is part of the name.
        if (word.find(".lst") != std::string::npos) {
            if (!ReadListFile(word)) m_bCommandLineWordFailed = true;
        } else if (word.find_first_of("*?") == std::string::npos)
            AddFileRow(word, 1);
        else
            AddWildcardFiles(word, 1);
    }
}

void CTallyleafCore::RunOptionWord(const std::string& word) {
    if (word.size() < 2) return;  // "-" alone
    const std::string value = word.substr(2);
    switch (word[1]) {
    case 'C':
        m_bCsvFromCommandLine = true;
        m_szCsvReportPath = value;
        if (!WriteCsvReport(m_szCsvReportPath)) m_bCommandLineWordFailed = true;
        break;
    case 'T':
        m_bTextFromCommandLine = true;
        m_szTextReportPath = value;
        if (!WriteTextReport(m_szTextReportPath)) m_bCommandLineWordFailed = true;
        break;
    case 'W': m_bExitWithWords = true; break;
    case 'N': m_bExitWithNoTextPages = true; break;
    case 'P': m_bExitWithPages = true; break;
    case 'R': m_bExitWithColourPages = true; break;
    case 'G': m_bExitWithGrayPages = true; break;
    case 'Z': m_szColourSummaryName = value; break;
    case 'f': OnRemoveNonPdf(); break;
    case 'h': m_bNoProgressDialog = true; break;
    case 'p': OnCountFilesInList(); break;
    case 'q': OnCloseButton(); break;
    case 'r': OnClearAll(); break;
    case 's': m_bNoRemovalMessage = true; break;
    case 't': m_optionsDlg.m_nThresholdWords = ReadLeadingInt(value); break;
    default: break;  // letters not in the table are skipped
    }
}
