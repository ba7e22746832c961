// The reader watch on a real X display with the stand-in reader program:
// what it sees, dismisses and closes, and what it leaves alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/core/tallyleaf_core.h"
#include "app/core/count/xpdf_settings.h"
#include "tests/app/pdf_fixtures.h"
#include "platform/process_group_windows.h"
#include "tests/support/process_group_probe.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/reader_watch/foreign_window.h"
#include "tests/ui/reader_watch/window_manager_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// The shared test display has no window manager; users' desktops have an
// EWMH one, which the watch goes through instead. A manager that has quit
// leaves its hints on the root window behind.
enum class Desktop { Bare, WindowManager, ManagerGone };

class ReaderWatchTest : public ::testing::Test {
protected:
    void SetUp() override { Open(Desktop::Bare); }
    void Open(Desktop desktop) {
        withWindowManager = desktop == Desktop::WindowManager;
        if (desktop != Desktop::Bare) {
            ownDisplay.emplace();
            ASSERT_EQ("", ownDisplay->Start());
            if (desktop == Desktop::ManagerGone) ownDisplay->EndManager();
        } else if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "needs an X display (xvfb-run)";
        }
        setenv("FAKE_READER_LOG", (dir / "log").c_str(), 1);
        core.m_optionsDlg.m_strAcrobatPath = FAKE_READER;
    }
    int Validate(const std::string& file) {
        auto start = Clock::now();
        int result = core.ValidateWithReader(file);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return result;
    }
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        std::istringstream in(TempDir::ReadFile(dir / "log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& line) {
        std::vector<std::string> lines = Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    pid_t ReaderGroup() { return static_cast<pid_t>(std::stol(Log().at(0).substr(4))); }

    std::optional<WindowManagerDisplay> ownDisplay;  // ended last
    bool withWindowManager = false;
    TempDir dir;
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    double seconds = 0;
};

std::string DesktopName(const ::testing::TestParamInfo<Desktop>& info) {
    switch (info.param) {
    case Desktop::Bare: return "Bare";
    case Desktop::WindowManager: return "WindowManager";
    case Desktop::ManagerGone: return "ManagerGone";
    }
    return "";
}

// The cases whose windows a window manager handles differently run on
// each desktop.
class ReaderWatchOnDesktopTest : public ReaderWatchTest, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override { Open(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Desktops, ReaderWatchOnDesktopTest,
                         ::testing::Values(Desktop::Bare, Desktop::WindowManager, Desktop::ManagerGone),
                         DesktopName);

TEST_P(ReaderWatchOnDesktopTest, ErrorBoxIsDismissedAndClosedAndOtherProgramsWindowsAreLeftAlone) {
    ForeignWindow foreign;
    const std::string file = "broken \"q\" 'p' $HOME ; a.pdf";
    EXPECT_EQ(0, Validate(file));
    EXPECT_TRUE(Logged("arg " + file));
    std::vector<std::string> lines = Log();
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("arg ", 0) == 0; }));
    EXPECT_TRUE(Logged("enter box"));
    EXPECT_TRUE(Logged("close box"));
    EXPECT_TRUE(Logged("close main"));
    EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
    // The foreign "Reader" window neither kept the watch going nor was touched.
    EXPECT_LT(seconds, 5.0);
    ForeignWindow::Events events = foreign.EventsReceived();
    EXPECT_EQ(0, events.keys);
    EXPECT_EQ(0, events.messages);
    if (!withWindowManager) {
        EXPECT_EQ(0, events.focusChanges);
    }
}

TEST_F(ReaderWatchTest, ValidFileKeepsTheReaderOpenForTheWatchThenClosesIt) {
    EXPECT_EQ(1, Validate("good.pdf"));
    EXPECT_GT(seconds, 9.0);
    EXPECT_TRUE(Logged("close main"));
    EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
}

TEST_F(ReaderWatchTest, ErrorBoxThatStaysOpenEndsTheWatchSoonAllTheSame) {
    EXPECT_EQ(0, Validate("stubborn.pdf"));
    EXPECT_TRUE(Logged("close box"));
    EXPECT_LT(seconds, 5.0);
    EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
}

TEST_F(ReaderWatchTest, ReaderThatExitsWithFailureRefusesAtOnce) {
    EXPECT_EQ(0, Validate("refuse.pdf"));
    EXPECT_LT(seconds, 2.0);
    EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
}

TEST_F(ReaderWatchTest, CountMarksExactlyTheRefusedFilesInvalid) {
    if (!XpdfSettingsExist()) CreateXpdfSettings();
    const std::string page = pdf_fixtures::TextPdf({{"one", "two"}, {"three"}});
    const std::vector<std::string> names = {"accept.pdf", "broken.pdf", "refuse.pdf", "accept-damaged.pdf"};
    for (const std::string& name : names) {
        dir.Write(name, name == "accept-damaged.pdf" ? "%PDF-1.4 nothing" : page);
        core.AddFileRow(dir / name, 1);
    }
    core.m_optionsDlg.m_bValidate = 1;
    core.OnCountFilesInList();

    auto row = [&](int i) {
        return std::vector<std::string>{core.List().GetItemText(i, COL_STATUS), core.List().GetItemText(i, COL_PAGES)};
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(V({"Done", "2"}), row(0));
    EXPECT_EQ(V({"Corrupt", "Invalid"}), row(1));
    EXPECT_EQ(V({"Corrupt", "Invalid"}), row(2));
    EXPECT_NE("Invalid", row(3)[1]);
    EXPECT_EQ(2, core.m_lTotalPages);
    // Only files that counted pages went to the reader; none of its
    // processes is left.
    EXPECT_FALSE(Logged("arg " + dir / "accept-damaged.pdf"));
    for (const std::string& line : Log()) {
        if (line.rfind("pid ", 0) != 0) continue;
        EXPECT_TRUE(ProcessGroupEnds(std::stoi(line.substr(4)))) << line;
    }
}

TEST_P(ReaderWatchOnDesktopTest, WindowsOfTheGroupOnlyAndNoneWithoutADisplay) {
    // A group of our own: tests running beside this one share the runner's.
    setpgid(0, 0);
    ForeignWindow foreign;
    auto own = OpenProcessGroupWindows(getpgrp());
    // A window manager lists a new window a moment after it maps it.
    std::vector<TopLevelWindow> seen = own->Windows();
    for (int step = 0; step < 200 && seen.empty(); ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = own->Windows();
    }
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(foreign.Id(), seen[0].id);
    EXPECT_EQ("Adobe Reader", seen[0].title);
    if (withWindowManager) {
        // The frame counts, and a box in it is still lower than a main window.
        EXPECT_GT(seen[0].height, 150);
        EXPECT_LT(seen[0].height, 220);
    } else {
        EXPECT_EQ(150, seen[0].height);
    }
    EXPECT_TRUE(OpenProcessGroupWindows(getpgrp() + 100000)->Windows().empty());

    std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    EXPECT_TRUE(OpenProcessGroupWindows(getpgrp())->Windows().empty());
    setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
