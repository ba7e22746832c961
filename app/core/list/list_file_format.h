// The list file: one line per row, "~" in front of a row not in use, the
// path as it stands, and CR CR LF after each line as the program has always
// written it. Lines ending in CR CR LF, CR LF or LF read alike.
#pragma once

#include <string>
#include <vector>

struct ListFileEntry {
    std::string path;
    bool use = true;
};

std::vector<ListFileEntry> ParseListFile(const std::string& bytes);
// False for a path that would not read back as its own one line: a line
// feed (alone or after a CR) would split it, and 0x1A ends the input.
bool ListFileCanHold(const std::string& path);
// The entries' lines; entries that ListFileCanHold refuses are left out.
std::string FormatListFile(const std::vector<ListFileEntry>& entries);

// Reads and parses a regular file; false when it cannot be read.
bool ReadListFileEntries(const std::string& fileName, std::vector<ListFileEntry>& entries);
