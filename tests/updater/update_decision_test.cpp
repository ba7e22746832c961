// What a due check does with the versions it read: offer, upgrade page,
// deferral or a message; and what each answer to the offer records.
#include <gtest/gtest.h>

#include "tests/updater/check_rig.h"
#include "updater/version_text.h"

namespace {

const char kSiteOffer[] = "A new version of Tallyleaf has been found on CNET download.example.com";
const char kMakerOffer[] = "A new version of Tallyleaf has been found on quenmark.example";
const char kNoUpdates[] = "No updates found, you're on the latest version.";
const char kConnectionError[] = "No internet connection or connection error";

struct DecisionCase {
    const char* name;
    const char* maker;  // page versions; "" serves a page without a marker
    const char* site;
    int userInitiated;
    int noDeferral;
    const char* offer;    // expected offer text, or ""
    bool upgradeOpened;
    const char* message;  // expected message box, or ""
    bool deferred;
};

}  // namespace

TEST(UpdateDecision, ComparesBothSourcesWithTheInstalledVersion)
{
    const DecisionCase cases[] = {
        {"download site newer", "4.01", "4.02", 1, 1, kSiteOffer, false, "", false},
        {"new major on the site", "4.50", "5.00", 1, 1, "", true, "", false},
        {"maker newer", "4.02", "4.01", 1, 1, kMakerOffer, false, "", false},
        {"new major at the maker", "5.1", "4.01", 1, 1, "", true, "", false},
        {"maker ahead is deferred", "4.02", "4.01", 0, 0, "", false, "", true},
        {"site without version is deferred", "4.02", "", 0, 0, "", false, "", true},
        {"nothing newer, asked for", "4.01", "3.99", 1, 1, "", false, kNoUpdates, false},
        {"nothing newer, scheduled", "4.01", "4.01", 0, 1, "", false, "", false},
        {"third decimal rounds away", "4.004", "4.014", 1, 1, "", false, kNoUpdates, false},
        {"no versions at all", "", "", 1, 1, "", false, "", false},
        {"maker capped at 9", "9.5", "", 1, 1, "", false, "", false},
        {"site not capped", "", "9.1", 1, 1, "", true, "", false},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRig rig;
        rig.clock.step = 10;
        StoreValue(kScheduleKey, "AdvCheckUpdate", "Never");
        StoreValue(kScheduleKey, "AdvLastUpdateCheck", "1000");
        rig.ServeVersions(c.maker, c.site);
        if (!*c.maker)
            rig.server.Set("/tallyleaf/index.html", ServerScript::Page("<html>no version here</html>"));
        if (!*c.site)
            rig.server.Set("/Tallyleaf/page.html", ServerScript::Page("<html>no version here</html>"));

        auto check = rig.NewCheck(c.userInitiated, c.noDeferral);
        check->OnInitDialog();
        EXPECT_TRUE(check->HasEnded());
        EXPECT_EQ(check->Result(), 0);
        EXPECT_EQ(rig.server.RequestedPaths(),
                  (std::vector<std::string>{"/tallyleaf/index.html", "/Tallyleaf/page.html"}));
        ASSERT_EQ(rig.dialogs.offers.size(), *c.offer ? 1u : 0u);
        if (*c.offer) {
            EXPECT_EQ(rig.dialogs.offers[0].text, c.offer);
            EXPECT_EQ(rig.dialogs.offers[0].question, "Do you want to goto the download page now?");
        }
        EXPECT_EQ(rig.opener.opened,
                  c.upgradeOpened ? std::vector<std::string>{check->m_strUpgradePage} : std::vector<std::string>{});
        ASSERT_EQ(rig.dialogs.messages.size(), *c.message ? 1u : 0u);
        if (*c.message) {
            EXPECT_EQ(rig.dialogs.messages[0].first, c.message);
            EXPECT_EQ(rig.dialogs.messages[0].second, MessageIcon::Exclamation);
        }
        EXPECT_EQ(rig.dialogs.SawStatus("CNET version is less than QS so don't ask to update yet, try again later."),
                  c.deferred);
        // The due check wrote its time; a deferral writes the time again,
        // later; an offer answered "Not now" likewise.
        const std::int64_t dueTime = rig.clock.given.at(0);
        const bool rewritten = c.deferred || *c.offer;
        EXPECT_EQ(rig.LastCheck(), FormatWholeNumber(rewritten ? rig.clock.given.back() : dueTime));
        EXPECT_EQ(rewritten, rig.clock.given.size() == 2u);
    }
}

TEST(UpdateDecision, EachOfferAnswerRecordsItsOwnSchedule)
{
    struct AnswerCase {
        int answer;
        int result;
        bool opened;
        const char* lastCheck;  // "due", "later" or a literal
    } cases[] = {
        {1, 1, true, "due"}, {99, 0, false, "0"}, {2, 0, false, "later"}, {0, 0, false, "due"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.answer);
        CheckRig rig;
        rig.clock.step = 10;
        StoreValue(kScheduleKey, "AdvLastUpdateCheck", "1000");
        rig.ServeVersions("4.01", "4.02");
        rig.dialogs.answers = {c.answer};
        auto check = rig.NewCheck(1, 1);
        check->OnInitDialog();
        EXPECT_EQ(check->Result(), c.result);
        EXPECT_EQ(rig.opener.opened,
                  c.opened ? std::vector<std::string>{check->m_strDownloadPage} : std::vector<std::string>{});
        std::string expected = c.lastCheck;
        if (expected == "due")
            expected = FormatWholeNumber(rig.clock.given.at(0));
        else if (expected == "later")
            expected = FormatWholeNumber(rig.clock.given.at(1));
        EXPECT_EQ(rig.LastCheck(), expected);
    }

    // After "Never", a scheduled check stops at once; one the user asks for
    // runs and writes the time over it.
    CheckRig rig;
    StoreValue(kScheduleKey, "AdvLastUpdateCheck", "0");
    rig.ServeVersions("4.01", "4.01");
    rig.NewCheck(0)->OnInitDialog();
    EXPECT_EQ(rig.dialogs.shown.status, "Never check...");
    EXPECT_TRUE(rig.server.Requests().empty());
    rig.NewCheck(1)->OnInitDialog();
    EXPECT_EQ(rig.LastCheck(), FormatWholeNumber(rig.clock.now));
    EXPECT_EQ(rig.server.Requests().size(), 2u);
}

TEST(UpdateDecision, FailedFetchesAreToldOnlyWhenTheUserAsked)
{
    for (int user = 0; user < 2; ++user) {
        SCOPED_TRACE(user);
        CheckRig rig;
        StoreValue(kScheduleKey, "AdvLastUpdateCheck", "1000");
        rig.ServeVersions("4.02", "");
        auto check = rig.NewCheck(user, 1);
        check->m_strDownloadPage = "ftp://127.0.0.1/Tallyleaf/page.html";
        check->OnInitDialog();
        EXPECT_EQ(rig.server.RequestedPaths(), std::vector<std::string>{"/tallyleaf/index.html"});
        if (user) {
            ASSERT_EQ(rig.dialogs.messages.size(), 1u);
            EXPECT_EQ(rig.dialogs.messages[0].first, kConnectionError);
            EXPECT_TRUE(rig.dialogs.offers.empty());
        } else {
            // The failure counts as version 0; the maker's page still offers.
            EXPECT_TRUE(rig.dialogs.messages.empty());
            ASSERT_EQ(rig.dialogs.offers.size(), 1u);
            EXPECT_EQ(rig.dialogs.offers[0].text, kMakerOffer);
        }
    }
}

TEST(UpdateDecision, NoConnectionEndsQuietlyAfterRecordingTheCheck)
{
    CheckRig rig;
    rig.probe.type = "X";
    StoreValue(kScheduleKey, "AdvLastUpdateCheck", "1000");
    rig.NewCheck(1)->OnInitDialog();
    EXPECT_EQ(rig.dialogs.shown.status, "Can't update, no internet connection...");
    EXPECT_EQ(rig.LastCheck(), FormatWholeNumber(rig.clock.now));
    EXPECT_TRUE(rig.dialogs.messages.empty());
    EXPECT_TRUE(rig.server.Requests().empty());
}
