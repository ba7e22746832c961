// Random scripts for the Scripting dialog and hostile file names, to be run
// by /bin/sh against the same scripts with plain names put in as text.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct GeneratedScript {
    std::string start, script, end;
};

struct GeneratedRow {
    std::string hostileTitle, plainTitle;  // the file names, ".pdf" at the end
    std::string pages, words, size, created, modified, colour, gray;
};

class ScriptGenerator {
public:
    explicit ScriptGenerator(uint64_t seed) : m_random(seed) {}

    GeneratedScript Script();
    // Three rows; each hostile title holds "Q<n>Q", so that it can be told
    // apart in the output and mapped to its plain title.
    std::vector<GeneratedRow> Rows();

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool Chance(int percent) { return Pick(100) < percent; }
    template <size_t N>
    const char* PickOf(const char* const (&items)[N]) {
        return items[Pick(static_cast<int>(N))];
    }

    std::string Statement(int depth);
    std::string HereDocument(int depth);
    std::string BodyLine(bool quoted, int depth);
    std::string Word(int depth);
    std::string DoubleQuoted(int depth);
    std::string NamePlaceholder();
    std::string AnyPlaceholder();
    std::string NumberPlaceholder();
    std::string Comment();
    std::string WithContinuations(const std::string& text);

    std::mt19937_64 m_random;
};

// A backquote's body: its backslashes and backquotes quoted once more.
std::string InBackquotes(const std::string& command);
