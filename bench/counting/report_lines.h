// The lines a report of the bench's counts holds, to tell a count that ran
// to its end from one that did not.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

inline std::size_t LinesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}
