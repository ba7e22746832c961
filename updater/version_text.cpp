/*
 * Converts between text and numbers without consulting the locale. Both parsers skip blanks and a
 * sign by hand, stop at the first character that does not fit, and put the sign back at the end.
 * Neither reports an error: text without digits becomes 0, and values out of range become a limit,
 * infinity or 0.
 */
#include "updater/version_text.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipDigits(const char* p)
{
    while (IsDigit(*p))
        ++p;
    return p;
}

}  // namespace

double ParseDecimal(const char* text)
{
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // The sign is left out because from_chars rejects a leading plus.
    const char* start = p;
    const char* end = SkipDigits(p);
    bool digits = end != p;
    if (*end == '.') {
        const char* fraction = SkipDigits(end + 1);
        digits = digits || fraction != end + 1;
        end = fraction;
    }
    if (!digits)
        return 0.0;
    // An exponent counts only if digits follow: "4e" reads as 4, "4e1" as 40.
    if (*end == 'e' || *end == 'E') {
        const char* q = end + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q))
            end = SkipDigits(q);
    }
    double value = 0.0;
    // from_chars reads "5." and ".5" as well; an exponent out of range gives
    // result_out_of_range, which the C library answers with HUGE_VAL or 0.
    auto [ptr, ec] = std::from_chars(start, end, value, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        const char* e = std::strpbrk(start, "eE");
        // 1e-400 becomes 0 and 1e400 infinity; the test against end ignores an "e" in the text
        // after the number.
        bool tiny = e && e < end && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::int64_t ParseWholeNumber(const std::string& text)
{
    const char* p = text.c_str();
    while (IsBlank(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    const std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; IsDigit(*p); ++p) {
        int digit = *p - '0';
        // Tested before multiplying, since signed overflow is undefined. After 922337203685477580
        // a 7 still fits, but an 8 saturates.
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<std::int64_t>::min() : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string FormatVersion(double version)
{
    // The largest double has 309 digits before the point, so sign, point and two decimals still
    // fit.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, version, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

std::string FormatWholeNumber(std::int64_t number) { return std::to_string(number); }
