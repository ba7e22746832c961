#include "app/core/script/script_engine.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "app/core/list/leading_int.h"
#include "app/core/list/path_names.h"
#include "app/core/script/shell_quoting_lexer.h"
#include "platform/shell_quote.h"

namespace {

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

// Built anew rather than replaced in place, which would move the rest of
// the text at every match.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    size_t rest = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, rest)) {
        out.append(text, rest, at - rest).append(to);
        rest = at + from.size();
    }
    return out.append(text, rest, std::string::npos);
}

// The first "[ADDINTCOUNT+" (or "-") and the number of the up to eight
// characters after it; false when there is none.
bool FindIntCountStep(const std::string& text, const char* prefix, int& n) {
    size_t at = text.find(prefix);
    if (at == std::string::npos) return false;
    n = ReadLeadingInt(text.substr(at + 13, 8));
    return true;
}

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

const char* const kCountPlaceholders[] = {"[INTCOUNT]", "[INTCOUNTEND]", "[PAGECOUNT]", "[REVERSE]"};

// The length of the longest placeholder: a "]" further on than that from a
// "[" cannot close one, and is not looked for (a long run of "[" would
// otherwise be read to its end from each of them).
size_t LongestPlaceholder() {
    size_t longest = 0;
    for (const RowPlaceholder& p : kRowPlaceholders) longest = std::max(longest, std::strlen(p.name));
    for (const char* name : kCountPlaceholders) longest = std::max(longest, std::strlen(name));
    return longest;
}

std::string VariableName(const RowPlaceholder& p, int rowNumber) {
    return std::string(p.variable) + "_" + std::to_string(rowNumber);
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

    // Every pass reads the same text: the line-end marks put in and the
    // count's steps taken out. A list file has a blank after each expanded
    // line; a shell script gets nothing that would change what it says
    // (a here-document's delimiter line must stay as written).
    if (!text.empty() && m_mode == ScriptMode::CreateList) text += ' ';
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

    // Cut once at the placeholders: what a placeholder puts in is never
    // looked at again, so a file named "[PAGECOUNT].pdf" stays what it is.
    m_usedPlaceholders.assign(std::size(kRowPlaceholders), false);
    std::string plain;
    const auto endText = [&] {
        if (!plain.empty()) m_tokens.push_back({Token::Text, plain});
        plain.clear();
    };
    static const size_t longest = LongestPlaceholder();
    for (size_t i = 0; i < text.size();) {
        const size_t length =
            text[i] == '[' ? std::string_view(text).substr(i, longest).find(']') : std::string::npos;
        if (length != std::string::npos) {
            const std::string name = text.substr(i, length + 1);
            const size_t close = i + length;
            std::optional<Token> token;
            for (size_t p = 0; p < std::size(kRowPlaceholders); ++p)
                if (name == kRowPlaceholders[p].name) {
                    token = Token{Token::RowValue, "", static_cast<int>(p)};
                    m_usedPlaceholders[p] = true;
                }
            if (name == "[INTCOUNT]") token = Token{Token::IntCount, ""};
            if (name == "[INTCOUNTEND]") token = Token{Token::IntCountEnd, ""};
            if (name == "[PAGECOUNT]") {
                token = Token{Token::PageCount, ""};
                m_bPageLines = true;
            }
            if (token || name == "[REVERSE]") {
                endText();
                if (token) m_tokens.push_back(*token);
                i = close + 1;
                continue;
            }
        }
        plain += text[i++];
    }
    endText();
    if (m_mode == ScriptMode::Run) m_lexer = std::make_unique<ShellQuotingLexer>();
}

ScriptExpander::~ScriptExpander() = default;

std::string ScriptExpander::FileTitleNoExt(const std::string& title) {
    return title.size() > 3 ? title.substr(0, title.size() - 4) : std::string();
}

std::string ScriptExpander::FilePath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ScriptExpander::FixedText(const std::string& text) {
    if (text.empty()) return "";
    std::string fixed;
    Write((m_mode == ScriptMode::Run ? ReplaceAll(text, "\r\n", "\n") : text) + LineEnd(), fixed);
    // The end text can still show that the rows' values were put where the
    // shell reads them otherwise.
    if (m_lexer && m_lexer->Spoiled() && m_refusedRow.empty()) m_refusedRow = m_lastRow;
    return fixed;
}

void ScriptExpander::Write(const std::string& text, std::string& out) {
    out += text;
    if (m_lexer) m_lexer->Feed(text);
}

void ScriptExpander::ExpandRow(const ScriptRowValues& row, std::string& out) {
    const int m = m_bPageLoop ? ReadLeadingInt(row.pages) : 1;

    if (m_mode == ScriptMode::Run) {
        // The row's values go into variables, quoted so that nothing in a
        // name or text is ever run; the script refers to them.
        ++m_rowNumber;
        for (size_t p = 0; p < std::size(kRowPlaceholders); ++p)
            if (m_usedPlaceholders[p])
                m_variables += VariableName(kRowPlaceholders[p], m_rowNumber) + "=" +
                               platform::ShellQuote(kRowPlaceholders[p].value(row)) + "\n";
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
        ExpandPass(row, intCount, k + 1, out);

        k = m_bReverse ? k - 1 : k + 1;
        // A pass that does not move the count on would repeat for ever.
        if ((!m_bReverse && k <= passStart) || (m_bReverse && k >= passStart)) break;
    }
    if (m_lexer && m_lexer->Spoiled() && m_refusedRow.empty()) m_refusedRow = row.path;
    m_lastRow = row.path;
}

void ScriptExpander::ExpandPass(const ScriptRowValues& row, long long intCount, long long intCountEnd,
                               std::string& out) {
    const int pages = m_bPageLines ? ReadLeadingInt(row.pages) : 1;
    for (int page = 1; page <= pages; ++page) {
        for (const Token& t : m_tokens) {
            switch (t.kind) {
            case Token::Text: Write(t.text, out); break;
            case Token::IntCount: Write(std::to_string(intCount), out); break;
            case Token::IntCountEnd: Write(std::to_string(intCountEnd), out); break;
            case Token::PageCount: Write(std::to_string(page), out); break;
            case Token::RowValue: {
                const RowPlaceholder& p = kRowPlaceholders[t.placeholder];
                out += m_lexer ? m_lexer->Value(VariableName(p, m_rowNumber), p.value(row)) : p.value(row);
                break;
            }
            }
        }
        Write(LineEnd(), out);
    }
}
