// The library's one export.
#include <wx/app.h>

#include <string>

#include "updater/system_services.h"
#include "updater/updater_dlg.h"
#include "updater/updater_window.h"

namespace {
std::string Text(const char* text) { return text ? text : ""; }
}  // namespace

// Runs one update check for the calling product on the caller's thread,
// inside the caller's wxWidgets application. 1 when the user accepted an
// offer and its page was opened; 0 for every other normal end; 2 when a page
// broke off and the user closed the status window; -1 without a window
// system or when the status window could not be made.
extern "C" __attribute__((visibility("default"))) int Update(const char* lpszProductName,
                                                            const char* lpszInstalledVersion,
                                                            const char* lpszRegistryKey, const char* lpszProductPage,
                                                            const char* lpszDownloadPage,
                                                            const char* lpszUpgradePage, int bUserInitiated,
                                                            int bNoDeferral)
{
    if (!wxTheApp || !wxTheApp->IsGUI())
        return -1;
    try {
        CUpdaterWindow window;
        SystemClock clock;
        SystemConnectionProbe probe;
        ShellPageOpener opener;
        UpdaterServices services{clock, probe, opener, window, HttpLimits{}};
        CUpdaterDlg check(services);
        check.m_strProductName = Text(lpszProductName);
        check.m_strInstalledVersion = Text(lpszInstalledVersion);
        check.m_strRegistryKey = Text(lpszRegistryKey);
        check.m_strProductPage = Text(lpszProductPage);
        check.m_strDownloadPage = Text(lpszDownloadPage);
        check.m_strUpgradePage = Text(lpszUpgradePage);
        check.m_bUserInitiated = bUserInitiated;
        check.m_bNoDeferral = bNoDeferral;
        return window.Run(check);
    } catch (...) {
        return -1;
    }
}
