// Without a display nobody answers: every box goes to standard error and
// takes the answer an unattended run means.
#include <gtest/gtest.h>

#include "platform/console_user_interface.h"

TEST(ConsoleUserInterface, MessagesGoToStandardErrorWithTheUnattendedAnswer) {
    struct Case {
        unsigned style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDNO},  // nothing beyond what the run asked for
        {MB_YESNOCANCEL, IDYES},             // counting again what a run's words ask to count
        {MB_OKCANCEL, IDCANCEL},
    };
    ConsoleUserInterface ui;
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ui.MessageBox("Can't write to /x", "File Report Error", c.style), c.answer) << c.style;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "File Report Error: Can't write to /x\n");
    }
    std::string path;
    EXPECT_FALSE(ui.ChooseSaveFile("Export Files to CSV file", "*.csv|*.csv", "CSV", path));
}
