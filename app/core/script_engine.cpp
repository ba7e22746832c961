#include "app/core/script_engine.h"

#include <vector>

#include "app/core/leading_int.h"
#include "app/core/path_names.h"
#include "platform/shell_quote.h"

namespace {

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The first "[ADDINTCOUNT+" (or "-") and the number of the up to eight
// characters after it; false when there is none.
bool FindIntCountStep(const std::string& text, const char* prefix, int& n) {
    size_t at = text.find(prefix);
    if (at == std::string::npos) return false;
    n = ReadLeadingInt(text.substr(at + 13, 8));
    return true;
}

// Where a placeholder stands in shell code, as far as quoting goes.
enum class Quoting { None, Double, Single };

// The placeholders whose values come from the row.
struct RowPlaceholder {
    const char* name;
    const char* variable;
    std::string (*value)(const ScriptRowValues& row);
};
const RowPlaceholder kRowPlaceholders[] = {
    {"[FILETITLE]", "tlf_filetitle", [](const ScriptRowValues& r) { return GetFileTitle(r.path); }},
    {"[FILETITLENOEXT]", "tlf_filetitlenoext",
     [](const ScriptRowValues& r) { return ScriptExpander::FileTitleNoExt(GetFileTitle(r.path)); }},
    {"[FILENAME]", "tlf_filename", [](const ScriptRowValues& r) { return r.path; }},
    {"[COUNT]", "tlf_count", [](const ScriptRowValues& r) { return r.pages; }},
    {"[WORDCOUNT]", "tlf_wordcount", [](const ScriptRowValues& r) { return r.words; }},
    {"[CREATED]", "tlf_created", [](const ScriptRowValues& r) { return r.created; }},
    {"[MODIFIED]", "tlf_modified", [](const ScriptRowValues& r) { return r.modified; }},
    {"[FILESIZE]", "tlf_filesize", [](const ScriptRowValues& r) { return r.fileSize; }},
    {"[COLORPAGES]", "tlf_colorpages", [](const ScriptRowValues& r) { return r.colourPages; }},
    {"[GRAYPAGES]", "tlf_graypages", [](const ScriptRowValues& r) { return r.grayPages; }},
    {"[FILEPATH]", "tlf_filepath", [](const ScriptRowValues& r) { return ScriptExpander::FilePath(r.path); }},
};

// A reference to a shell variable that expands to exactly its value where
// it stands.
std::string VariableReference(const char* variable, Quoting quoting) {
    std::string ref = std::string("${") + variable + "}";
    switch (quoting) {
    case Quoting::Double: return ref;
    case Quoting::Single: return "'\"" + ref + "\"'";
    default: return "\"" + ref + "\"";
    }
}

}  // namespace

ScriptRowValues ScriptRowValues::FromRow(const CFileListModel& list, int row) {
    ScriptRowValues v;
    v.path = list.GetItemText(row, COL_FILENAME);
    v.fileSize = list.GetItemText(row, COL_FILESIZE);
    v.pages = list.GetItemText(row, COL_PAGES);
    v.words = list.GetItemText(row, COL_WORDS);
    v.created = list.GetItemText(row, COL_CREATED);
    v.modified = list.GetItemText(row, COL_MODIFIED);
    v.colourPages = list.GetItemText(row, COL_COLOUR_PAGES);
    v.grayPages = list.GetItemText(row, COL_GRAY_PAGES);
    return v;
}

ScriptExpander::ScriptExpander(const std::string& script, ScriptMode mode) : m_mode(mode) {
    // A shell script takes LF line ends; the dialog's boxes give CR LF.
    std::string text = m_mode == ScriptMode::Run ? ReplaceAll(script, "\r\n", "\n") : script;
    m_bReverse = Contains(text, "[REVERSE]");
    m_bPageLoop = Contains(text, "[INTCOUNT]");

    // Every pass reads the same text: a blank after it, the line-end marks
    // put in and the count's steps taken out.
    if (!text.empty()) text += ' ';
    text = ReplaceAll(text, "\\r\\n", LineEnd());
    std::vector<std::string> stepTexts;
    int n = 0;
    if (FindIntCountStep(text, "[ADDINTCOUNT+", n)) {
        m_stepUp = n;
        stepTexts.push_back("[ADDINTCOUNT+" + std::to_string(n) + "]");
    }
    if (FindIntCountStep(text, "[ADDINTCOUNT-", n)) {
        m_stepDown = n;
        stepTexts.push_back("[ADDINTCOUNT-" + std::to_string(n) + "]");
    }
    for (const std::string& s : stepTexts) text = ReplaceAll(text, s, "");
    m_passText = text;
}

std::string ScriptExpander::FileTitleNoExt(const std::string& title) {
    return title.size() > 3 ? title.substr(0, title.size() - 4) : std::string();
}

std::string ScriptExpander::FilePath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ScriptExpander::FixedText(const std::string& text) const {
    if (text.empty()) return "";
    return (m_mode == ScriptMode::Run ? ReplaceAll(text, "\r\n", "\n") : text) + LineEnd();
}

void ScriptExpander::ExpandRow(const ScriptRowValues& row, std::string& out) const {
    const int m = m_bPageLoop ? ReadLeadingInt(row.pages) : 1;

    if (m_mode == ScriptMode::Run) {
        // The row's values go into variables first, quoted so that nothing
        // in a name or text is ever run.
        for (const RowPlaceholder& p : kRowPlaceholders)
            out += std::string(p.variable) + "=" + platform::ShellQuote(p.value(row)) + "\n";
    }

    long long k = m_bReverse ? static_cast<long long>(m) - 1 : 0;
    while ((m_bReverse && k >= 0) || (!m_bReverse && k < m)) {
        const long long passStart = k;
        const long long intCount = k + 1;
        if (m_stepUp) {
            k = k + *m_stepUp - 1;
            if (k >= m) k = static_cast<long long>(m) - 1;
        }
        if (m_stepDown) k = k - *m_stepDown - 1;
        ExpandPass(m_passText, row, intCount, k + 1, out);

        k = m_bReverse ? k - 1 : k + 1;
        // A pass that does not move the count on would repeat for ever.
        if ((!m_bReverse && k <= passStart) || (m_bReverse && k >= passStart)) break;
    }
}

void ScriptExpander::ExpandPass(const std::string& pass, const ScriptRowValues& row, long long intCount,
                               long long intCountEnd, std::string& out) const {
    // One pass over the text: what a placeholder puts in is never looked at
    // again, so a file named "[PAGECOUNT].pdf" stays what it is.
    struct Piece {
        std::string text;
        bool pageCount;
    };
    std::vector<Piece> pieces{{"", false}};
    Quoting quoting = Quoting::None;
    bool escaped = false;
    for (size_t i = 0; i < pass.size();) {
        if (pass[i] == '[') {
            size_t close = pass.find(']', i);
            std::string name = close == std::string::npos ? std::string() : pass.substr(i, close - i + 1);
            const RowPlaceholder* rowPlaceholder = nullptr;
            for (const RowPlaceholder& p : kRowPlaceholders)
                if (name == p.name) rowPlaceholder = &p;
            if (rowPlaceholder) {
                pieces.back().text += m_mode == ScriptMode::Run ? VariableReference(rowPlaceholder->variable, quoting)
                                                                : rowPlaceholder->value(row);
                i = close + 1;
                continue;
            }
            if (name == "[INTCOUNT]" || name == "[INTCOUNTEND]") {
                pieces.back().text += std::to_string(name == "[INTCOUNT]" ? intCount : intCountEnd);
                i = close + 1;
                continue;
            }
            if (name == "[REVERSE]") {
                i = close + 1;
                continue;
            }
            if (name == "[PAGECOUNT]") {
                pieces.push_back({"", true});
                pieces.push_back({"", false});
                i = close + 1;
                continue;
            }
        }
        char c = pass[i++];
        pieces.back().text += c;
        // Follow the shell's quoting, for the placeholders still to come.
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && quoting != Quoting::Single) {
            escaped = true;
        } else if (c == '\'' && quoting != Quoting::Double) {
            quoting = quoting == Quoting::Single ? Quoting::None : Quoting::Single;
        } else if (c == '"' && quoting != Quoting::Single) {
            quoting = quoting == Quoting::Double ? Quoting::None : Quoting::Double;
        }
    }

    bool hasPageCount = pieces.size() > 1;
    int pages = hasPageCount ? ReadLeadingInt(row.pages) : 1;
    for (int page = 1; page <= pages; ++page) {
        for (const Piece& piece : pieces) out += piece.pageCount ? std::to_string(page) : piece.text;
        out += LineEnd();
    }
}
