// Expands the Scripting dialog's texts for rows of the list: a list file
// written as it stands, or a shell script that is run.
#pragma once

#include <optional>
#include <string>

#include "app/core/file_list_model.h"

enum class ScriptMode {
    CreateList,  // values put in as they stand, CR LF line ends
    Run,         // values kept in shell variables, LF line ends
};

// The texts of one row that placeholders take.
struct ScriptRowValues {
    std::string path, fileSize, pages, words, created, modified, colourPages, grayPages;
    static ScriptRowValues FromRow(const CFileListModel& list, int row);
};

class ScriptExpander {
public:
    ScriptExpander(const std::string& script, ScriptMode mode);

    // Appends the row's lines (every pass, every page line) to out.
    void ExpandRow(const ScriptRowValues& row, std::string& out) const;
    // The start or end text with its line end, unchanged otherwise.
    std::string FixedText(const std::string& text) const;

    static std::string FileTitleNoExt(const std::string& title);
    static std::string FilePath(const std::string& path);

private:
    void ExpandPass(const std::string& pass, const ScriptRowValues& row, long long intCount, long long intCountEnd,
                    std::string& out) const;
    std::string LineEnd() const { return m_mode == ScriptMode::Run ? "\n" : "\r\n"; }

    ScriptMode m_mode;
    // The script as each pass reads it, and what it asks of the passes.
    std::string m_passText;
    bool m_bReverse = false;
    bool m_bPageLoop = false;  // [INTCOUNT]: a pass for each page of the row
    std::optional<int> m_stepUp, m_stepDown;
};
