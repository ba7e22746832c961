// Starting programs: exit statuses, missing programs, and programs left to
// run on without leaving zombies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/spawn.h"
#include "tests/support/process_group_probe.h"
#include "tests/support/temp_dir.h"

namespace {

// Children of this process that ended and were not reaped.
int ZombieChildren() {
    int zombies = 0;
    // A child that has ended keeps its process entry in state Z until its parent waits for it.
    for (const ProcessEntry& process : Processes())
        if (process.parent == getpid() && process.state == 'Z') ++zombies;
    return zombies;
}

TEST(Spawn, ExitStatusesAndMissingPrograms) {
    // The last case exits 0 only if the argument reaches the program as one piece, neither split
    // at the space nor expanded by a shell.
    const struct {
        std::vector<std::string> argv;
        // The exit code itself, or 128 plus the signal's number: SIGTERM is 15, so 143.
        int status;
    } cases[] = {
        {{"true"}, 0},
        {{"/bin/sh", "-c", "exit 3"}, 3},
        {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
        {{"/bin/sh", "-c", "test \"$1\" = 'a b;$(c)'", "sh", "a b;$(c)"}, 0},
    };
    for (const auto& c : cases) {
        pid_t pid = 0;
        ASSERT_EQ(SpawnProgram(c.argv, pid), 0) << c.argv.back();
        int status = -1;
        ASSERT_TRUE(WaitForProgram(pid, status));
        EXPECT_EQ(status, c.status) << c.argv.back();
    }
    pid_t pid = 0;
    EXPECT_EQ(SpawnProgram({"/nonexistent/program"}, pid), ENOENT);
    EXPECT_EQ(SpawnProgram({"no-such-program-anywhere"}, pid), ENOENT);
    EXPECT_EQ(SpawnDetached({"no-such-program-anywhere"}), ENOENT);
    EXPECT_EQ(SpawnProgram({}, pid), EINVAL);
}

TEST(Spawn, DetachedProgramsRunAndAreReaped) {
    TempDir folder;
    const std::string marker = folder / "done";
    // The path travels as $1, so the shell never parses it as script text.
    ASSERT_EQ(SpawnDetached({"/bin/sh", "-c", "echo done > \"$1\"", "sh", marker}), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The redirection creates the marker before the shell exits, so the file alone does not show
    // that the child was reaped.
    while ((!std::filesystem::exists(marker) || ZombieChildren() > 0) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(ZombieChildren(), 0);
}

TEST(Spawn, AStartedProgramMeetsTheFileSizeLimitAsAnywhereElse) {
    // The program ignores SIGXFSZ for its own writes; what it starts does not.
    auto before = signal(SIGXFSZ, SIG_IGN);
    TempDir folder;
    pid_t pid = 0;
    // An ignored signal stays ignored across exec, and head would then get EFBIG and exit by
    // itself instead of dying from SIGXFSZ. Through exec, head takes the shell's place, so the
    // status is its own.
    ASSERT_EQ(SpawnProgram({"/bin/sh", "-c", "ulimit -f 1 && exec head -c 100000 /dev/zero > \"$1\"", "sh",
                            folder / "big"},
                           pid),
              0);
    int status = -1;
    ASSERT_TRUE(WaitForProgram(pid, status));
    // The disposition belongs to the whole process, so later tests would otherwise keep ignoring
    // the signal.
    signal(SIGXFSZ, before);
    EXPECT_EQ(status, 128 + SIGXFSZ);
}

}  // namespace
