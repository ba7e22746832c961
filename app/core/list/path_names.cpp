/*
 * Cuts the last component from a path and compares texts without case.
 */
#include "app/core/list/path_names.h"

#include <cctype>

std::string GetFileTitle(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "/a/b/" gives an empty text.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
