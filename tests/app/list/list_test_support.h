// A core with scripted answers and a temporary folder, for the tests of
// the list's commands.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "app/core/tallyleaf_core.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

class ListCoreTest {
protected:
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    TempDir dir;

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
