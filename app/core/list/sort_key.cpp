/*
 * Turns a cell's text into a key once and then orders keys without reading the text again. The
 * column alone decides whether a key is a number or bytes.
 */
#include "app/core/list/sort_key.h"

#include <tuple>

#include "app/core/list/file_list_model.h"

bool IsNumericColumn(int column) {
    switch (column) {
    case COL_FILESIZE:
    case COL_PAGES:
    case COL_WORDS:
    case COL_NO_TEXT_PAGES:
    case COL_CHARACTERS:
    case COL_COLOUR_PAGES:
    case COL_GRAY_PAGES:
        return true;
    default:
        return false;
    }
}

SortKey BuildSortKey(const std::string& text, int column, bool mode, int divisor) {
    SortKey key;
    if (!IsNumericColumn(column)) {
        key.text = text;
        return key;
    }
    key.numeric = true;
    key.number = ReadLeadingNumber(text);
    if (mode && divisor >= 0) {
        key.hasRemainder = true;
        // The remainder keeps the number's sign, as C's % does.
        key.remainder = key.number % (divisor == 0 ? 2 : divisor);
    }
    return key;
}

bool operator<(const SortKey& a, const SortKey& b) {
    // Only the left key's kind is tested, so both keys must come from the same column. Without a
    // remainder both remainders are 0 and the number decides.
    if (!a.numeric) return a.text < b.text;  // std::string compares bytes as unsigned
    return std::tie(a.remainder, a.number) < std::tie(b.remainder, b.number);
}
