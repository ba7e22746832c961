// The status window's logic: one complete update check, run while the
// window initialises and before it is ever shown. The schedule lives in the
// registry; the newest version comes from the maker's product page and the
// download site; a newer one is offered or its upgrade page opened.
#pragma once

#include <cstdint>
#include <string>

#include "app/core/update/settings_key.h"
#include "updater/updater_services.h"
#include "updater/version_markers.h"

// Results of the offer dialog.
enum NewVersionAnswer { kAnswerClosed = 0, kAnswerUpdate = 1, kAnswerNotNow = 2, kAnswerNever = 99 };

class CUpdaterDlg {
public:
    explicit CUpdaterDlg(UpdaterServices& services) : m_services(services) {}
    CUpdaterDlg(const CUpdaterDlg&) = delete;
    CUpdaterDlg& operator=(const CUpdaterDlg&) = delete;

    // The whole run: returns with the window ended, except when a page
    // broke off while it was read; the window then stays for the user to
    // close (HasEnded() is false).
    void OnInitDialog();

    void CheckForUpdate();
    std::string FetchProductPageVersion(const std::string& address);
    std::string FetchDownloadSiteVersion(const std::string& address);
    std::string GetConnectionType() { return m_services.probe.GetConnectionType(); }

    // The first request fixes the result; later ones change nothing.
    void Finish(int result);
    bool HasEnded() const { return m_bEnded; }
    int Result() const { return m_nResult; }

    UpdaterFields Fields() const;

    // Parameters of the call.
    std::string m_strRegistryKey;
    std::string m_strProductPage;
    std::string m_strDownloadPage;
    std::string m_strUpgradePage;
    int m_bUserInitiated = 0;
    int m_bNoDeferral = 0;

    // The schedule as read or written.
    std::string m_strCheckInterval;
    std::string m_strLastCheck;

    // The bound texts.
    std::string m_strProductName;
    std::string m_strInstalledVersion;
    std::string m_strStatus;
    std::string m_strDownloadSiteVersion;
    std::string m_strMakerVersion;

private:
    struct VersionSource;
    // A page broke off while it was read: the check ends where it stands.
    struct CheckAborted {};
    class VersionPageListener;

    std::string FetchVersion(const std::string& address, const VersionSource& source);
    void Offer(bool fromDownloadSite);
    void WriteLastCheck(std::int64_t now);
    std::string KeyPath() const;

    // m_strStatus takes the text, the fields are written, and the queue
    // emptied (pump false: only written).
    void StatusStep(const std::string& text, bool pump = true);
    void WriteFields();

    UpdaterServices& m_services;
    CSettingsKey m_key;
    bool m_bEnded = false;
    int m_nResult = 0;
};
