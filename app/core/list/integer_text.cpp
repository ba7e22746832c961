/*
 * Converts a whole text to an int and leaves the caller's value untouched when it refuses.
 */
#include "app/core/list/integer_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

bool ParseInteger(const std::string& text, int& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol does not clear errno on success, so an old ERANGE would refuse a good number.
    errno = 0;
    long parsed = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}
