// Folder scans, dropped files and the removal of non-PDF rows.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/core/list/folder_chooser.h"
#include "app/core/list/folder_listing.h"
#include "app/core/list/pdf_name.h"
#include "app/core/list/scan_dlg.h"
#include "app/core/tallyleaf_core.h"

namespace {

bool WalkStopped(const CTallyleafCore& core) {
    return (core.m_pScanDlg && core.m_pScanDlg->IsStopped()) || core.ExitRequested();
}

// The path must end in ".pdf" itself: IsPdfName takes any short text.
bool HasPdfExtension(const std::string& path) { return path.size() >= 4 && IsPdfName(path); }

// Depth first, in the listing's order. `ancestors` are the folders open
// above this one: a link back to one of them is not walked again.
void WalkFolder(CTallyleafCore& core, const std::string& folder, std::vector<FolderIdentity>& ancestors) {
    if (core.m_pScanDlg) core.m_pScanDlg->SetDirectory(folder);
    if (WalkStopped(core)) return;
    FolderIdentity identity;
    if (!IdentifyFolder(folder, identity)) return;
    if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) return;
    ancestors.push_back(identity);

    for (const FolderEntry& entry : ListFolder(folder)) {
        if (WalkStopped(core)) break;
        if (entry.isFolder) {
            // Folders whose names begin with a full stop are not walked.
            if (core.m_bScanSubFolders && entry.name[0] != '.') WalkFolder(core, entry.path, ancestors);
        } else if (entry.isRegular && HasPdfExtension(entry.path)) {
            core.AddFileRow(entry.path, 1);
        }
        core.PumpMessages();
    }
    ancestors.pop_back();
}

}  // namespace

void CTallyleafCore::ScanDirectory(const std::string& folder) {
    if (folder.empty()) return;
    LongOperation op(*this);
    std::vector<FolderIdentity> ancestors;
    WalkFolder(*this, folder, ancestors);
}

void CTallyleafCore::WalkWithScanDialog(const std::string& folder) {
    CScanDlg scanDlg(m_ui);
    m_pScanDlg = &scanDlg;
    ScanDirectory(folder);
    m_pScanDlg = nullptr;
}

void CTallyleafCore::OnScanDirectories() {
    std::string folder = m_strLastFolder;
    if (ChooseFolder(m_ui, "Directory...", folder)) {
        LongOperation op(*this);
        m_strLastFolder = folder;
        // The sub-folder option is current: the check box's handler keeps it.
        if (m_optionsDlg.m_bAutoClearBulk) m_fileList.DeleteAllItems();  // the totals stay
        WalkWithScanDialog(folder);
    }
    if (ExitRequested()) return;
    if (m_optionsDlg.m_bAutoRemove) OnRemoveNonPdf();
}

void CTallyleafCore::OnDropFiles(const std::vector<std::string>& paths) {
    LongOperation op(*this);
    for (const std::string& path : paths) {
        if (ExitRequested()) break;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) continue;  // gone: passed over
        if (S_ISDIR(status.st_mode))
            WalkWithScanDialog(path);  // each folder with a Scan window of its own
        else
            AddFileRow(path, 1);  // a dropped file is taken whatever its name
    }
}

void CTallyleafCore::OnRemoveNonPdf() {
    std::vector<int> rows;
    for (int row = 0; row < m_fileList.GetItemCount(); ++row)
        if (!IsPdfName(m_fileList.GetItemText(row, COL_FILENAME))) rows.push_back(row);
    const int removed = m_fileList.DeleteItems(std::move(rows));
    m_ui.UpdateMainWindow();
    if (m_optionsDlg.m_bAutoRemove) return;
    char text[64];
    std::snprintf(text, sizeof text, "%d file(s) removed from list.", removed);
    if (!m_bNoRemovalMessage) m_ui.MessageBox(text, "Tallyleaf", MB_OK);
}
