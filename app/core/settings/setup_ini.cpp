// "setup.ini": one setting a line, CR LF line ends. A switch that is on is
// its key alone; a text or number is its key, ";" and the value.
#include <unistd.h>

#include <string>

#include "app/core/list/leading_int.h"
#include "app/core/settings/line_break.h"
#include "app/core/settings/options_dlg.h"
#include "platform/user_interface.h"
#include "platform/whole_file.h"

namespace {

const char kSetupFile[] = "setup.ini";

void AddLine(std::string& out, const std::string& line) { out += line + "\r\n"; }

void AddSwitch(std::string& out, const char* key, int on) {
    if (on) AddLine(out, key);
}

// A text with a line break would become lines of its own, settings the user
// never made; such a value is not written (reading keeps the one in force).
void AddText(std::string& out, const char* key, const std::string& text) {
    if (!HoldsLineBreak(text)) AddLine(out, key + (";" + text));
}

// The file holds these settings already and could be replaced: writing and
// flushing it again would change nothing.
bool HoldsAlready(const std::string& settings) {
    std::string contents;
    return platform::ReadFileContents(kSetupFile, contents) == 0 && contents == settings &&
           ::access(kSetupFile, W_OK) == 0 && ::access(".", W_OK) == 0;
}

}  // namespace

int COptionsDlg::LoadSettings() {
    m_nThresholdWords = m_nCountNPages = m_bKeywords = 0;
    m_bFilter = m_bCountColourPages = m_bCountSpaces = 0;

    // Only a regular file is read: a pipe or a folder named setup.ini is
    // no settings file.
    std::string contents;
    if (platform::ReadFileContents(kSetupFile, contents) != 0) return -2;

    const struct {
        const char* key;
        int* value;
    } switches[] = {
        {"SPLASH", &m_bNoSplash},          {"VALIDATE", &m_bValidate},
        {"AUTOREMOVE", &m_bAutoRemove},    {"FILTER", &m_bFilter},
        {"AUTOCLEARBULK", &m_bAutoClearBulk}, {"COUNTWORDS", &m_bCountWords},
        {"COUNTCOLORPAGES", &m_bCountColourPages}, {"COUNTWORDSSPACES", &m_bCountSpaces},
    };
    const struct {
        const char* key;
        int* value;
    } numbers[] = {
        {"THRESHOLDWORDS", &m_nThresholdWords}, {"COUNTNPAGES", &m_nCountNPages}, {"KEYWORDS", &m_bKeywords}};
    const struct {
        const char* key;
        std::string* value;
    } texts[] = {
        {"ACROBATPATH", &m_strAcrobatPath},       {"WORDSREPORTSPATH", &m_strWordsReportsPath},
        {"INVENTORYPATH", &m_strInventoryPath},   {"COLORPAGEREPORT", &m_strColourReportPath},
        {"DOSSCRIPT", &m_strDosScript},
    };

    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        // The key is the first field between semicolons; the value is all
        // that follows it, so that values holding ";" come back whole.
        size_t keyStart = line.find_first_not_of(';');
        if (keyStart == std::string::npos) continue;
        size_t keyEnd = line.find(';', keyStart);
        std::string key = line.substr(keyStart, keyEnd == std::string::npos ? std::string::npos : keyEnd - keyStart);
        std::string value = keyEnd == std::string::npos ? std::string() : line.substr(keyEnd + 1);

        for (const auto& s : switches)
            if (key == s.key) *s.value = 1;
        for (const auto& n : numbers)
            if (key == n.key) *n.value = ReadLeadingInt(value);
        for (const auto& t : texts)
            if (key == t.key) *t.value = value;
    }
    return 0;
}

int COptionsDlg::SaveSettings(UserInterface& ui) {
    std::string out;
    AddSwitch(out, "SPLASH", m_bNoSplash);
    AddSwitch(out, "VALIDATE", m_bValidate);
    AddText(out, "ACROBATPATH", m_strAcrobatPath);
    AddText(out, "WORDSREPORTSPATH", m_strWordsReportsPath);
    AddText(out, "INVENTORYPATH", m_strInventoryPath);
    AddText(out, "COLORPAGEREPORT", m_strColourReportPath);
    AddSwitch(out, "AUTOREMOVE", m_bAutoRemove);
    AddSwitch(out, "FILTER", m_bFilter);
    AddSwitch(out, "COUNTWORDS", m_bCountWords);
    AddSwitch(out, "COUNTWORDSSPACES", m_bCountSpaces);
    AddLine(out, "THRESHOLDWORDS;" + std::to_string(m_nThresholdWords));
    AddSwitch(out, "AUTOCLEARBULK", m_bAutoClearBulk);
    AddText(out, "DOSSCRIPT", m_strDosScript);
    AddLine(out, "COUNTNPAGES;" + std::to_string(m_nCountNPages));
    AddLine(out, "KEYWORDS;" + std::to_string(m_bKeywords));
    AddSwitch(out, "COUNTCOLORPAGES", m_bCountColourPages);

    if (HoldsAlready(out)) return 0;
    if (platform::ReplaceFileContents(kSetupFile, out, platform::Durability::Synced, platform::Target::RegularFile) != 0) {
        ui.MessageBox("Can't open setup.ini file for writing, permissions issue?.", "", MB_OK);
        return -2;
    }
    return 0;
}
