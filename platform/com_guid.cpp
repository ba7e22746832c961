/*
 * Compares GUIDs and converts them to and from the braced text form, such as
 * {00020400-0000-0000-C000-000000000046}. GuidToString writes upper-case digits, while
 * GuidFromString accepts either case but insists on the braces and hyphens. The registry code uses
 * GuidToString for key names, so its output format decides where entries are found.
 */
#include "platform/com_types.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace win32 {

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

std::string GuidToString(const GUID& guid)
{
    // The text takes 38 characters and a zero, which fits in 40.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// guid is written only after the whole text has been checked, so a false return leaves it
// unchanged.
bool GuidFromString(const std::string& text, GUID& guid)
{
    static const char kShape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != sizeof kShape - 1)
        return false;
    std::uint8_t bytes[16];
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] != 'X') {
            if (text[i] != kShape[i])
                return false;
            continue;
        }
        // Each run of X has an even length and is followed by a hyphen or the brace, so i + 1
        // stays inside the text.
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
            return false;
        auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10); };
        bytes[count++] = static_cast<std::uint8_t>(digit(text[i]) * 16 + digit(text[i + 1]));
        ++i;
    }
    // The bytes are in text order, highest first: "00020424" gives 00, 02, 04, 24 and so
    // 0x00020424.
    guid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.Data4, bytes + 8, 8);
    return true;
}

}  // namespace win32
