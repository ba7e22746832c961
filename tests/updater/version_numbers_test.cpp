// Numbers read from pages and the registry, and the texts written back.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

#include "updater/version_text.h"

// Pins down how numbers are taken out of loose text and how they are written back. Reading skips
// leading blanks, takes the number at the start and gives 0 when there is none; writing gives
// versions two decimals and a point in any locale.
TEST(VersionNumbers, DecimalsAreReadLikeTheCLibraryButOnlyAsNumbers)
{
    // An exponent without digits is left out, so "1e" is 1. The C library would also accept "inf",
    // "nan" and "0x10"; here they give 0, so that words and codes on a page do not pass as
    // versions.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"4.01", 4.01},       {"  \t+4.5\"></meta>", 4.5}, {"-1.25x", -1.25}, {".5", 0.5},  {"5.", 5.0},
        {"1e2", 100.0},       {"1e", 1.0},                 {"2E-1", 0.2},     {"", 0.0},    {"v4.01", 0.0},
        {"inf", 0.0},         {"nan", 0.0},                {"0x10", 0.0},     {"- 4", 0.0}, {"4,01", 4.0},
        {"Can't connect", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(VersionNumbers, WholeNumbersTakeTheLeadingDigitsAndSaturate)
{
    EXPECT_EQ(ParseWholeNumber("14 days"), 14);
    EXPECT_EQ(ParseWholeNumber("Never"), 0);
    EXPECT_EQ(ParseWholeNumber("  -3"), -3);
    // 101 more than a signed 32-bit number can hold.
    EXPECT_EQ(ParseWholeNumber("2147483748"), 2147483748LL);
    EXPECT_EQ(ParseWholeNumber("99999999999999999999999"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ParseWholeNumber("-99999999999999999999999"), std::numeric_limits<std::int64_t>::min());
}

TEST(VersionNumbers, TextsDoNotFollowTheLocale)
{
    // Whatever locale the host set, versions keep their decimal point.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the text behind the pointer.
    std::string saved = previous ? previous : "C";
    // German writes a decimal comma, which would turn 4.2 into "4,20" and make "4.02" read as 4.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FormatVersion(4.2), "4.20");
    EXPECT_EQ(FormatVersion(4.014), "4.01");
    EXPECT_EQ(FormatVersion(9.1), "9.10");
    EXPECT_DOUBLE_EQ(ParseDecimal("4.02"), 4.02);
    EXPECT_EQ(FormatWholeNumber(-172800), "-172800");
    std::setlocale(LC_NUMERIC, saved.c_str());
}
