// A temporary folder and a core with scripted answers, for the tests of
// the list's commands.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/core/tallyleaf_core.h"
#include "tests/support/scripted_user_interface.h"

// Gives list tests a folder of their own on disk, helpers that read and write exact bytes, and a
// base class joining a core to a scripted user interface. TempFolder owns its folder until it is
// destroyed and cannot be copied, since two owners would both remove it. ListCoreTest declares ui
// before core, because the core is built on ui and has to be destroyed first.
class TempFolder {
public:
    TempFolder() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tallyleaf-list-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        // With an error code remove_all reports a failed removal without throwing filesystem_error
        // out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so the file is closed when this statement ends.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ListCoreTest {
protected:
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    TempFolder dir;

    CFileListModel& List() { return core.List(); }

    // Rows with the given texts in one column; every other text empty.
    void AddRows(int column, std::initializer_list<std::string> texts) {
        for (const std::string& text : texts) {
            int row = List().InsertItem(List().GetItemCount(), "Yes");
            List().SetItemText(row, column, text);
        }
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < core.List().GetItemCount(); ++row) texts.push_back(core.List().GetItemText(row, column));
        return texts;
    }
    std::vector<std::string> Paths() const { return Column(COL_FILENAME); }
};
