/*
 * Lays out a BSTR as one malloc block: a 32-bit byte count, the text and a closing zero unit, with
 * the returned pointer aimed at the text. It therefore has to be released through SysFreeString,
 * which steps back to the start of the block. The converters that return a BSTR leave that duty to
 * their caller.
 */
#include "platform/com_bstr.h"

#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"

namespace win32 {

namespace {

std::u16string TextOf(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }

BSTR Allocate(const std::u16string& text)
{
    return SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    std::uint32_t length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length)
{
    // Keeps the doubled length plus the prefix and terminator within 32 bits.
    if (length > (0xFFFFFFFFu - 8) / 2)
        return nullptr;
    const std::uint32_t bytes = length * 2;
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    BSTR result = reinterpret_cast<BSTR>(block + sizeof(std::uint32_t));
    // Without a source the text is zeroed, for the caller to fill in.
    if (text)
        std::memcpy(result, text, bytes);
    else
        std::memset(result, 0, bytes);
    result[length] = 0;
    return result;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

std::uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes / 2;
}

BSTR BstrFromUtf8(const std::string& text) { return Allocate(platform::Utf16FromUtf8(text)); }
std::string Utf8FromBstr(BSTR text) { return platform::Utf8FromUtf16(TextOf(text)); }
// Reads up to the first zero unit, as a plain pointer has no length, whereas Utf8FromBstr keeps
// embedded zeros.
std::string Utf8FromOleStr(const OLECHAR* text)
{
    return text ? platform::Utf8FromUtf16(std::u16string(text)) : std::string();
}
BSTR BstrFromCp1252(const std::string& text) { return Allocate(platform::Utf16FromCp1252(text)); }
std::string Cp1252FromBstr(BSTR text) { return platform::Cp1252FromUtf16(TextOf(text)); }

}  // namespace win32
