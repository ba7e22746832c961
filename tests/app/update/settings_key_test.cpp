// Built twice: into the core's tests (the main program's build) and with
// TALLYLEAF_UPDATER_BUILD (the Updater's build).
#include "app/core/update/settings_key.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_registry.h"

using namespace win32;

namespace {

// Checks how CSettingsKey opens a registry key, finds a value by name and writes one. The build
// decides which way of opening is tested: OpenSettings hides that choice, so the shared tests run
// in both builds, while the last test differs between them. Each test makes its own TempRegistry
// first, puts raw bytes into it with Store, and then reads through Find. SetString reports failure
// as true, so its checks read the opposite way from those on opening.
const std::string kKey = "SOFTWARE\\Quenmark Software\\Tallyleaf";

// The data is stored byte for byte, without a terminating zero added, so each caller decides
// whether the value ends in one. The ASSERT macros return from this helper only; the calling test
// goes on after a failure here.
void Store(const std::string& subKey, const std::string& name, const std::string& data)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, subKey.c_str(), KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name.c_str(), REG_SZ, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Both methods return true when a key is open afterwards. The 32-bit fallback plays no part in the
// shared tests, because their keys are stored at exactly the path that is asked for.
bool OpenSettings(CSettingsKey& settings, const std::string& subKey)
{
#ifdef TALLYLEAF_UPDATER_BUILD
    return settings.OpenWithFallback(subKey);
#else
    return settings.Open(subKey);
#endif
}

std::string Find(CSettingsKey& settings, const std::string& name)
{
    // This marker makes an untouched output visible. No test stores this text, so getting it back
    // means that FindValue did not write to the value.
    std::string value = "<unchanged>";
    bool found = settings.FindValue(name, value);
    // Ties the result to the output: true must come with a written value, and false must leave the
    // caller's string as it was. The name is printed so that a failure shows which lookup broke
    // the rule.
    EXPECT_EQ(found, value != "<unchanged>") << name;
    return value;
}

}  // namespace

TEST(SettingsKey, FindValueTakesOnlyTheExactNameWithText)
{
    TempRegistry registry;
    const std::string longName(300, 'N');
    // With the zero byte added below, this text takes 255 bytes and the next one 256, so the two
    // lie on either side of a 255-byte limit.
    const std::string text254(254, 'a');
    const std::string text255(255, 'b');
    const std::string text5000(5000, 'c');
    // One zero byte is a value that exists but has no text. The lookup below expects it to be
    // treated like a missing one.
    Store(kKey, "Empty", std::string(1, '\0'));
    // The length of 6 keeps the zero inside the string: the bytes are 7, zero, j, u, n, k. The
    // text has to end at the first zero, so the lookup gives "7" and not the rest.
    Store(kKey, "AdvCheckUpdate", std::string("7\0junk", 6));
    Store(kKey, "Text254", text254 + '\0');
    Store(kKey, "Text255", text255 + '\0');
    Store(kKey, longName, "long name\0");
    Store(kKey, "Text5000", text5000 + '\0');
    // Three bytes with no zero at the end, so the reader has to take the length from the data size
    // instead of searching for a terminator.
    Store(kKey, "NoZero", "abc");
    Store(kKey, "Last", std::string("after them all") + '\0');

    CSettingsKey settings;
    ASSERT_TRUE(OpenSettings(settings, kKey));
    EXPECT_EQ(Find(settings, "Missing"), "<unchanged>");
    EXPECT_EQ(Find(settings, "Empty"), "<unchanged>");
    // Value names are compared with case, unlike the key path, which the Create test opens in
    // different case.
    EXPECT_EQ(Find(settings, "advcheckupdate"), "<unchanged>");
    EXPECT_EQ(Find(settings, "AdvCheckUpdate"), "7");
    EXPECT_EQ(Find(settings, "Text254"), text254);
    // Long names and data neither hide themselves nor what comes after them.
    EXPECT_EQ(Find(settings, "Text255"), text255);
    EXPECT_EQ(Find(settings, longName), "long name");
    EXPECT_EQ(Find(settings, "Text5000"), text5000);
    EXPECT_EQ(Find(settings, "NoZero"), "abc");
    EXPECT_EQ(Find(settings, "Last"), "after them all");
}

TEST(SettingsKey, SetStringReadsBackExactly)
{
    TempRegistry registry;
    // A long value already in the key, so that writing and reading the short one happens beside
    // data that is much larger.
    Store(kKey, "AdvAnother", std::string(400, 'x') + '\0');
    CSettingsKey settings;
    EXPECT_TRUE(settings.SetString("AdvLastUpdateCheck", "1"));  // nothing open: failure
    ASSERT_TRUE(OpenSettings(settings, kKey));
    // False means success here. The failing call above shows the other result, with no key open.
    EXPECT_FALSE(settings.SetString("AdvLastUpdateCheck", "1700000000"));
    EXPECT_EQ(Find(settings, "AdvLastUpdateCheck"), "1700000000");
    // One character replaces ten. The read that follows must give "9" alone, with no tail of the
    // longer text.
    EXPECT_FALSE(settings.SetString("AdvLastUpdateCheck", "9"));
    EXPECT_EQ(Find(settings, "AdvLastUpdateCheck"), "9");
    EXPECT_EQ(settings.Close(), ERROR_SUCCESS);
    // The first Close gave up the key, so the second has nothing to close and says so instead of
    // reporting success.
    EXPECT_EQ(settings.Close(), ERROR_INVALID_HANDLE);

    registry.MakeReadOnly();
    // The same object can be opened again after Close. Opening still succeeds on a read-only
    // registry, and only the write fails.
    ASSERT_TRUE(OpenSettings(settings, kKey));
    EXPECT_TRUE(settings.SetString("AdvLastUpdateCheck", "10"));
}

TEST(SettingsKey, OpeningAgainLeavesOneKeyOpen)
{
    TempRegistry registry;
    Store(kKey, "AdvCheckUpdate", std::string("7") + '\0');
    Store("SOFTWARE\\Other", "AdvCheckUpdate", std::string("8") + '\0');
    CSettingsKey settings;
    ASSERT_TRUE(OpenSettings(settings, kKey));
    // Opens a second key without closing the first. The value 8 instead of 7 shows that lookups
    // now go to the new key.
    ASSERT_TRUE(OpenSettings(settings, "SOFTWARE\\Other"));
    EXPECT_EQ(Find(settings, "AdvCheckUpdate"), "8");
    // A failed open does not fall back to the key held before: afterwards the lookup finds nothing
    // and Close reports an invalid handle.
    EXPECT_FALSE(OpenSettings(settings, "SOFTWARE\\Nowhere"));
    EXPECT_EQ(Find(settings, "AdvCheckUpdate"), "<unchanged>");
    EXPECT_EQ(settings.Close(), ERROR_INVALID_HANDLE);
}

#ifdef TALLYLEAF_UPDATER_BUILD

TEST(SettingsKey, OpenRetriesBelowTheThirtyTwoBitView)
{
    TempRegistry registry;
    // The value exists only below Wow6432Node, while the call asks for the path without that part.
    // The first attempt therefore fails, and 14 can come only from the second.
    Store("SOFTWARE\\Wow6432Node\\Quenmark Software\\Tallyleaf", "AdvCheckUpdate", std::string("14") + '\0');
    CSettingsKey settings;
    ASSERT_TRUE(settings.OpenWithFallback(kKey));
    EXPECT_EQ(Find(settings, "AdvCheckUpdate"), "14");
    // The replacement is case-sensitive; other paths are simply tried twice.
    EXPECT_FALSE(settings.OpenWithFallback("Software\\Quenmark Software\\Tallyleaf"));
    EXPECT_FALSE(settings.OpenWithFallback("SOFTWARE\\Elsewhere"));
    // Never creates.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Elsewhere", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

#else

TEST(SettingsKey, CreateMakesEveryLevelOpenNever)
{
    TempRegistry registry;
    CSettingsKey settings;
    // The registry has no such key yet, so Open has to fail. If it created the key, this check
    // would catch it before Create runs.
    EXPECT_FALSE(settings.Open(kKey));
    ASSERT_TRUE(settings.Create(kKey));
    // Writing right after Create shows that the new key is open for writing, not just present.
    EXPECT_FALSE(settings.SetString("AdvCheckUpdate", "30"));
    // A second Create must keep what is in the key, so the 30 written before is still found.
    ASSERT_TRUE(settings.Create(kKey));  // exists: opened
    EXPECT_EQ(Find(settings, "AdvCheckUpdate"), "30");
    // Key paths match without regard to case, so this differently written path reaches the same
    // key and the same value.
    ASSERT_TRUE(settings.Open("software\\quenmark software\\TALLYLEAF"));
    EXPECT_EQ(Find(settings, "AdvCheckUpdate"), "30");
}

#endif
