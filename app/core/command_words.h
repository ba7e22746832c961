// The command line as a table of words: word 0 is the program's path, and
// the count stays 0 when the program was started without arguments.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_commandWords;
extern int g_commandWordCount;

void InitCommandWords(int argc, const char* const* argv);

// True when any option word is -q: such a run ends by itself, so from its
// start nothing in it may wait for a person, whatever the words before -q.
bool CommandWordsEndTheRun();

// True when an option word from word `from` on, before any -q, counts the
// list (-p).
bool CommandWordsCount(int from = 1);
