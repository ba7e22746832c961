// Names in the file list that are not valid text (bytes from another
// system's list file) are shown readably, each such byte as \xNN; the rows
// keep the bytes themselves, which the list file, the reports and the
// scripts get.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/file_list_view.h"
#include "tests/ui/main_window_fixture.h"

TEST_F(MainWindowFixture, NamesThatAreNotValidTextAreShownEscaped) {
    struct Case {
        std::string bytes, shown;
    } cases[] = {
        {"/tmp/ok \xc3\xa9t\xc3\xa9.pdf", "/tmp/ok \xc3\xa9t\xc3\xa9.pdf"},  // UTF-8 as it is
        {"/tmp/caf\xe9.pdf", "/tmp/caf\\xE9.pdf"},                           // Latin-1
        {"/tmp/\xc3\xa9 \xff\xfe.pdf", "/tmp/\xc3\xa9 \\xFF\\xFE.pdf"},        // both in one name
        {"/tmp/cut\xe2\x82.pdf", "/tmp/cut\\xE2\\x82.pdf"},                    // a sequence cut short
        {"/tmp/\xc0\xaf.pdf", "/tmp/\\xC0\\xAF.pdf"},                         // an overlong "/"
        {"", ""},                                                            // a blank line stays blank
    };
    for (const Case& c : cases) core.AddFileRow(c.bytes, 1);
    CFileListView* list = window->ListView();
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        EXPECT_EQ(list->GetItemText(row, COL_FILENAME).utf8_string(), cases[row].shown) << row;
        EXPECT_EQ(core.List().GetItemText(row, COL_FILENAME), cases[row].bytes) << row;
    }

}
