// The key by which a cell's text sorts: numeric columns as 64-bit numbers
// (with the remainder in front in remainder mode), all others as bytes.
#pragma once

#include <string>

struct SortKey {
    bool numeric = false;
    bool hasRemainder = false;
    long long remainder = 0;
    long long number = 0;
    std::string text;  // only for text columns
};

// Columns whose texts are counts or sizes.
bool IsNumericColumn(int column);

// divisor 0 sorts by odd/even (as 2), above 0 by that divisor, below 0
// puts no remainder in front.
SortKey BuildSortKey(const std::string& text, int column, bool mode, int divisor);

bool operator<(const SortKey& a, const SortKey& b);
