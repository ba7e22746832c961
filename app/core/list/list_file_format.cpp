/*
 * Converts between the bytes of a list file and its entries. Reading gathers the whole file first
 * and then splits it into lines, while formatting skips paths that one line cannot hold.
 */
#include "app/core/list/list_file_format.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/core/list/regular_file.h"

std::vector<ListFileEntry> ParseListFile(const std::string& bytes) {
    std::vector<ListFileEntry> entries;
    // Read as a text stream: 0x1A ends the input, CR LF reads as LF.
    const size_t end = std::min(bytes.find('\x1a'), bytes.size());
    std::string line;
    auto takeLine = [&entries, &line] {
        if (!line.empty()) {
            // One CR left by a CR CR LF ending goes; a line of a lone CR
            // becomes an empty path.
            if (line.back() == '\r') line.pop_back();
            ListFileEntry entry;
            // "~/home/a.pdf" gives the path "/home/a.pdf", not in use; a line without the mark is
            // taken whole.
            entry.use = line.empty() || line[0] != '~';
            entry.path = entry.use ? line : line.substr(1);
            entries.push_back(std::move(entry));
        }
        line.clear();
    };
    for (size_t i = 0; i < end; ++i) {
        char c = bytes[i];
        // Only the CR directly before a LF is dropped here. In "a CR CR LF" the first CR joins the
        // line and takeLine removes it, leaving "a".
        if (c == '\r' && i + 1 < end && bytes[i + 1] == '\n') continue;
        if (c == '\n')
            takeLine();
        else
            line += c;
    }
    // Takes a last line that has no line feed; after a closing line feed the line is empty and
    // adds nothing.
    takeLine();
    return entries;
}

bool ListFileCanHold(const std::string& path) { return path.find_first_of("\n\x1a") == std::string::npos; }

std::string FormatListFile(const std::vector<ListFileEntry>& entries) {
    std::string bytes;
    for (const ListFileEntry& entry : entries) {
        if (!ListFileCanHold(entry.path)) continue;
        if (!entry.use) bytes += '~';
        bytes += entry.path;
        bytes += "\r\r\n";
    }
    return bytes;
}

bool ReadListFileEntries(const std::string& fileName, std::vector<ListFileEntry>& entries) {
    RegularFile file(fileName);
    if (!file.IsOpen()) return false;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.Descriptor(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A read interrupted by a signal is tried again; other errors return with the caller's
            // entries unchanged.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    entries = ParseListFile(bytes);
    return true;
}
