// One update check against a registry file of its own, pages served on
// 127.0.0.1, and scripted surroundings.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/temp_registry.h"
#include "tests/updater/test_http_server.h"
#include "tests/updater/updater_test_support.h"
#include "updater/updater_dlg.h"

inline HttpLimits QuickLimits()
{
    HttpLimits limits;
    limits.connectSeconds = 2;
    limits.stallSeconds = 1;
    limits.totalSeconds = 5;
    return limits;
}

// The pages of a check, with a version marker each.
inline std::string MakerPage(const std::string& version)
{
    return "<html><head><META NAME=\"Version\" CONTENT=\"" + version + "\"></head><body>Tallyleaf</body></html>";
}
inline std::string SitePage(const std::string& version)
{
    return "<html><input name=\"productVersion\" value=\"" + version + "\"></html>";
}

struct CheckRig {
    TempRegistry registry;
    TestHttpServer server;
    FakeClock clock;
    FakeProbe probe;
    RecordingOpener opener;
    ScriptedUpdaterDialogs dialogs;
    UpdaterServices services{clock, probe, opener, dialogs, QuickLimits()};

    CheckRig() { setenv("no_proxy", "127.0.0.1", 1); }

    // Gives a check the parameters the program passes.
    void Describe(CUpdaterDlg& check, int userInitiated = 1, int noDeferral = 1) const
    {
        check.m_strProductName = "Tallyleaf";
        check.m_strInstalledVersion = "4.01";
        check.m_strRegistryKey = "Tallyleaf";
        check.m_strProductPage = server.Url("/tallyleaf/index.html");
        check.m_strDownloadPage = server.Url("/Tallyleaf/page.html");
        check.m_strUpgradePage = server.Url("/tallyleaf/upgrade.htm");
        check.m_bUserInitiated = userInitiated;
        check.m_bNoDeferral = noDeferral;
    }

    // A check as the program asks for it; change what the test needs.
    std::unique_ptr<CUpdaterDlg> NewCheck(int userInitiated = 1, int noDeferral = 1)
    {
        auto check = std::make_unique<CUpdaterDlg>(services);
        Describe(*check, userInitiated, noDeferral);
        return check;
    }

    void ServeVersions(const std::string& maker, const std::string& site)
    {
        server.Set("/tallyleaf/index.html", ServerScript::Page(MakerPage(maker)));
        server.Set("/Tallyleaf/page.html", ServerScript::Page(SitePage(site)));
    }

    std::string LastCheck() const { return StoredValue(kScheduleKey, "AdvLastUpdateCheck"); }
};
