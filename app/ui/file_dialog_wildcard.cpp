/*
 * Rewrites a file dialog filter so that its patterns match letters in either case.
 * FileDialogWildcard splits the filter at the bars, copies the captions unchanged, and sends each
 * pattern between semicolons through EitherCase before joining everything again.
 */
#include "app/ui/file_dialog_wildcard.h"

#include <cctype>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // Empty parts are kept, since dropping one would swap captions and patterns in the entries
        // after it.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string EitherCase(const std::string& pattern) {
    std::string result;
    bool letters = false;
    for (char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u) && u < 0x80) {
            letters = true;
            result += '[';
            result += static_cast<char>(std::tolower(u));
            result += static_cast<char>(std::toupper(u));
            result += ']';
        } else {
            result += c;
        }
    }
    // "*.txt" becomes "*.txt;*.[tT][xX][tT]", while "*.7" has no letters and stays as it is.
    return letters ? pattern + ";" + result : pattern;
}

}  // namespace

std::string FileDialogWildcard(const std::string& filter) {
    std::vector<std::string> entries = Split(filter, '|');
    std::string result;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) result += '|';
        if (i % 2 == 0) {  // a caption
            result += entries[i];
            continue;
        }
        std::vector<std::string> patterns = Split(entries[i], ';');
        for (std::size_t j = 0; j < patterns.size(); ++j) {
            if (j > 0) result += ';';
            // As a glob, "*.*" would leave out names without a dot.
            result += patterns[j] == "*.*" ? std::string("*") : EitherCase(patterns[j]);
        }
    }
    return result;
}
