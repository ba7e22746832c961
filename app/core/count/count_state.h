// The state of the one count that runs at a time: the counts of the file
// being counted, which the text callback fills and the driver reads, and
// the side-report files the count writes to.
#pragma once

#include <climits>
#include <cstdio>
#include <string>

// Result codes of CountFilePages besides a page count.
enum CountResult {
    kCountNoPages = 0,
    kCountReadError = -1,
    kCountReaderFailed = -2,
    kCountCorrupt = -5,
    kCountStopped = -9,
    kCountEncrypted = -99,
};

struct CountState {
    int words = 0;
    int characters = 0;
    bool inWord = false;
    bool textSeen = false;
    bool pageWithoutText = false;
    int noTextPages = 0;
    int colorPages = 0;
    int grayPages = 0;
    bool spacesAsCharacters = false;
    std::string wordsList;

    // Back to the values every file starts from.
    void Reset(bool countSpaces) {
        *this = CountState();
        spacesAsCharacters = countSpaces;
    }
};

extern CountState g_countState;

// Counters kept in 32 bits stop at their largest value instead of wrapping.
inline void CountUp(int& counter, int by = 1) {
    counter = counter > INT_MAX - by ? INT_MAX : counter + by;
}

// The side-report files a run writes line by line; a null handle is a file
// that is not open. (The words inventory is written whole, at once.)
struct SideReports {
    std::FILE* wordsPerPageFile = nullptr;
    std::FILE* noTextFile = nullptr;
    std::FILE* noTextSummary = nullptr;
    std::FILE* colorFile = nullptr;
    std::FILE* colorSummary = nullptr;
    // The current file's line of the no-text summary, written there when the
    // file's reports close, so that a count Stop cut short leaves none.
    std::string noTextSummaryLine;
};

extern SideReports g_sideReports;
