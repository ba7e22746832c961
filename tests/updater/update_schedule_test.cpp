// The schedule in the registry: when a check goes online and what it
// records. The probe answers "X", so a check that goes online ends right
// there.
#include <gtest/gtest.h>

#include "tests/updater/check_rig.h"
#include "updater/version_text.h"

namespace {

// Stores schedule values in the registry, sets the rig's clock and probe, runs a check through
// OnInitDialog and then reads back what it recorded and showed. The probe's call count tells
// whether the check went online. Stored times and expected times are both built from kNow, so a
// row says directly how long ago the last check was.
const std::int64_t kNow = 1700000000;
const std::int64_t kDay = 86400;

struct ScheduleCase {
    const char* name;
    const char* interval;   // nullptr: no value
    std::string lastCheck;  // "<missing>": no value
    int userInitiated;
    bool goesOnline;
    std::string lastCheckAfter;
    const char* finalStatus;
};

std::string At(std::int64_t seconds) { return FormatWholeNumber(seconds); }

}  // namespace

TEST(UpdateSchedule, DecidesByTheLastCheckAndTheInterval)
{
    const char* offline = "Can't update, no internet connection...";
    // The row "not yet due" is 13 days and 5 seconds old: 1123205 / 86400 gives 13 whole days, and
    // the rest is dropped.
    const char* notYet = "Not ready to check on internet\r\nDone: 13 out of 14 days.";
    // Elapsed days round toward zero: a last check 2 days and 7 seconds in the future gives
    // -172807 / 86400 = -2, where rounding down would give -3. An interval too big for 32 bits is
    // held at 2147483647 days. A stored "0" stops a check that the user did not ask for, while one
    // asked for replaces it with the current time.
    const ScheduleCase cases[] = {
        {"first run", "14 days", "<missing>", 0, false, At(kNow), "First time run, so now set for next time..."},
        {"first run asked for", "14 days", "<missing>", 1, true, At(kNow), offline},
        {"never", "14 days", "0", 0, false, "0", "Never check..."},
        {"never but asked for", "14 days", "0", 1, true, At(kNow), offline},
        {"not yet due", "14 days", At(kNow - 13 * kDay - 5), 0, false, At(kNow - 13 * kDay - 5), notYet},
        {"due to the second", "14 days", At(kNow - 14 * kDay), 0, true, At(kNow), offline},
        {"asked for before due", "14 days", At(kNow - 60), 1, true, At(kNow), offline},
        {"interval Never is 0 days", "Never", At(kNow - 1), 0, true, At(kNow), offline},
        {"no interval is 0 days", nullptr, At(kNow - 1), 0, true, At(kNow), offline},
        {"clock set back", "14 days", At(kNow + 2 * kDay + 7), 0, false, At(kNow + 2 * kDay + 7),
         "Not ready to check on internet\r\nDone: -2 out of 14 days."},
        {"huge interval", "99999999999 days", At(kNow - 3650 * kDay), 0, false, At(kNow - 3650 * kDay),
         "Not ready to check on internet\r\nDone: 3650 out of 2147483647 days."},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The row without an interval comes after rows that stored one, so it relies on a new rig
        // starting without their values.
        CheckRig rig;
        rig.clock.now = kNow;
        rig.probe.type = "X";
        if (c.interval)
            StoreValue(kScheduleKey, "AdvCheckUpdate", c.interval);
        if (c.lastCheck != "<missing>")
            StoreValue(kScheduleKey, "AdvLastUpdateCheck", c.lastCheck);
        // A value the check has no business with, to show that recording the time leaves its
        // neighbours in the key alone.
        StoreValue(kScheduleKey, "Other", "kept");

        auto check = rig.NewCheck(c.userInitiated, 1);
        check->OnInitDialog();
        EXPECT_TRUE(check->HasEnded());
        EXPECT_EQ(check->Result(), 0);
        EXPECT_EQ(rig.probe.calls, c.goesOnline ? 1 : 0);
        // Going online records the time even though the connection then fails, so a failed attempt
        // also starts a new interval.
        EXPECT_EQ(rig.LastCheck(), c.lastCheckAfter);
        EXPECT_EQ(rig.dialogs.shown.status, c.finalStatus);
        EXPECT_EQ(StoredValue(kScheduleKey, "Other"), "kept");
        EXPECT_TRUE(rig.dialogs.messages.empty());
        EXPECT_TRUE(rig.server.Requests().empty());
    }
}

TEST(UpdateSchedule, TimesAfter2038KeepTheirDigits)
{
    CheckRig rig;
    // 2147483748, just past the largest signed 32-bit number. The last check lies 748 seconds
    // earlier, which is 0 whole days; a clock cut to 32 bits would turn negative here.
    rig.clock.now = (std::int64_t{1} << 31) + 100;
    rig.probe.type = "X";
    StoreValue(kScheduleKey, "AdvCheckUpdate", "1");
    StoreValue(kScheduleKey, "AdvLastUpdateCheck", "2147483000");
    rig.NewCheck(0)->OnInitDialog();
    EXPECT_EQ(rig.probe.calls, 0);
    EXPECT_EQ(rig.dialogs.shown.status, "Not ready to check on internet\r\nDone: 0 out of 1 days.");

    // Now 87148 seconds have passed, one whole day, so the interval of 1 is reached and 2147570148
    // is recorded.
    rig.clock.now += kDay;
    rig.NewCheck(0)->OnInitDialog();
    EXPECT_EQ(rig.probe.calls, 1);
    EXPECT_EQ(rig.LastCheck(), "2147570148");
}

TEST(UpdateSchedule, EmptyProductOrKeyEndsAtOnceWithoutRegistryOrNetwork)
{
    // The first pass empties the product name, the second the registry key.
    for (int which = 0; which < 2; ++which) {
        CheckRig rig;
        StoreValue(kScheduleKey, "AdvLastUpdateCheck", "12345");
        // Comparing the whole registry text catches a write to any key, not just to the schedule's
        // values.
        const std::string before = rig.registry.Text();
        auto check = rig.NewCheck();
        (which == 0 ? check->m_strProductName : check->m_strRegistryKey).clear();
        check->OnInitDialog();
        EXPECT_TRUE(check->HasEnded());
        EXPECT_EQ(check->Result(), 0);
        EXPECT_EQ(rig.registry.Text(), before);
        EXPECT_EQ(rig.probe.calls, 0);
        // Not even the time is read, so the test for empty names has to come before the schedule
        // is looked at.
        EXPECT_EQ(rig.clock.given.size(), 0u);
        EXPECT_TRUE(rig.server.Requests().empty());
    }
}

TEST(UpdateSchedule, KeyIsOpenedNeverCreatedAndFoundInThe32BitView)
{
    CheckRig rig;
    rig.probe.type = "X";
    auto check = rig.NewCheck();
    check->OnInitDialog();
    // The key does not exist yet. The check must report that and leave it missing, even though it
    // was about to record a time.
    EXPECT_EQ(rig.dialogs.shown.status, "Failed to get registry info...");
    EXPECT_EQ(rig.LastCheck(), "<missing>");
    EXPECT_EQ(rig.probe.calls, 0);

    const std::string wow = "SOFTWARE\\Wow6432Node\\Quenmark Software\\Tallyleaf";
    StoreValue(wow, "AdvCheckUpdate", "14 days");
    // The check still asks for the plain key and reaches this one through the 32-bit view. With no
    // last check stored it is a first run, and it goes online as one the user asked for.
    rig.NewCheck()->OnInitDialog();
    EXPECT_EQ(StoredValue(wow, "AdvLastUpdateCheck"), FormatWholeNumber(rig.clock.now));
    // The time goes back to the key where the interval was found; the plain path must not appear
    // beside it.
    EXPECT_EQ(rig.LastCheck(), "<missing>");
    EXPECT_EQ(rig.probe.calls, 1);
}
