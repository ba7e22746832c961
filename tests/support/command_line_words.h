#pragma once
// Runs a command line through the core's word processing, and puts the word
// table back to "no arguments" when a test is done with it.
#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/tallyleaf_core.h"

inline void SetCommandLine(const std::vector<std::string>& words) {
    std::vector<const char*> argv = {"tallyleaf"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    InitCommandWords(static_cast<int>(argv.size()), argv.data());
}

inline void RunCommandLine(CTallyleafCore& core, const std::vector<std::string>& words) {
    SetCommandLine(words);
    core.ProcessCommandLine();
}

struct CommandWordsReset {
    ~CommandWordsReset() { SetCommandLine({}); }
};
