/*
 * Drives CRegistryKey against a temporary registry, checking after each call the result, the last
 * error and whether the key is still open. One test follows values through writing, reading and
 * deleting by calls that name the subkey themselves. The others cover calls on a closed key or
 * with null arguments, and texts stored without an ending zero or with one in the middle.
 */
#include "app/core/environment/registry_key.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/temp_registry.h"

using namespace win32;

namespace {

const char* const kSub = "Software\\Test";

}  // namespace

TEST(RegistryKey, OneShotOperationsLeaveNoKeyOpen)
{
    TempRegistry registry;
    CRegistryKey key;
    char text[32] = "untouched";
    // Nothing has been stored yet, so a missing subkey and a missing value both end in
    // ERROR_FILE_NOT_FOUND, and the object holds no key.
    EXPECT_FALSE(key.ReadString(kSub, "Missing", text, sizeof text, false, HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(key.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(key.GetValueSize(kSub, "Missing", HKEY_CURRENT_USER, nullptr), 0u);

    // The size 3 counts the ending zero of "12". The sixth argument decides whether the key stays
    // open: false here, true in the WriteExpandString call below.
    ASSERT_TRUE(key.WriteString(kSub, "Name", "12", 3, true, false, HKEY_CURRENT_USER, nullptr));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(key.LastError(), ERROR_SUCCESS);
    // Value names are matched without regard to case: "name" finds "Name".
    EXPECT_EQ(key.GetValueSize(kSub, "name", HKEY_CURRENT_USER, nullptr), 3u);
    ASSERT_TRUE(key.ReadString(kSub, "Name", text, sizeof text, false, HKEY_CURRENT_USER, nullptr));
    EXPECT_STREQ(text, "12");

    ASSERT_TRUE(key.WriteExpandString(kSub, "Path", "%HOME%", 7, true, true, HKEY_CURRENT_USER, nullptr));
    EXPECT_TRUE(key.IsOpen());
    DWORD size = 0;
    DWORD type = 0;
    ASSERT_TRUE(key.QueryValueInfo("Path", size, type));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_EXPAND_SZ);

    // The key is still open from WriteExpandString; this call with false leaves it closed.
    ASSERT_TRUE(key.DeleteKeyValue(kSub, "Name", false, HKEY_CURRENT_USER, nullptr));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.DeleteKeyValue(kSub, "Name", false, HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(key.LastError(), ERROR_FILE_NOT_FOUND);
}

TEST(RegistryKey, ArgumentAndStateErrors)
{
    TempRegistry registry;
    CRegistryKey key;
    DWORD size = 0;
    DWORD type = 0;
    // No key was opened on this object, so calls that need an open one fail with
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(key.QueryValueInfo("x", size, type));
    EXPECT_EQ(key.LastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(key.SetString("x", "1", 2));
    EXPECT_EQ(key.LastError(), ERROR_INVALID_HANDLE);

    // Null arguments: 160, and the registry is not touched.
    EXPECT_FALSE(key.WriteString(kSub, nullptr, "1", 2, true, false, HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(key.LastError(), ERROR_BAD_ARGUMENTS);
    EXPECT_FALSE(key.WriteString(nullptr, "x", "1", 2, true, false, HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(key.LastError(), ERROR_BAD_ARGUMENTS);
    EXPECT_FALSE(key.ReadString(kSub, "x", nullptr, 4, false, HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(key.LastError(), ERROR_BAD_ARGUMENTS);
    EXPECT_EQ(key.GetValueSize(kSub, nullptr, HKEY_CURRENT_USER, nullptr), 0u);
    EXPECT_EQ(key.LastError(), ERROR_BAD_ARGUMENTS);
    EXPECT_FALSE(key.Open(nullptr, true, HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(key.LastError(), ERROR_BAD_ARGUMENTS);
    // The registry's file must not exist yet, which shows that none of the refused calls saved
    // anything.
    EXPECT_NE(access(registry.path().c_str(), F_OK), 0);

    // Another machine's registry cannot be reached.
    EXPECT_FALSE(key.Open(kSub, true, HKEY_LOCAL_MACHINE, "server"));
    EXPECT_EQ(key.LastError(), ERROR_BAD_NETPATH);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_TRUE(key.Open(kSub, true, HKEY_LOCAL_MACHINE, nullptr));
    EXPECT_TRUE(key.Open("Software", false, HKEY_LOCAL_MACHINE, nullptr));  // closes the one before
}

TEST(RegistryKey, QueryStringAlwaysEndsTheText)
{
    TempRegistry registry;
    CRegistryKey key;
    ASSERT_TRUE(key.Open(kSub, true, HKEY_CURRENT_USER, nullptr));
    ASSERT_TRUE(key.SetValue("Bare", "abcd", 4, REG_SZ));  // stored without a zero
    // Six bytes are stored: ab, a zero, cd and the literal's own ending zero.
    ASSERT_TRUE(key.SetString("Text", "ab\0cd", 6));

    char text[8];
    // Filled with x so that the comparisons below pass only if QueryString writes the ending zero
    // itself.
    std::memset(text, 'x', sizeof text);
    DWORD size = 4;
    // Four characters need five bytes with the zero. A room of 4 fails, and size comes back as the
    // 5 that the next call passes.
    EXPECT_FALSE(key.QueryString("Bare", text, size));
    EXPECT_EQ(key.LastError(), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    size = 5;
    ASSERT_TRUE(key.QueryString("Bare", text, size));
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(size, 5u);
    size = sizeof text;
    // The text ends at its first zero, so the size told is 3, for ab and its zero, and not the 6
    // bytes stored.
    ASSERT_TRUE(key.QueryString("Text", text, size));
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(size, 3u);
}
