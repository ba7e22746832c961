// atoi's reading of a text as an int.
#pragma once

#include <climits>
#include <string>

#include "app/core/list/file_list_model.h"

// ReadLeadingNumber held to the int range: a larger number stays at the
// largest (or smallest) int instead of wrapping.
inline int ReadLeadingInt(const std::string& text) {
    const long long value = ReadLeadingNumber(text);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
