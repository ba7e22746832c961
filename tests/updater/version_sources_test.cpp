// Reading the version from the maker's page and the download site.
#include <gtest/gtest.h>

#include "tests/updater/check_rig.h"
#include "updater/version_text.h"

namespace {

// Serves prepared pages from the rig's server and checks the version text found, the status steps
// shown and how failures differ. A page without a usable version gives an empty text, while an
// unusable address or a server that does not answer gives kFailure. A page that breaks off goes
// further and stops the whole check with a message.
const char kFailure[] = "Can't connect to internet, check connection\r\n";

std::string Padding(std::size_t size) { return std::string(size, 'x'); }

struct PageCase {
    const char* name;
    bool maker;  // else the download site
    // A std::string built with an explicit length, so that it can hold the zero byte of one of the
    // rows.
    std::string page;
    const char* version;
};

}  // namespace

TEST(VersionSources, MarkersInTheirOrderDecideTheVersion)
{
    // These 30 characters decide the chunk rows: the page is searched in chunks of 32767 bytes,
    // each on its own.
    const std::string meta = "<META NAME=\"Version\" CONTENT=\"";
    // After 32757 bytes of padding, 10 characters of the marker end one chunk and 20 start the
    // next, so it is not found. After 32735 the marker fits and leaves 2 bytes, so "4." is read as
    // 4.00. After 70000 it lies whole in the third chunk. Markers are tried in turn over the
    // chunk, which is why the META tag's 4.2 wins over the earlier "v4.1".
    const PageCase cases[] = {
        {"maker, first marker", true, "<head>" + meta + "4.02\"></head>", "4.02"},
        {"maker, second marker", true, "<a href=x>Download v4.02 now</a>", "4.02"},
        {"maker, third marker", true, "<a href=\"x\">v4.02</a>", "4.02"},
        {"maker, order beats position", true, "Download v4.1 and later " + meta + "4.2\">", "4.20"},
        {"maker, more decimals", true, meta + "4.016\">", "4.02"},
        {"maker, 9 and above is noise", true, meta + "9.1\">", ""},
        {"maker, zero is none", true, meta + "0.00\">", ""},
        {"maker, no number", true, meta + "beta\">", ""},
        {"maker, no marker", true, "<html>Tallyleaf 4.02</html>", ""},
        {"site, first marker", false, "<input id=\"productVersion\" value=\"4.03\">", "4.03"},
        {"site, second marker", false, "<b>Version:</b> 4.03<br>", "4.03"},
        {"site, no cap", false, "<b>Version:</b> 9.1<br>", "9.10"},
        {"site, negative is none", false, "<b>Version:</b> -4.1<br>", ""},
        {"site ignores maker markers", false, meta + "4.02\">", ""},
        {"zero byte hides the rest of a chunk", true, std::string("<html>\0", 7) + meta + "4.02\">", ""},
        {"marker split between chunks", true, Padding(32767 - 10) + meta + "4.02\">", ""},
        {"number cut by the chunk's end", true, Padding(32767 - 32) + meta + "4.02\">", "4.00"},
        {"marker in a later chunk", true, Padding(70000) + meta + "4.02\">", "4.02"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CheckRig rig;
        ServerScript script;
        // Pieces of 4093 bytes do not line up with the chunks (8 x 4093 = 32744), so the chunk
        // rows hold just when the reader fills a chunk before it searches it.
        script.Write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n").Trickle(c.page, 4093);
        rig.server.Set("/page", script);
        auto check = rig.NewCheck();
        std::string found = c.maker ? check->FetchProductPageVersion(rig.server.Url("/page"))
                                    : check->FetchDownloadSiteVersion(rig.server.Url("/page"));
        EXPECT_EQ(found, c.version);
        // Finding no version is not an error: the fetch still runs to "Done" and no message box
        // appears.
        EXPECT_EQ(rig.dialogs.shown.status, "Done");
        EXPECT_TRUE(rig.dialogs.messages.empty());
    }
}

TEST(VersionSources, StatusStepsAndFieldsFollowTheFetch)
{
    CheckRig rig;
    rig.server.Set("/page", ServerScript::Page(SitePage("4.03")));
    auto check = rig.NewCheck();
    EXPECT_EQ(check->FetchDownloadSiteVersion(rig.server.Url("/page")), "4.03");
    // The recorder drops immediate repeats, so this is the order of changes, not the number of
    // updates.
    EXPECT_EQ(rig.dialogs.statuses, (std::vector<std::string>{"Initilizing...", "Connecting CNET...",
                                                              "Downloading CNET...", "Found version: 4.03", "Done"}));
    EXPECT_EQ(rig.dialogs.shown.downloadSiteVersion, "4.03");
    // A version goes into the field of its own source; the other one stays empty.
    EXPECT_EQ(rig.dialogs.shown.makerVersion, "");

    // A 404 gives no version.
    rig.dialogs.statuses.clear();
    // A server that answers with an error gives an empty text, not kFailure.
    EXPECT_EQ(check->FetchProductPageVersion(rig.server.Url("/missing")), "");
    EXPECT_EQ(rig.dialogs.statuses,
              (std::vector<std::string>{"Initilizing...", "Connecting QS...", "Downloading QS...",
                                        "Unable to connect, try again later.", "Done"}));
}

TEST(VersionSources, UnusableAddressesAndDeadServersGiveTheFailureText)
{
    CheckRig rig;
    auto check = rig.NewCheck();
    EXPECT_EQ(check->FetchProductPageVersion("ftp://127.0.0.1/page"), kFailure);
    // The scheme is refused before the connecting step, so neither that status nor "Done" is
    // shown.
    EXPECT_EQ(rig.dialogs.statuses, (std::vector<std::string>{"Initilizing...", kFailure}));
    EXPECT_TRUE(rig.server.Requests().empty());

    ServerScript silent;
    // Takes the connection but sends nothing, so the fetch has to give up by itself.
    silent.HoldOpen(1600);
    rig.server.Set("/silent", silent);
    EXPECT_EQ(check->FetchDownloadSiteVersion(rig.server.Url("/silent")), kFailure);
    EXPECT_EQ(rig.dialogs.shown.status, kFailure);
    EXPECT_TRUE(rig.dialogs.messages.empty());
}

TEST(VersionSources, APageThatBreaksOffEndsTheWholeCheckWithTheWindowLeftOpen)
{
    CheckRig rig;
    StoreValue(kScheduleKey, "AdvLastUpdateCheck", "1000");
    ServerScript broken;
    // 40000 bytes are more than one chunk, so the break comes after a first chunk has been
    // searched.
    broken.Write("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + Padding(40000)).Pause(300).Reset();
    rig.server.Set("/tallyleaf/index.html", broken);
    // The second page is ready with a version, so its missing request shows that the check stopped
    // and not that there was nothing to fetch.
    rig.server.Set("/Tallyleaf/page.html", ServerScript::Page(SitePage("4.02")));

    auto check = rig.NewCheck();
    check->OnInitDialog();
    EXPECT_FALSE(check->HasEnded());
    // An assertion that ends the test, because the lines below read the first message.
    ASSERT_EQ(rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(rig.dialogs.messages[0].second, MessageIcon::Stop);
    EXPECT_FALSE(rig.dialogs.messages[0].first.empty());
    // No comparison, no offer, no second page; the time of the check stays.
    EXPECT_TRUE(rig.dialogs.offers.empty());
    EXPECT_EQ(rig.server.RequestedPaths(), std::vector<std::string>{"/tallyleaf/index.html"});
    // The time is recorded although the check was cut short, so the next one waits for the
    // interval again.
    EXPECT_EQ(rig.LastCheck(), FormatWholeNumber(rig.clock.now));
    // The status stays where the break left it: 0.00 because the chunk held no marker, and "Done"
    // is not reached.
    EXPECT_EQ(rig.dialogs.shown.status, "Found version: 0.00");
}
