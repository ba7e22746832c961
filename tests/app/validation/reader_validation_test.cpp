// Validation in a reader program: real processes started by the core, with
// a scripted list of their windows that changes from poll to poll.
#include "app/core/validation/reader_validation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <set>

#include "tests/support/process_group_probe.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the started reader shows: windows that appear at a given pump and
// go when closed or at a later pump.
struct ScriptedWindow {
    TopLevelWindow window;
    int fromPump = 0;
    // The range includes its start but not its end: a window with 1 and 12 is shown at pumps 1 to
    // 11. The default is so high that the window stays until it is closed.
    int untilPump = 1 << 30;
};

// Belongs to the test and not to ScriptedWindows, which ReaderValidation gets from a factory, so
// the record can still be read when the validation is over.
struct WindowLog {
    std::vector<std::string> actions;  // "close 2", "activate 2", "enter 2"
    std::set<WindowId> closed;
    int pumpsAtLastClose = 0;
};

class ScriptedWindows : public ProcessGroupWindows {
public:
    ScriptedWindows(ScriptedUserInterface& ui, std::vector<ScriptedWindow> script, WindowLog& log)
        : m_ui(ui), m_script(std::move(script)), m_log(log) {}
    // Worked out anew at each call from the pump count and the closed ids. Time moves for these
    // windows only when ui.pumps does.
    std::vector<TopLevelWindow> Windows() override {
        std::vector<TopLevelWindow> shown;
        for (const ScriptedWindow& w : m_script)
            if (m_ui.pumps >= w.fromPump && m_ui.pumps < w.untilPump && !m_log.closed.count(w.window.id))
                shown.push_back(w.window);
        return shown;
    }
    // Goes through Windows, so an id stops being a window as soon as it is closed or its last pump
    // has passed.
    bool IsWindow(WindowId id) override {
        for (const TopLevelWindow& w : Windows())
            if (w.id == id) return true;
        return false;
    }
    void Close(WindowId id) override {
        m_log.actions.push_back("close " + std::to_string(id));
        m_log.closed.insert(id);
        m_log.pumpsAtLastClose = m_ui.pumps;
    }
    // Only recorded: neither this nor Enter makes a window disappear. A box that got Enter is
    // therefore still there, and the watch has to close it as well.
    void Activate(WindowId id) override { m_log.actions.push_back("activate " + std::to_string(id)); }
    void PressEnter(WindowId id) override { m_log.actions.push_back("enter " + std::to_string(id)); }

private:
    ScriptedUserInterface& m_ui;
    std::vector<ScriptedWindow> m_script;
    WindowLog& m_log;
};

class ReaderValidationTest : public ::testing::Test {
protected:
    // A reader program: a shell script that records its pid and arguments,
    // then runs `body`.
    std::string Reader(const std::string& body) {
        // The pid goes into one file and the arguments into another, each argument followed by a
        // zero byte so that blanks and quotes in it cannot blur where it ends. The body runs last,
        // so both files are written before the reader exits or waits.
        std::string path = dir.Write("reader.sh", "#!/bin/sh\necho $$ > '" + dir / "pid" + "'\nprintf '%s\\0' \"$@\" > '" +
                                                      dir / "args" + "'\n" + body + "\n");
        // The script is started as a program in its own right, which needs the execute permission.
        chmod(path.c_str(), 0755);
        return path;
    }
    // Results are 1 for an accepted file, 0 for a refused one and -1 when the reader did not
    // start. The factory ignores the pid it is given, since the windows come from the script and
    // not from the real process. The time taken is left in seconds for the test to check.
    int Validate(const std::string& reader, const std::string& file, std::vector<ScriptedWindow> script = {}) {
        ReaderValidation validation(
            ui, [&](pid_t) { return std::make_unique<ScriptedWindows>(ui, script, log); },
            [&] { return stop; });
        auto start = Clock::now();
        int result = validation.Validate(reader, file);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return result;
    }
    // Uses the shell's own pid as the group id, which is right only while the reader is started as
    // the leader of its own process group.
    pid_t ReaderGroup() { return static_cast<pid_t>(std::stol(TempDir::ReadFile(dir / "pid"))); }

    TempDir dir;
    ScriptedUserInterface ui;
    WindowLog log;
    // Read through the callback given to ReaderValidation, so a test can set it while the watch is
    // running.
    bool stop = false;
    double seconds = 0;
};

// A reader that stays until it is ended, ignoring SIGTERM, with a child.
const char* kStubbornReader = "trap '' TERM\nsleep 60 &\nwait";

const TopLevelWindow kMainWindow{1, "x.pdf - Adobe Reader", 600};

TEST_F(ReaderValidationTest, ErrorBoxesAndTallWindowsAreTold) {
    struct Case {
        const char* name;
        TopLevelWindow second;
        int expected;
        std::vector<std::string> actions;  // on window 2
    };
    // The heights mark the limit: 219 still counts as an error box, 220 no longer does. In the
    // last case a single blank at the end of the title is enough to make it an ordinary window.
    const Case cases[] = {
        {"Adobe box is dismissed with Enter, then closed", {2, "Adobe Reader", 150}, 0,
         {"activate 2", "enter 2", "close 2"}},
        {"Acrobat box is closed", {2, "Acrobat Reader", 219}, 0, {"close 2"}},
        {"tall Adobe Reader window is no box", {2, "Adobe Reader", 220}, 1, {}},
        {"title must match exactly", {2, "Adobe Reader ", 150}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both must be reset for each case. A 2 left among the closed ids would hide the next
        // case's box, and an old pump count would put both windows past their last pump.
        log = WindowLog();
        ui.pumps = 0;
        // The reader's main window goes away (closed by the person) at pump
        // 12, so a valid file ends the watch early.
        int result = Validate(Reader(kStubbornReader), "x.pdf", {{kMainWindow, 1, 12}, {c.second, 3, 12}});
        EXPECT_EQ(c.expected, result);
        std::vector<std::string> onSecond;
        // The last character of an action is the window id, which works because the ids here have
        // one digit.
        for (const std::string& a : log.actions)
            if (a.back() == '2') onSecond.push_back(a);
        EXPECT_EQ(c.actions, onSecond);
        // The shell ignores SIGTERM and its sleep inherits that, so the group is gone only if it
        // was ended by stronger means.
        EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
        EXPECT_LT(seconds, 5.0);
    }
}

TEST_F(ReaderValidationTest, AfterAnErrorBoxTheReaderIsWatchedAFewPollsMoreThenClosed) {
    // No window here goes away by itself, so the watch has to end by its count of polls and not
    // because the reader's window vanished.
    int result = Validate(Reader(kStubbornReader), "x.pdf",
                          {{kMainWindow, 0}, {{2, "Adobe Reader", 150}, 2}, {{3, "Other Viewer", 100}, 0}});
    EXPECT_EQ(0, result);
    // 2 or 3 polls to the box, then 8 more; the reader's own windows are
    // closed at the end, others of its group only ended with it.
    EXPECT_GE(log.pumpsAtLastClose, 10);
    // The latest expected end is 3 + 8 = 11 pumps, so the upper limit leaves room for three more.
    EXPECT_LE(log.pumpsAtLastClose, 14);
    EXPECT_EQ("close 1", log.actions.back());
    EXPECT_EQ(0u, log.closed.count(3));
    EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
}

TEST_F(ReaderValidationTest, ExitStatusOfAReaderWithoutWindowsDecides) {
    struct Case {
        const char* body;
        int expected;
    };
    // Any failure refuses the file: a status other than 0, at once or after a while, and also
    // death by a signal. Only a plain exit 0 accepts it.
    const Case cases[] = {{"exit 1", 0}, {"sleep 0.3; exit 3", 0}, {"exit 0", 1}, {"kill -SEGV $$", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(c.expected, Validate(Reader(c.body), "x.pdf"));
        EXPECT_LT(seconds, 2.0);
        EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
    }
}

TEST_F(ReaderValidationTest, ReaderThatExitsWithFailureWhileItsWindowIsShownRefusesTheFile) {
    // The window never goes away in the script, so only the exit status after half a second can
    // end the watch this early.
    EXPECT_EQ(0, Validate(Reader("sleep 0.5; exit 1"), "x.pdf", {{kMainWindow, 0}}));
    EXPECT_LT(seconds, 3.0);
}

TEST_F(ReaderValidationTest, PathArrivesAsOneArgument) {
    // Full of characters that a shell would split or expand. The path arrives unchanged only if no
    // shell handles it on the way. The file need not exist, since the script just records its
    // name.
    const std::string file = dir / "a b \"q\" 'p' $HOME `x` ; *.pdf";
    EXPECT_EQ(1, Validate(Reader("exit 0"), file));
    // One zero byte at the very end means exactly one argument; a path split in two would have a
    // zero in between.
    EXPECT_EQ(file + std::string(1, '\0'), TempDir::ReadFile(dir / "args"));
}

TEST_F(ReaderValidationTest, ReaderThatCannotStartGivesMinusOneAtOnce) {
    // A missing file, a folder, an empty name and a Windows path: none can be run here, and each
    // must be reported apart from a refused file.
    for (const std::string& program : {dir / "missing-reader", dir.Path(), std::string(),
                                       std::string("C:\\Program Files\\Adobe\\Acrobat 7.0\\Reader\\AcroRd32.exe")}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(-1, Validate(program, "x.pdf"));
        EXPECT_LT(seconds, 0.5);
    }
}

TEST_F(ReaderValidationTest, StopEndsTheWatchAndTheReader) {
    ui.onPump = [&] {
        // Set from inside the watch, at the third pump, since Validate does not return before the
        // watch is over.
        if (ui.pumps == 3) stop = true;
    };
    EXPECT_EQ(1, Validate(Reader(kStubbornReader), "x.pdf", {{kMainWindow, 0}}));
    // At most two more pumps may follow the stop. The result of 1 shows that a stopped watch does
    // not count against the file.
    EXPECT_LT(ui.pumps, 6);
    EXPECT_TRUE(ProcessGroupEnds(ReaderGroup()));
}

}  // namespace
