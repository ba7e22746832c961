// One file's count as the worker process does it (pages, words page by page,
// colour page by page) and what it sends back; the driver then writes the
// rows and side reports from it in list order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/count/words_inventory.h"

// The bound that holds for every file, whatever Poppler does with it.
struct CountBounds {
    int pageSeconds = 30;                        // per page, and for opening the file
    unsigned long long memoryBytes = 1ull << 30;  // per file

    // The defaults, or TALLYLEAF_COUNT_PAGE_SECONDS and
    // TALLYLEAF_COUNT_MEMORY_MB when set (tests use short bounds).
    static CountBounds FromEnvironment();
};

struct CountJob {
    std::string path;
    bool countWords = false;
    bool countColour = false;
    bool spacesAsCharacters = false;
    bool inventory = false;
    bool filterPunctuation = false;
    int wordPageLimit = 0;    // 0: every page
    int colourPageLimit = 0;  // 0: every page
    CountBounds bounds;
};

struct PageWordsRecord {
    int words = 0;       // the file's words after this page
    int characters = 0;  // the file's characters after this page
    bool textSeen = false;
};

struct CountJobResult {
    // The count before the raw scan: pages, 0 (nothing found) or a result
    // code. Pages drawn by Poppler are `drawablePages`; the passes ran over
    // those only (without words or colour they are not looked for: 0).
    int result = 0;
    int drawablePages = 0;
    // The file's time or memory ran out (or its worker died): the file is
    // a count that could not finish.
    bool ranOut = false;
    std::vector<PageWordsRecord> pages;  // the word pass, page by page
    std::vector<WordsInventory::Entry> inventory;
    std::vector<int> colour;  // the colour library's answer, page by page
};

bool operator==(const CountJob& a, const CountJob& b);

// What a worker says: its first word once, that it runs ("h"); then, while
// it counts, that it is alive ("a"), and each job's answer ("r" and the
// result). Anything else is not a worker of ours.
constexpr char kWorkerRuns[] = "h";
constexpr char kWorkerAlive[] = "a";
constexpr char kWorkerAnswer = 'r';
// The longest answer: a words inventory is capped, the pages are not, so a
// file of more pages than this leaves room for (about a million with words
// and colour) is a count that could not finish.
constexpr size_t kLongestCountAnswer = 32u << 20;

std::string EncodeCountJob(const CountJob& job);
bool DecodeCountJob(const std::string& bytes, CountJob& job);
std::string EncodeCountJobResult(const CountJobResult& result);
bool DecodeCountJobResult(const std::string& bytes, CountJobResult& result);

// A count whose file's time or memory ran out (or whose worker died).
CountJobResult RanOutCountJobResult();

// Runs the job in this process (the worker's side). `step` is called before
// each step that may take long (opening, each page), so that the caller can
// renew its per-page limits and tell the driver it is alive.
CountJobResult RunCountJob(const CountJob& job, void (*step)(const CountBounds&));
