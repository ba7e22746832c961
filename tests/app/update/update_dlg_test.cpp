// The Update dialog, the interval it stores and the call of the Updater.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/command_words.h"
#include "app/core/tallyleaf_core.h"
#include "resources/tallyleaf_ids.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/temp_registry.h"

using namespace win32;

namespace {

// Runs the Update command through a scripted dialog and checks what it leaves in the registry and
// what it passes to the Updater. The fixture puts RecordUpdate in place of the library's function,
// so calls end up in g_calls instead of starting a real check. A test stores an interval or leaves
// it out, acts in the dialog through Run, and then compares StoredInterval and g_calls. The
// command words and g_calls outlive a single test, so the fixture sets both before each one, and
// whoever changes the words sets them back.
const char kKey[] = "SOFTWARE\\Quenmark Software\\Tallyleaf";

// Creates the key if needed, so a test can call this on an empty registry.
void StoreInterval(const std::string& text)
{
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS, &key);
    // The size counts the terminating zero, so "5" is stored as two bytes.
    RegSetValueEx(key, "AdvCheckUpdate", REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

// Uses the registry functions directly instead of the code under test. A missing key and a missing
// value give different texts, so a failed comparison shows which of them is absent.
std::string StoredInterval()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char data[256] = "";
    DWORD size = sizeof data;
    LSTATUS status = RegQueryValueEx(key, "AdvCheckUpdate", nullptr, data, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? data : "<missing>";
}

// What the Updater was called with.
struct UpdateCall {
    // The six text arguments in the order of the call, so texts[3] is parameter d of RecordUpdate.
    std::vector<std::string> texts;
    int userInitiated, noDeferral;
};
// Kept outside the fixture because RecordUpdate is called through a plain function pointer and has
// no other way to reach the test.
std::vector<UpdateCall> g_calls;

int RecordUpdate(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f, int user,
                 int noDeferral)
{
    // The texts are copied into strings, so the pointers need to be valid only during the call.
    g_calls.push_back({{a, b, c, d, e, f}, user, noDeferral});
    return 0;
}

// The order of the members matters: core is built with a reference to ui, so ui has to come first
// and be destroyed after it.
struct UpdateDialogTest : ::testing::Test {
    TempRegistry registry;
    ScriptedUserInterface ui;
    CTallyleafCore core{ui};
    std::string shownOnOpen;

    UpdateDialogTest()
    {
        g_calls.clear();
        const char* none[] = {"tallyleaf"};
        // Just the program name, which means no arguments. With an argument the Updater is never
        // called, as the last test shows, and the call checks here would fail.
        InitCommandWords(1, none);
        // Marked as loaded with a function already in place, so the core uses RecordUpdate and
        // needs no real library.
        core.m_updaterLibrary.m_bLoaded = true;
        core.m_updaterLibrary.m_pfnUpdate = RecordUpdate;
    }
    ~UpdateDialogTest() override
    {
        // This body runs before core is destroyed, so core goes away with its library marked as
        // not loaded, which matches the fact that none was.
        core.m_updaterLibrary.m_bLoaded = false;
        const char* none[] = {"tallyleaf"};
        InitCommandWords(1, none);
    }

    // Opens the dialog from the Help menu and does `act` in it.
    void Run(std::function<void(ScriptedDialog&)> act)
    {
        // Only stored here; it runs when the command below opens the dialog. The box is read
        // before act can change it, so shownOnOpen holds what the dialog itself filled in.
        ui.dialogActions[ids::IDD_UPDATE] = [this, act](ScriptedDialog& d) {
            shownOnOpen = d.GetItemText(ids::IDC_UPDATE_INTERVAL);
            act(d);
        };
        ASSERT_TRUE(core.ExecuteCommand(ids::ID_CHECK_FOR_UPDATES));
    }
};

}  // namespace

TEST_F(UpdateDialogTest, SaveStoresTheBoxAsShownOrTyped)
{
    struct Case {
        // Stored text that matches a list entry apart from case is shown and saved in the list's
        // spelling, as "14 Days" becomes "14 days". Text that is not in the list, such as "5", is
        // kept as it stands.
        const char* stored;  // nullptr: nothing stored
        const char* shown;
        const char* chosen;  // typed or picked; nullptr: left alone
        const char* storedAfter;
    } cases[] = {
        {"14 Days", "14 days", nullptr, "14 days"},
        {"30 days", "30 days", "60 days", "60 days"},
        {"5", "5", nullptr, "5"},
        {"never", "Never", nullptr, "Never"},
        {nullptr, "", "90 days", "90 days"},
        {"7 days", "7 days", "12 weeks", "12 weeks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedAfter);
        // A new registry for each case, in place of the fixture's. Without it the case with
        // nothing stored would find the "Never" saved by the case before.
        TempRegistry fresh;
        if (c.stored)
            StoreInterval(c.stored);
        Run([&](ScriptedDialog& d) {
            EXPECT_EQ(d.ListItems(ids::IDC_UPDATE_INTERVAL),
                      (std::vector<std::string>{"7 days", "14 days", "30 days", "60 days", "90 days", "Never"}));
            if (c.chosen)
                d.Type(ids::IDC_UPDATE_INTERVAL, c.chosen);
            d.Click(ids::IDC_SAVE_EXIT);
            // The result tells how the dialog ended: 1 for Save, 2 for Cancel and 3 for Check Now.
            EXPECT_EQ(d.Result(), 1);
        });
        EXPECT_EQ(shownOnOpen, c.shown);
        EXPECT_EQ(StoredInterval(), c.storedAfter);
        // Saving an interval does not start a check by itself.
        EXPECT_TRUE(g_calls.empty());
    }
}

TEST_F(UpdateDialogTest, CheckNowDropsAnUnsavedChoiceAndCallsTheUpdater)
{
    StoreInterval("30 days");
    Run([](ScriptedDialog& d) {
        d.Type(ids::IDC_UPDATE_INTERVAL, "60 days");
        d.Click(ids::IDC_CHECK_NOW);
        EXPECT_EQ(d.Result(), 3);
    });
    // The 60 days typed into the box must not reach the registry, because only Save writes the
    // choice.
    EXPECT_EQ(StoredInterval(), "30 days");
    // Has to stop the test on failure, since the next line takes the first element and the list
    // could be empty.
    ASSERT_EQ(g_calls.size(), 1u);
    const UpdateCall& call = g_calls[0];
    EXPECT_EQ(call.texts[0], "Tallyleaf");
    EXPECT_EQ(call.texts[1], "4.01");
    EXPECT_EQ(call.texts[2], "Tallyleaf");
    EXPECT_EQ(call.texts[3].substr(0, 7), "http://");
    // 21 is the length of the expected ending and 22 that of the one checked for texts[5], so only
    // the end of each address is compared and the host is left open.
    EXPECT_EQ(call.texts[3].substr(call.texts[3].size() - 21), "/tallyleaf/index.html");
    EXPECT_NE(call.texts[4].find("/Tallyleaf/"), std::string::npos);
    EXPECT_EQ(call.texts[5].substr(call.texts[5].size() - 22), "/tallyleaf/upgrade.htm");
    EXPECT_EQ(call.userInitiated, 1);
    EXPECT_EQ(call.noDeferral, 1);
}

TEST_F(UpdateDialogTest, CheckWithNothingStoredStoresTheFirstInterval)
{
    Run([](ScriptedDialog& d) { d.Click(ids::IDC_CHECK_NOW); });
    EXPECT_EQ(shownOnOpen, "");
    // Written with a capital D, unlike the list entry "14 days". The first case of the Save test
    // starts from this very text.
    EXPECT_EQ(StoredInterval(), "14 Days");
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(UpdateDialogTest, CancelAndEscapeWriteNothingAndStartNoCheck)
{
    StoreInterval("30 days");
    // Compares the whole registry text, so a write to any other value would show up as well as one
    // to the interval.
    const std::string before = registry.Text();
    Run([](ScriptedDialog& d) {
        d.Type(ids::IDC_UPDATE_INTERVAL, "7 days");
        d.Click(ids::IDCANCEL);
        EXPECT_EQ(d.Result(), 2);
    });
    // Escape has to leave as little behind as the Cancel button does.
    Run([](ScriptedDialog& d) {
        d.Type(ids::IDC_UPDATE_INTERVAL, "7 days");
        d.PressEscape();
    });
    EXPECT_EQ(registry.Text(), before);
    EXPECT_TRUE(g_calls.empty());
}

// Does not use the fixture, because here the library must stay in its real, unloaded state for the
// check of m_hModule to mean anything.
TEST(UpdaterBinding, StartedWithArgumentsStoresTheIntervalButNeverLoadsOrCalls)
{
    TempRegistry registry;
    ScriptedUserInterface ui;
    CTallyleafCore core(ui);
    const char* some[] = {"tallyleaf", "-q"};
    // Two words, the program name and one argument. This alone is what keeps the Updater from
    // being loaded.
    InitCommandWords(2, some);
    ui.dialogActions[ids::IDD_UPDATE] = [](ScriptedDialog& d) { d.Click(ids::IDC_CHECK_NOW); };
    EXPECT_TRUE(core.ExecuteCommand(ids::ID_CHECK_FOR_UPDATES));
    EXPECT_EQ(StoredInterval(), "14 Days");
    EXPECT_EQ(core.m_updaterLibrary.m_hModule, nullptr);
    // Asked directly, without the dialog, the check is refused in the same way.
    EXPECT_FALSE(core.RunUpdateCheck(1));
    const char* none[] = {"tallyleaf"};
    // Back to no arguments, so that tests run later in this process do not see "-q".
    InitCommandWords(1, none);
}
