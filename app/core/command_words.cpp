/*
 * Copies the program's arguments into a global table and answers questions about the option words
 * in it. InitCommandWords has to run first: with the count at 0 both scans find nothing and answer
 * false.
 */
#include "app/core/command_words.h"

#include "app/core/start_rules.h"

std::vector<std::string> g_commandWords;
int g_commandWordCount = 0;

void InitCommandWords(int argc, const char* const* argv) {
    g_commandWords.clear();
    g_commandWordCount = 0;
    if (argc <= 1) return;  // no arguments: no words at all, not even the path
    for (int i = 0; i < argc; ++i) g_commandWords.emplace_back(argv[i] ? argv[i] : "");
    g_commandWordCount = argc;
}

bool CommandWordsEndTheRun() {
    for (int i = 1; i < g_commandWordCount; ++i)
        if (g_commandWords[static_cast<size_t>(i)].compare(0, 2, "-q") == 0) return true;
    return false;
}

bool CommandWordsCount(int from) {
    // The first word for which CountingWord is not 0 decides: above 0 means yes, below 0 no.
    for (int i = from; i < g_commandWordCount; ++i)
        if (const int says = CountingWord(g_commandWords[static_cast<size_t>(i)].c_str())) return says > 0;
    return false;
}
