// Scripts: this engine, the Scripting dialog and its parameter files, and the
// commands that run a script over the list (script_commands.cpp).

// Expands the Scripting dialog's texts for rows of the list: a list file
// written as it stands, or a shell script that is run.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/list/file_list_model.h"

enum class ScriptMode {
    CreateList,  // values put in as they stand, CR LF line ends
    Run,         // values kept in shell variables, LF line ends
};

// The texts of one row that placeholders take.
struct ScriptRowValues {
    std::string path, fileSize, pages, words, created, modified, colourPages, grayPages;
    static ScriptRowValues FromRow(const CFileListModel& list, int row);
};

class ShellQuotingLexer;

class ScriptExpander {
public:
    ScriptExpander(const std::string& script, ScriptMode mode);
    ~ScriptExpander();

    // The start or end text with its line end, unchanged otherwise; called
    // in the order the texts go out, the start text before any row.
    std::string FixedText(const std::string& text);
    // Appends the row's lines (every pass, every page line) to out.
    void ExpandRow(const ScriptRowValues& row, std::string& out);
    // Run mode: the rows' values as shell variables, to go before the start
    // text, where the shell always reads a new command.
    const std::string& Variables() const { return m_variables; }
    // Run mode: the path of the first row with a value that the script puts
    // where the shell might not read it as it stands (it would end a quoted
    // here-document early, or the script holds a form that shells read
    // differently or that is not followed exactly); empty when there is
    // none.
    const std::string& RefusedRow() const { return m_refusedRow; }

    static std::string FileTitleNoExt(const std::string& title);
    static std::string FilePath(const std::string& path);

private:
    // The pass text cut at its placeholders.
    struct Token {
        enum Kind { Text, RowValue, IntCount, IntCountEnd, PageCount } kind;
        std::string text;    // Text
        int placeholder = 0; // RowValue: index in the placeholder table
    };

    void ExpandPass(const ScriptRowValues& row, long long intCount, long long intCountEnd, std::string& out);
    void Write(const std::string& text, std::string& out);
    std::string LineEnd() const { return m_mode == ScriptMode::Run ? "\n" : "\r\n"; }

    ScriptMode m_mode;
    std::vector<Token> m_tokens;
    bool m_bReverse = false;
    bool m_bPageLoop = false;  // [INTCOUNT]: a pass for each page of the row
    bool m_bPageLines = false; // [PAGECOUNT]: a line for each page in every pass
    std::optional<int> m_stepUp, m_stepDown;
    std::vector<bool> m_usedPlaceholders;
    // Run mode: the shell's reading of the script so far, the row being
    // expanded and its variables.
    std::unique_ptr<ShellQuotingLexer> m_lexer;
    int m_rowNumber = 0;
    std::string m_variables;
    std::string m_refusedRow;
    std::string m_lastRow;
};
