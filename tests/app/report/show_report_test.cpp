// The commands that open a row's side report: offered only for rows that
// have one, and a report that cannot be opened is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/count/side_report_names.h"
#include "app/core/tallyleaf_core.h"
#include "platform/shell_open.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

TEST(ShowReport, OfferedForRowsThatHaveTheReportAndNamedWhenItCannotOpen) {
    TempDir dir;
    ScriptedUserInterface ui;
    CTallyleafCore core(ui);
    core.m_optionsDlg.m_strWordsReportsPath = dir.Path();
    core.AddFileRow("/scans/with words.pdf", 1);
    core.AddFileRow("/scans/never counted.pdf", 1);
    // A file whose pages all have text keeps its words-per-page report; its
    // empty no-text report was removed.
    const std::string written = WordsPerPageReportPath(dir.Path(), "/scans/with words.pdf");
    TempDir::WriteFile(written, "1,5\r\n");

    const int words = ids::ID_SHOW_WORDS_PER_PAGE_REPORT, noText = ids::ID_SHOW_NO_TEXT_REPORT;
    core.List().SetHighlighted(1, true);
    EXPECT_FALSE(core.ReportIsThere(words));
    EXPECT_FALSE(core.ReportIsThere(noText));
    EXPECT_TRUE(core.ReportIsThere(ids::ID_OPEN_HIGHLIGHTED));  // other commands are not judged
    core.List().SetHighlighted(0, true);
    EXPECT_TRUE(core.ReportIsThere(words));
    EXPECT_FALSE(core.ReportIsThere(noText));

    std::vector<std::string> tried;
    ShellOpener previous = SetShellOpener([&](const std::string& target) {
        tried.push_back(target);
        return false;
    });
    core.ExecuteCommand(words);
    core.ExecuteCommand(noText);
    SetShellOpener(previous);
    EXPECT_EQ(tried, std::vector<std::string>{written});  // the missing reports are not tried
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("Unable to open: " + written), std::string::npos) << ui.messages[0].text;
}
