// The component layer's own parts: GUID texts, BSTRs and their
// conversions, and the error texts.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com_bstr.h"
#include "platform/com_error.h"
#include "platform/com_runtime.h"
#include "tests/support/temp_registry.h"

using namespace win32;

TEST(ComTypes, GuidTextsGoBothWays)
{
    // The first three fields are numbers and print high digit first, while the last eight bytes
    // print in array order with a dash after the second: 0x8A, 0x0C become 8A0C.
    const GUID guid = {0x97D24184, 0x7D5E, 0x43B1, {0x8A, 0x0C, 0x21, 0x46, 0xD2, 0x23, 0xC1, 0xFF}};
    EXPECT_EQ(GuidToString(guid), "{97D24184-7D5E-43B1-8A0C-2146D223C1FF}");
    GUID read{};
    // Lower-case digits are read too, although GuidToString writes upper case.
    ASSERT_TRUE(GuidFromString("{97d24184-7d5e-43b1-8a0c-2146d223c1ff}", read));
    EXPECT_EQ(read, guid);
    // Refused are an empty text, a text without braces, a digit G that is not hexadecimal, and a
    // plus sign where a dash belongs.
    for (const char* bad : {"", "97D24184-7D5E-43B1-8A0C-2146D223C1FF", "{97D24184-7D5E-43B1-8A0C-2146D223C1FG}",
                            "{97D24184+7D5E-43B1-8A0C-2146D223C1FF}"})
        EXPECT_FALSE(GuidFromString(bad, read)) << bad;
}

TEST(ComBstr, LengthPrefixAndConversions)
{
    // The length is passed because the text has a zero inside, at which a terminator search would
    // stop after one character.
    BSTR text = SysAllocStringLen(u"a\0b", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    std::uint32_t bytes = 0;
    // The four bytes before the text hold its size in bytes, not characters: three UTF-16 units
    // make 6.
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - 4, 4);
    EXPECT_EQ(bytes, 6u);
    // A zero unit follows the counted text and is not part of the length.
    EXPECT_EQ(text[3], 0);
    EXPECT_EQ(Utf8FromBstr(text), std::string("a\0b", 3));
    SysFreeString(text);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(Utf8FromBstr(nullptr), "");

    struct Case {
        std::u16string wide;
        std::string cp1252;
        std::string utf8;
    };
    // The last case has two characters in three UTF-16 units. Windows-1252 has neither, and the
    // surrogate pair gives one question mark, not two.
    for (const Case& c : {Case{u"plain", "plain", "plain"}, Case{u"\u20AC\u00FC\u0178", "\x80\xFC\x9F", "\u20AC\u00FC\u0178"},
                          Case{u"\u6F22\U0001F600", "??", "\u6F22\U0001F600"}}) {
        BSTR wide = SysAllocStringLen(c.wide.data(), static_cast<std::uint32_t>(c.wide.size()));
        EXPECT_EQ(Cp1252FromBstr(wide), c.cp1252);
        EXPECT_EQ(Utf8FromBstr(wide), c.utf8);
        BSTR back = BstrFromUtf8(c.utf8);
        EXPECT_EQ(std::u16string(back, SysStringLen(back)), c.wide);
        SysFreeString(back);
        SysFreeString(wide);
    }
    BSTR fromCp1252 = BstrFromCp1252("\x80\xE9");
    EXPECT_EQ(std::u16string(fromCp1252, SysStringLen(fromCp1252)), u"\u20AC\u00E9");
    SysFreeString(fromCp1252);
    // Bytes that are no UTF-8 are read as Windows-1252, none dropped.
    BSTR mixed = BstrFromUtf8("a\xE9z");
    // 0xE9 would open a three-byte UTF-8 sequence, but a z follows, so it is read as the
    // Windows-1252 letter.
    EXPECT_EQ(std::u16string(mixed, SysStringLen(mixed)), u"a\u00E9z");
    SysFreeString(mixed);
}

TEST(ComError, MessagesFromTheSystemTextsThenTheFallbacks)
{
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // IDispatch numbers count from 0x80040200: 0x8004FFFF is 0xFFFF - 0x200 = 65023. The base
    // itself has no number and takes the unknown text.
    for (const Case& c : {Case{0x80040154, "Class not registered"}, Case{0x80004002, "No such interface supported"},
                          Case{0x80070005, "Access is denied."}, Case{0x80070057, "The parameter is incorrect."},
                          Case{0x8007000E, "Not enough memory resources are available to complete this operation."},
                          Case{0x800401F0, "CoInitialize has not been called."},
                          Case{0x80040201, "IDispatch error #1"}, Case{0x8004FFFF, "IDispatch error #65023"},
                          Case{0x80040200, "Unknown error 0x80040200"}, Case{0x12345, "Unknown error 0x12345"},
                          Case{0x80070999, "Unknown error 0x80070999"}})
        EXPECT_STREQ(_com_error(static_cast<HRESULT>(c.code)).ErrorMessage(), c.text) << std::hex << c.code;
    try {
        _com_issue_error(REGDB_E_CLASSNOTREG);
        // Reached only if the call returns instead of throwing.
        FAIL();
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), REGDB_E_CLASSNOTREG);
    }
}

TEST(ComRuntime, InitialisationIsCountedPerThread)
{
    TempRegistry registry;
    // Not null at the start, so the check below proves that a failed call clears it.
    void* object = &registry;
    const GUID unknownClass = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE still counts as a start, so it needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
    CoUninitialize();
    // One of two starts is still open, so the call gets as far as looking for the class.
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
}
