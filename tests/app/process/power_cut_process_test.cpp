// The program's state after a power cut that comes soon after a run ended
// normally: what the run left is what the next boot finds.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/power_cut_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the program in folder without a display, with the folder's registry;
// its exit status, standard error in errors.
int RunIn(const std::string& folder, const std::vector<std::string>& words, std::string& errors) {
    const std::string errPath = folder + "/../stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("TALLYLEAF_REGISTRY", (folder + "/registry.reg").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(TALLYLEAF_BINARY)};
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    errors = TempDir::ReadFile(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names a whole-file write leaves while it runs: ".name.tallyleaf-XXXXXX".
std::vector<std::string> TemporaryFiles(const std::string& folder) {
    std::vector<std::string> left;
    for (const fs::path& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.filename().string();
        if (name.find(".tallyleaf-") != std::string::npos) left.push_back(name);
    }
    return left;
}

}  // namespace

TEST(PowerCut, WhatARunThatEndedLeftIsWhatTheNextBootFinds) {
    PowerCutDisk disk;
    SKIP_WITHOUT_POWER_CUT_DISK(disk);
    const std::string folder = disk / "work";
    fs::create_directory(folder);
    const std::string samples = TALLYLEAF_SAMPLES;
    std::string errors;
    ASSERT_EQ(RunIn(folder, {"-q"}, errors), 0) << errors;  // registers the server
    // Words are counted, with a report of each file's words per page.
    TempDir::WriteFile(folder + "/setup.ini", "COUNTWORDS\r\nWORDSREPORTSPATH;" + folder + "\r\n");
    ASSERT_TRUE(disk.Settle());

    // The last file has three pages; -t5 is kept in setup.ini at exit.
    ASSERT_EQ(RunIn(folder, {samples + "/one-page.pdf", samples + "/three-pages.pdf", "-t5", "-P", "-p", "-q"}, errors),
              3)
        << errors;
    const char* kept[] = {"registry.reg", "registry.reg.flushed", "environment.sh", "setup.ini",
                          "three-pages.pdf_words_per_page_report.txt"};
    std::vector<std::string> before;
    for (const char* name : kept) before.push_back(TempDir::ReadFile(folder + "/" + name));
    ASSERT_NE(before[2].find("export TLFPAGECOUNT='3'"), std::string::npos) << before[2];
    ASSERT_NE(before[3].find("THRESHOLDWORDS;5"), std::string::npos) << before[3];
    ASSERT_NE(before[4], "");

    if (!disk.Cut()) GTEST_SKIP() << "the kernel refuses to shut the file system down";
    ASSERT_TRUE(disk.Remount());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(TempDir::ReadFile(folder + "/" + kept[i]), before[i]) << kept[i];
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>());
}
