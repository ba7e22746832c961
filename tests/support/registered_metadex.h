#pragma once
// The metadata server registered as an installed system has it: comreg run
// on the built library into the registry that TALLYLEAF_REGISTRY names. A
// test program whose start-up creates the metadata object sets up a
// registry of its own this way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

// 0 when the server was registered.
inline int RegisterMetadexForTests()
{
    const char* argv[] = {TL_COMREG_PROGRAM, TL_METADEX_LIBRARY, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// For a whole test program: a registry of its own with the server in it.
class RegisteredMetadexEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/tl-metadex-registry-XXXXXX";
        m_folder = mkdtemp(pattern);
        setenv("TALLYLEAF_REGISTRY", (m_folder + "/registry.reg").c_str(), 1);
        ASSERT_EQ(RegisterMetadexForTests(), 0);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};
