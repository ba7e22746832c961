// The update check command: the Update dialog, then the Updater library.
#include "app/core/command_words.h"
#include "app/core/tallyleaf_core.h"
#include "resources/maker_settings.h"

namespace {
const char kFirstInterval[] = "14 Days";
}

void CTallyleafCore::OnCheckForUpdates()
{
    if (m_ui.RunModal(m_updateDlg) == CUpdateDlg::kCheckNow)
        RunUpdateCheck(1);
}

bool CTallyleafCore::RunUpdateCheck(int bUserInitiated)
{
    m_updateDlg.ReadInterval();
    if (m_updateDlg.m_strInterval.empty()) {
        m_updateDlg.m_strInterval = kFirstInterval;
        m_updateDlg.StoreInterval();
    }
    // A run with arguments works unattended: nothing may ask the user.
    if (g_commandWordCount != 0)
        return false;
    m_updaterLibrary.Load();
    if (m_updaterLibrary.m_bLoaded)
        m_updaterLibrary.m_pfnUpdate(kProductName, kProductVersion, "Tallyleaf", kUpdateProductPage, kUpdateDownloadPage,
                                     kUpdateUpgradePage, bUserInitiated, 1);
    return true;
}
